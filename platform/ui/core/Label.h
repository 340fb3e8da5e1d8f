// A text element: plain or rich text (the subset in RichText) laid out in its
// rect with alignment and wrapping, and a preferred size from the text. With
// rich text off the text shows exactly as given, markup and all, which is how
// names and messages from other players are shown. A label can show a
// localised term, filled from its own parameters and the global sources, and
// follows the current language.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/FontLibrary.h"
#include "platform/ui/core/Graphic.h"
#include "platform/ui/loc/ParameterSource.h"
#include "platform/ui/text/TextLayout.h"

namespace ui {

enum class TextMode { Rich, Plain };

class Label : public Graphic, public ParameterSource {
public:
    const std::string& Text() const { return text; }
    void SetText(std::string newText);
    TextMode Mode() const { return mode; }
    void SetMode(TextMode newMode);
    // Text from outside (another player's name or message): shows exactly as
    // typed in either mode, escaped when the label reads rich text. Set the
    // mode first.
    void SetTypedText(std::string_view typed);

    TextSettings& Settings()
    {
        dirty = true;
        engine::VisualEpoch::Bump(engine::VisualLayer::Layout);
        return settings;
    }
    const TextSettings& GetSettings() const { return settings; }
    void SetFontSize(int size) { Settings().fontSize = size; }
    void SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical);

    // Shows the term in the current language (re-shown when it or the parameters change).
    void SetTerm(std::string newTerm, std::vector<std::string> args = {});
    const std::string& Term() const { return term; }
    // The label's own named parameters ("LEVEL", "COIN_VALUE").
    void SetParameter(const std::string& name, std::string value);
    std::optional<std::string> GetParameterValue(std::string_view name) override;
    void Localize();

    render::Vec2 PreferredSize() override;
    float PreferredWidth() { return PreferredSize().x; }
    int LineCount();
    void Draw(render::Renderer& renderer, const render::Rect& screenRect, float groupAlpha) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    const TextLayoutResult& Layout(render::Vec2 box);
    std::string BreakInReadingOrder(const std::string& logical);

    std::string text;
    TextMode mode = TextMode::Rich;
    TextSettings settings;
    std::string term;
    std::vector<std::string> termArgs;
    std::map<std::string, std::string, std::less<>> parameters;
    int localizationSubscription = 0;
    bool dirty = true;
    render::Vec2 laidOutBox{ -1, -1 };
    TextLayoutResult layout;
    // Each laid-out run's rendered image and the pixel size it was rendered at (0: none yet).
    struct RunImage {
        int pixels = 0;
        std::shared_ptr<render::Texture> image;
    };
    std::vector<RunImage> runImages;
};

} // namespace ui
