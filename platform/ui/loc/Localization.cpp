// Term lookup, parameters and language switching.
#include "platform/ui/loc/Localization.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/ui/loc/RightToLeft.h"

namespace ui {

// Keeps the texts of each language in nested maps and turns a term into finished text. Loading
// goes from folder to file to map; Translate then looks the term up, fills numbered arguments,
// fills named parameters and fixes right-to-left order, in that sequence. A language change sets
// the current name first and then calls the subscribers, who can fetch their texts again.
// Parameter sources are held as plain pointers and stay owned by whoever registered them.
Localization& Localization::Shared()
{
    // The lambda runs once, on the first call, so the files are read then and not at program
    // start.
    static Localization shared = [] {
        Localization made;
        made.LoadDirectory(std::filesystem::path(BG_SOURCE_DIR) / "assets" / "strings");
        return made;
    }();
    return shared;
}

const std::vector<std::string>& Localization::LobbyLanguages()
{
    static const std::vector<std::string> LANGUAGES{ "English", "Romanian", "Spanish", "Arabic", "Italian",
        "French", "German", "Persian", "Hebrew", "Turkish" };
    return LANGUAGES;
}

bool Localization::IsRightToLeftLanguage(std::string_view language)
{
    return language == "Arabic" || language == "Persian" || language == "Hebrew";
}

int Localization::LoadDirectory(const std::filesystem::path& folder)
{
    std::error_code error;
    int loaded = 0;
    // With the error code overload a missing folder throws nothing: the loop runs zero times, the
    // warning below is logged and the result is 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The file name without its extension becomes the language name, so English.json loads
        // "English". A file that cannot be opened yields empty text, which fails to parse and is
        // not counted.
        if (LoadLanguage(entry.path().stem().string(), text.str())) {
            ++loaded;
        }
    }
    if (error) {
        engine::Log::Warning("Localization: cannot read " + folder.string() + ": " + error.message());
    }
    return loaded;
}

bool Localization::LoadLanguage(const std::string& language, std::string_view json)
{
    // The false argument makes bad JSON come back as a discarded value instead of an exception.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        engine::Log::Error("Localization: " + language + " is not a JSON object of texts");
        return false;
    }
    // Reached only after the check above, so bad JSON never creates a language. Loading a language
    // twice merges: repeated terms take the new text, the others stay.
    auto& terms = languages[language];
    for (const auto& [term, text] : parsed.items()) {
        if (text.is_string()) {
            terms[term] = text.get<std::string>();
        } else {
            engine::Log::Warning("Localization: " + language + " term " + term + " is not text; skipped");
        }
    }
    return true;
}

bool Localization::HasLanguage(std::string_view language) const
{
    return languages.find(language) != languages.end();
}

std::vector<std::string> Localization::Languages() const
{
    std::vector<std::string> names;
    for (const auto& [name, terms] : languages) {
        names.push_back(name);
    }
    return names;
}

bool Localization::SetCurrentLanguage(const std::string& language)
{
    if (!HasLanguage(language)) {
        return false;
    }
    // Choosing the language already in use succeeds without calling the subscribers.
    if (current != language) {
        current = language;
        LocalizeAll();
    }
    return true;
}

std::optional<std::string> Localization::GetTranslation(
    std::string_view term, std::string_view language) const
{
    const auto found = languages.find(language.empty() ? std::string_view(current) : language);
    if (found == languages.end()) {
        return std::nullopt;
    }
    const auto text = found->second.find(term);
    if (text == found->second.end()) {
        return std::nullopt;
    }
    return text->second;
}

std::string Localization::Translate(std::string_view term, const std::vector<std::string>& args) const
{
    const std::optional<std::string> text = GetTranslation(term);
    if (!text) {
        return std::string(term);
    }
    // The right-to-left fix must come last: it puts letters in display order, after which the
    // placeholders could no longer be recognised, and the inserted values have to be ordered
    // together with the text around them.
    return FixForCurrentLanguage(ApplyParameters(FormatArguments(*text, args)));
}

namespace {

// Replaces each "{name}" whose value the lookup knows; anything else stays as written.
std::string ReplacePlaceholders(
    std::string_view text, const std::function<std::optional<std::string>(std::string_view)>& lookup)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i + 1);
            // Rules out "{}", so a lookup is never given an empty name.
            if (close != std::string_view::npos && close > i + 1) {
                if (const auto value = lookup(text.substr(i + 1, close - i - 1))) {
                    out += *value;
                    // Continues behind the placeholder, so braces inside an inserted value are not
                    // expanded in this pass.
                    i = close + 1;
                    continue;
                }
            }
        }
        // After an unknown name only the brace itself is copied and the scan goes on inside it. In
        // "{a{0}" the name "a{0" is unknown, yet "{0}" is still found.
        out += text[i++];
    }
    return out;
}

} // namespace

std::string Localization::FormatArguments(std::string_view text, const std::vector<std::string>& args)
{
    return ReplacePlaceholders(text, [&args](std::string_view inside) -> std::optional<std::string> {
        // At most three digits count as an index, which keeps stoul within range; "{12}" is an
        // index, "{1234}" and "{LEVEL}" are not.
        const bool isIndex = inside.size() < 4 && std::all_of(inside.begin(), inside.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        if (!isIndex) {
            return std::nullopt;
        }
        const std::size_t index = std::stoul(std::string(inside));
        return index < args.size() ? std::optional<std::string>(args[index]) : std::nullopt;
    });
}

std::string Localization::ApplyParameters(std::string_view text, ParameterSource* local) const
{
    return ReplacePlaceholders(text, [&](std::string_view name) {
        // The label's own source wins; after it the global ones are asked in the order they were
        // registered, until one has a value.
        std::optional<std::string> value = local != nullptr ? local->GetParameterValue(name) : std::nullopt;
        for (auto it = sources.begin(); !value && it != sources.end(); ++it) {
            value = (*it)->GetParameterValue(name);
        }
        return value;
    });
}

std::string Localization::FixForCurrentLanguage(std::string_view text) const
{
    return IsCurrentRightToLeft() ? RightToLeft::Fix(text) : std::string(text);
}

void Localization::RegisterSource(ParameterSource& source)
{
    // A source is listed once however often it registers, so a single UnregisterSource removes it.
    // It must do that before it is destroyed, as the list keeps its address.
    if (!IsSourceRegistered(source)) {
        sources.push_back(&source);
    }
}

void Localization::UnregisterSource(ParameterSource& source)
{
    std::erase(sources, &source);
}

bool Localization::IsSourceRegistered(const ParameterSource& source) const
{
    return std::find(sources.begin(), sources.end(), &source) != sources.end();
}

void Localization::LocalizeAll()
{
    // A subscriber may unsubscribe others while this runs; walk a copy of the ids.
    std::vector<int> ids;
    for (const auto& [id, call] : subscribers) {
        ids.push_back(id);
    }
    for (const int id : ids) {
        // Looked up again because an earlier callback may have removed this one. Subscribers added
        // during the run are not called until the next one.
        if (auto found = subscribers.find(id); found != subscribers.end()) {
            // A copy, so a callback that unsubscribes itself does not destroy the function while
            // it is running.
            const auto call = found->second;
            engine::RunGuarded("Localization::LocalizeAll", call);
        }
    }
}

int Localization::Subscribe(std::function<void()> onLocalize)
{
    // Ids count up and are not reused, so an old id cannot remove a later subscriber. The map is
    // ordered by id, so calls follow the order of subscription.
    const int id = nextSubscriber++;
    subscribers.emplace(id, std::move(onLocalize));
    return id;
}

void Localization::Unsubscribe(int id)
{
    subscribers.erase(id);
}

} // namespace ui
