// Rich-text parsing.
#include "platform/ui/text/RichText.h"

#include <charconv>
#include <utility>

namespace ui {

namespace {

// Turns markup into runs of equally styled text in one pass from left to right. Parse offers each
// bracketed tag to State, which keeps a stack per style; the tops of the stacks style the text
// that Append adds. Whatever is not recognised is kept as ordinary characters, so no input is
// rejected. Escape writes the entities that Parse reads back, and Strip is Parse with the styles
// dropped. Colour values are matched against a few exact lower-case names before they are tried as
// hex.
std::optional<render::Color> NamedColor(std::string_view name)
{
    static const std::pair<std::string_view, render::Color> NAMES[] = {
        { "white", render::colors::WHITE },
        { "black", render::colors::BLACK },
        { "red", render::Color::Rgb(255, 0, 0) },
        { "green", render::Color::Rgb(0, 128, 0) },
        { "blue", render::Color::Rgb(0, 0, 255) },
        { "yellow", render::Color::Rgb(255, 255, 0) },
        { "orange", render::Color::Rgb(255, 165, 0) },
    };
    for (const auto& [known, color] : NAMES) {
        if (known == name) {
            return color;
        }
    }
    return render::Color::FromHex(name);
}

// The stacks are independent, so tags need not close in nesting order: after b, size=30 and /b,
// the text is no longer bold but still has size 30.
struct State {
    std::vector<bool> bold;
    std::vector<render::Color> colors;
    std::vector<int> sizes;

    TextRun Current() const
    {
        TextRun run;
        // Only the depth matters: with two b tags open, one /b leaves the text bold.
        run.bold = !bold.empty();
        // With no colour tag open the field stays unset, which leaves the choice to the label.
        if (!colors.empty()) {
            run.color = colors.back();
        }
        if (!sizes.empty()) {
            run.size = sizes.back();
        }
        return run;
    }

    // Applies a tag body ("b", "/color", "size=30"); false when it is not one we know.
    bool Apply(std::string_view tag)
    {
        if (tag == "b") {
            bold.push_back(true);
            return true;
        }
        if (tag == "/b") {
            return PopIfAny(bold);
        }
        if (tag == "/color") {
            return PopIfAny(colors);
        }
        if (tag == "/size") {
            return PopIfAny(sizes);
        }
        if (tag.starts_with("color=")) {
            std::string_view value = Unquote(tag.substr(6));
            if (auto color = NamedColor(value)) {
                colors.push_back(*color);
                return true;
            }
            return false;
        }
        if (tag.starts_with("size=")) {
            std::string_view value = Unquote(tag.substr(5));
            int size = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
            // The whole value must be a number: "30px" stops at the p, so end falls short and the
            // tag is refused, as are 0, negative numbers and values too large for an int.
            if (error == std::errc() && end == value.data() + value.size() && size > 0 && size <= 1000) {
                sizes.push_back(size);
                return true;
            }
            return false;
        }
        return false;
    }

    template <class T> static bool PopIfAny(std::vector<T>& stack)
    {
        if (stack.empty()) {
            return false;
        }
        stack.pop_back();
        return true;
    }

    static std::string_view Unquote(std::string_view value)
    {
        // Quotes go only as a pair; the length test keeps a single quote character from counting
        // as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            return value.substr(1, value.size() - 2);
        }
        return value;
    }
};

void Append(std::vector<TextRun>& runs, const State& state, std::string_view text)
{
    if (text.empty()) {
        return;
    }
    TextRun style = state.Current();
    // Equal neighbours are joined, so a tag opened and closed with nothing between does not split
    // the text: "a", b, /b, "c" gives one run "ac".
    if (runs.empty() || !runs.back().SameStyle(style)) {
        runs.push_back(std::move(style));
    }
    runs.back().text.append(text);
}

} // namespace

std::vector<TextRun> RichText::Parse(std::string_view markup)
{
    std::vector<TextRun> runs;
    State state;
    std::size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i];
        if (c == '<') {
            const std::size_t close = markup.find('>', i + 1);
            // A refused tag is not skipped whole. Only its '<' becomes text and scanning goes on
            // at the next character, so in "1 < 2" followed by a real b tag, the b tag is still
            // found.
            if (close != std::string_view::npos && state.Apply(markup.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        } else if (c == '&') {
            static const std::pair<std::string_view, std::string_view> ENTITIES[]
                = { { "&lt;", "<" }, { "&gt;", ">" }, { "&amp;", "&" } };
            bool matched = false;
            for (const auto& [entity, shown] : ENTITIES) {
                // The replacement is not scanned again, so an escaped ampersand followed by "lt;"
                // shows as the text of an entity and does not become '<'.
                if (markup.substr(i, entity.size()) == entity) {
                    Append(runs, state, shown);
                    i += entity.size();
                    matched = true;
                    break;
                }
            }
            if (matched) {
                continue;
            }
        }
        // Going byte by byte is fine for UTF-8: '<' and '&' do not occur inside a multi-byte
        // character, so its bytes end up together in one run.
        Append(runs, state, markup.substr(i, 1));
        ++i;
    }
    return runs;
}

std::string RichText::Escape(std::string_view plain)
{
    std::string escaped;
    escaped.reserve(plain.size());
    for (const char c : plain) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        // The ampersand must be escaped too, or an entity typed by a user would be shown decoded.
        case '&':
            escaped += "&amp;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string RichText::Strip(std::string_view markup)
{
    std::string plain;
    // Entities come out decoded, so the result is plain text and must be escaped before it is used
    // as markup again.
    for (const TextRun& run : Parse(markup)) {
        plain += run.text;
    }
    return plain;
}

} // namespace ui
