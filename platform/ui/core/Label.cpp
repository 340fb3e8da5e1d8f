// Label layout, localisation and drawing.
#include "platform/ui/core/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/RectTransform.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/text/RichText.h"

namespace ui {

// Turns plain, rich or localised text into laid-out runs and draws them. Terms, arguments and
// parameters go through Localize, which builds the final string and passes it to SetText. Changes
// to text, mode or settings only mark the layout dirty; Layout rebuilds it when a size, a line
// count or a drawing next needs it. The label follows localisation changes only while enabled, and
// localises again on being enabled to catch up.
void Label::SetText(std::string newText)
{
    if (newText != text) {
        text = std::move(newText);
        dirty = true;
        engine::VisualEpoch::Bump(engine::VisualLayer::Layout);
    }
}

void Label::SetMode(TextMode newMode)
{
    if (newMode != mode) {
        mode = newMode;
        dirty = true;
        engine::VisualEpoch::Bump(engine::VisualLayer::Layout);
    }
}

void Label::SetTypedText(std::string_view typed)
{
    // The mode is read now and not remembered, so text escaped for Rich keeps its escapes if the
    // label later turns Plain.
    SetText(mode == TextMode::Rich ? RichText::Escape(typed) : std::string(typed));
}

void Label::SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical)
{
    Settings().horizontal = horizontal;
    Settings().vertical = vertical;
}

void Label::SetTerm(std::string newTerm, std::vector<std::string> args)
{
    term = std::move(newTerm);
    termArgs = std::move(args);
    Localize();
}

void Label::SetParameter(const std::string& name, std::string value)
{
    parameters[name] = std::move(value);
    Localize();
}

std::optional<std::string> Label::GetParameterValue(std::string_view name)
{
    // The map's transparent comparator lets a string_view be looked up without building a string.
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void Label::Localize()
{
    // Without a term, text given through SetText is left alone; with one, the next Localize
    // replaces it.
    if (term.empty()) {
        return;
    }
    Localization& texts = Localization::Shared();
    // A term with no translation shows its own name.
    const std::string raw = texts.GetTranslation(term).value_or(term);
    std::string logical = texts.ApplyParameters(Localization::FormatArguments(raw, termArgs), this);
    // Text with markup is left out because BreakInReadingOrder lays its input out as one plain
    // run, where tags would count as visible words.
    if (texts.IsCurrentRightToLeft() && settings.wrap && logical.find('<') == std::string::npos) {
        logical = BreakInReadingOrder(logical);
    }
    SetText(texts.FixForCurrentLanguage(logical));
}

std::string Label::BreakInReadingOrder(const std::string& logical)
{
    // Right-to-left text is put in display order line by line. Wrapping the
    // display order would start the first line with the text's last words, so
    // the lines are broken in reading order first, where the box needs it.
    const render::Vec2 box = Rect().Size();
    // With no width yet there is nothing to wrap against, so the text stays whole.
    if (box.x <= 0.0f) {
        return logical;
    }
    TextRun run;
    run.text = logical;
    const TextLayoutResult lines = TextLayout::Layout({ run }, settings, box, render::FontLibrary::Shared());
    if (lines.lineCount <= 1) {
        return logical;
    }
    std::string broken;
    float lineTop = lines.runs.empty() ? 0.0f : lines.runs.front().rect.y;
    for (const PlacedRun& placed : lines.runs) {
        // A run whose top differs by more than half a unit starts a new line, others are joined
        // with a space: tops 0, 0, 40 give "a b", a line break, then "c".
        if (!broken.empty()) {
            broken += std::abs(placed.rect.y - lineTop) > 0.5f ? "\n" : " ";
        }
        lineTop = placed.rect.y;
        broken += placed.text;
    }
    return broken;
}

void Label::OnEnable()
{
    localizationSubscription = Localization::Shared().Subscribe([this] { Localize(); });
    Localize();
}

void Label::OnDisable()
{
    Localization::Shared().Unsubscribe(localizationSubscription);
    localizationSubscription = 0;
}

const TextLayoutResult& Label::Layout(render::Vec2 box)
{
    // Reuses the last layout while nothing is dirty and the box is the same to within 0.01. The
    // starting box of -1 by -1 matches no real size.
    if (dirty || std::abs(box.x - laidOutBox.x) > 0.01f || std::abs(box.y - laidOutBox.y) > 0.01f) {
        std::vector<TextRun> runs;
        if (mode == TextMode::Rich) {
            runs = RichText::Parse(text);
        } else if (!text.empty()) {
            TextRun plain;
            plain.text = text;
            runs.push_back(std::move(plain));
        }
        layout = TextLayout::Layout(runs, settings, box, render::FontLibrary::Shared());
        laidOutBox = box;
        dirty = false;
        // Keeps one image slot per run, as Draw indexes both lists together. Emptied slots hold 0
        // pixels, which no drawn size equals, so each run is rendered afresh.
        runImages.assign(layout.runs.size(), {});
    }
    return layout;
}

render::Vec2 Label::PreferredSize()
{
    return Layout(Rect().Size()).preferredSize;
}

int Label::LineCount()
{
    return Layout(Rect().Size()).lineCount;
}

void Label::Draw(render::Renderer& renderer, const render::Rect& screenRect, float groupAlpha)
{
    const float scale = Rect().LossyScale();
    const render::Vec2 box = Rect().Size();
    const TextLayoutResult& laidOut = Layout(box);
    render::FontLibrary& fonts = render::FontLibrary::Shared();
    // Laid out in design pixels, rasterised in output pixels: sharp at any window size.
    const float outputScale = renderer.Fit().Scale() > 0.0f ? renderer.Fit().Scale() : 1.0f;
    for (std::size_t i = 0; i < laidOut.runs.size(); ++i) {
        const PlacedRun& run = laidOut.runs[i];
        render::Color tint = run.color.value_or(GetColor());
        tint.a *= groupAlpha;
        // A run's own colour replaces the label's, but the label's alpha must still fade it: run
        // 1, label 0.5 and group 0.5 give 0.25. Without a run colour the label's alpha is already
        // in the tint.
        if (run.color) {
            tint.a *= GetColor().a;
        }
        if (tint.a <= 0.0f) {
            continue;
        }
        // Size 40 at scale 0.5 and output scale 1.5 gives 30 pixels; the minimum of 1 keeps tiny
        // text from asking for an empty size.
        const int pixels = std::max(1, static_cast<int>(std::lround(run.size * scale * outputScale)));
        // Kept by the label: looking a line up in the library costs more than drawing it.
        RunImage& cached = runImages[i];
        if (cached.pixels != pixels) {
            cached = { pixels, fonts.Render(run.text, run.weight, pixels) };
        }
        const render::Texture* image = cached.image.get();
        if (image == nullptr) {
            continue;
        }
        // The image is in output pixels, so its size is divided back into design units: 30 / 1.5 =
        // 20, which matches 40 * 0.5.
        const render::Rect dst{ screenRect.x + run.rect.x * scale, screenRect.y + run.rect.y * scale,
            static_cast<float>(image->Width()) / outputScale,
            static_cast<float>(image->Height()) / outputScale };
        renderer.DrawText(*image, dst, tint, run.text);
    }
}

} // namespace ui
