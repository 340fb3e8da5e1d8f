// Recording, replaying and comparing a frame's draws.
#include "platform/render/DrawList.h"

#include <utility>

namespace render {

// Records a frame's draws as a flat list of commands, to be replayed on a renderer or compared
// with another frame. BeginFrame empties the list, the draw calls append to it, and replaying
// keeps the recorded order, which matters because a clip is a command too and affects the draws
// after it. Replay draws through the stored texture pointer, while comparing uses the stored
// texture id. Both comparisons run through Same and differ only in how they treat text images.
void DrawList::BeginFrame(Color clear)
{
    clearColor = clear;
    commands.clear();
}

void DrawList::FillRect(const Rect& dst, Color color)
{
    Command& command = commands.emplace_back();
    command.kind = Command::Kind::Fill;
    command.dst = dst;
    command.color = color;
}

void DrawList::AddTexture(Command::Kind kind, const Texture& texture, const Rect& src, const Rect& dst,
    Color tint, float angle, std::string_view text)
{
    // Made in place: a frame adds hundreds.
    Command& command = commands.emplace_back();
    command.kind = kind;
    command.texture = &texture;
    // For a texture that no shared_ptr owns, lock gives null and nothing is held, so the caller
    // must keep that texture alive until the list has been replayed.
    command.hold = texture.weak_from_this().lock();
    command.textureId = texture.Id();
    command.src = src;
    command.dst = dst;
    command.color = tint;
    command.angle = angle;
    command.text = text;
}

void DrawList::DrawTexture(const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle)
{
    AddTexture(Command::Kind::Texture, texture, src, dst, tint, angle, {});
}

void DrawList::DrawText(const Texture& image, const Rect& dst, Color tint, std::string_view text)
{
    // Replaying a text passes no source rectangle on, so this one counts only in comparisons,
    // where text images of different sizes differ.
    const Rect whole{ 0, 0, static_cast<float>(image.Width()), static_cast<float>(image.Height()) };
    AddTexture(Command::Kind::Text, image, whole, dst, tint, 0.0f, text);
}

void DrawList::SetClip(std::optional<Rect> clip)
{
    Command& command = commands.emplace_back();
    command.kind = Command::Kind::Clip;
    command.clip = clip;
}

void DrawList::Replay(Renderer& out) const
{
    out.BeginFrame(clearColor);
    ReplayDraws(out);
    out.EndFrame();
}

// Leaves out BeginFrame and EndFrame, so the draws can go into a frame already open on out. A clip
// recorded last stays set there afterwards.
void DrawList::ReplayDraws(Renderer& out) const
{
    for (const Command& command : commands) {
        switch (command.kind) {
        case Command::Kind::Fill:
            out.FillRect(command.dst, command.color);
            break;
        case Command::Kind::Texture:
            out.DrawTexture(*command.texture, command.src, command.dst, command.color, command.angle);
            break;
        case Command::Kind::Text:
            out.DrawText(*command.texture, command.dst, command.color, command.text);
            break;
        case Command::Kind::Clip:
            out.SetClip(command.clip);
            break;
        }
    }
}

void DrawList::ForEachTexture(const std::function<void(const Texture&)>& visit) const
{
    for (const Command& command : commands) {
        // Fills and clips carry no texture. One used by several commands is visited once for each,
        // so visit must cope with repeats.
        if (command.texture != nullptr) {
            visit(*command.texture);
        }
    }
}

void DrawList::Swap(DrawList& other)
{
    // The fit and the clear colour go along with the commands, as Same treats all three as one
    // frame.
    std::swap(fit, other.fit);
    std::swap(clearColor, other.clearColor);
    commands.swap(other.commands);
}

// With textById false, a text command may match although its image has another id, as long as its
// text, place, colour and source size agree. Other kinds need equal ids either way.
bool DrawList::Command::SameDrawing(const Command& other, bool textById) const
{
    // Texture ids are never reused in a run, so a gone texture never matches a new one.
    const bool sameImage = textureId == other.textureId || (!textById && kind == Kind::Text);
    return kind == other.kind && sameImage && src == other.src && dst == other.dst && color == other.color
        && angle == other.angle && clip == other.clip && text == other.text;
}

bool DrawList::Same(const DrawList& other, bool textById) const
{
    if (clearColor != other.clearColor || !(fit == other.fit) || commands.size() != other.commands.size()) {
        return false;
    }
    // Commands are compared pairwise by position, so the same draws in another order count as
    // different.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!commands[i].SameDrawing(other.commands[i], textById)) {
            return false;
        }
    }
    return true;
}

bool DrawList::operator==(const DrawList& other) const
{
    return Same(other, true);
}

// Looser than ==: a label whose image was made again with the same size and text differs there by
// its new id, but shows the same here.
bool DrawList::ShowsSame(const DrawList& other) const
{
    return Same(other, false);
}

} // namespace render
