// The game's texts in every language: terms per language read from JSON files
// (assets/strings/<Language>.json, an object of term -> text), the current
// language, positional arguments {0} and named parameters {NAME} filled from a
// label's own parameters and then from the global sources, and right-to-left
// fixing for the languages written that way. Labels subscribe to re-localise
// when the language or the sources change.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/loc/ParameterSource.h"

namespace ui {

class Localization {
public:
    // The process's texts, loaded from assets/strings on first use.
    static Localization& Shared();
    // The ten languages the lobby offers, in its order.
    static const std::vector<std::string>& LobbyLanguages();
    static bool IsRightToLeftLanguage(std::string_view language);

    // Every <Language>.json in the folder; returns how many loaded.
    int LoadDirectory(const std::filesystem::path& folder);
    // One language from JSON text; false (and a logged line) when it is not an object of texts.
    bool LoadLanguage(const std::string& language, std::string_view json);

    bool HasLanguage(std::string_view language) const;
    std::vector<std::string> Languages() const;
    const std::string& CurrentLanguage() const { return current; }
    // False (and nothing changes) for a language with no texts.
    bool SetCurrentLanguage(const std::string& language);
    bool IsCurrentRightToLeft() const { return IsRightToLeftLanguage(current); }

    // The raw text of a term in a language (the current one by default), or none.
    std::optional<std::string> GetTranslation(std::string_view term, std::string_view language = {}) const;
    // The term in the current language with {0}.. filled from args and named
    // parameters from the global sources, right-to-left fixed when the language
    // needs it. A missing term gives the term itself.
    std::string Translate(std::string_view term, const std::vector<std::string>& args = {}) const;

    // {0}, {1}.. from args; other braces stay.
    static std::string FormatArguments(std::string_view text, const std::vector<std::string>& args);
    // {NAME} from local first, then the global sources; unknown names stay as written.
    std::string ApplyParameters(std::string_view text, ParameterSource* local = nullptr) const;
    // Right-to-left fixing when the current language needs it.
    std::string FixForCurrentLanguage(std::string_view text) const;

    void RegisterSource(ParameterSource& source);
    void UnregisterSource(ParameterSource& source);
    bool IsSourceRegistered(const ParameterSource& source) const;

    // Calls every subscriber, so shown texts follow the language and parameters.
    void LocalizeAll();
    int Subscribe(std::function<void()> onLocalize);
    void Unsubscribe(int id);

private:
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> languages;
    std::string current = "English";
    std::vector<ParameterSource*> sources;
    std::map<int, std::function<void()>> subscribers;
    int nextSubscriber = 1;
};

} // namespace ui
