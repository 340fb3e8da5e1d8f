// One frame's drawing kept as a list: a renderer that records what it is asked
// to draw and plays it into another renderer later, or into several (the
// bands of the threaded software renderer). Two lists compare equal when they
// would draw the same picture at the same output size, which is how the UI
// tells a frame that shows nothing new and need not be drawn again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace render {

class DrawList : public Renderer {
public:
    // Starts a new list (the old one is dropped).
    void BeginFrame(Color clear) override;
    void FillRect(const Rect& dst, Color color) override;
    void DrawTexture(
        const Texture& texture, const Rect& src, const Rect& dst, Color tint, float angle) override;
    void DrawText(const Texture& image, const Rect& dst, Color tint, std::string_view text) override;
    void SetClip(std::optional<Rect> clip) override;
    void EndFrame() override { }

    // Draws the list into out as one frame, BeginFrame to EndFrame.
    void Replay(Renderer& out) const;
    // Only the draws, into a frame out has begun (lists recorded in parts).
    void ReplayDraws(Renderer& out) const;
    Color ClearColor() const { return clearColor; }
    void ForEachTexture(const std::function<void(const Texture&)>& visit) const;
    // Trades contents (draws, clear colour and fit) with another list, copying nothing.
    void Swap(DrawList& other);
    std::size_t Size() const { return commands.size(); }

    // Same clear colour, output size and draws (textures by identity).
    bool operator==(const DrawList& other) const;
    // The same, but lines of text by what they say: a text cache that started
    // over renders the same line into a new image.
    bool ShowsSame(const DrawList& other) const;

private:
    struct Command {
        enum class Kind { Fill, Texture, Text, Clip } kind = Kind::Fill;
        const Texture* texture = nullptr;
        // Keeps a cached image (a line of text) alive until the list is replayed.
        std::shared_ptr<const Texture> hold;
        std::uint64_t textureId = 0;
        Rect src;
        Rect dst;
        Color color;
        float angle = 0.0f;
        std::optional<Rect> clip;
        std::string text;

        bool SameDrawing(const Command& other, bool textById) const;
    };
    bool Same(const DrawList& other, bool textById) const;
    void AddTexture(Command::Kind kind, const Texture& texture, const Rect& src, const Rect& dst, Color tint,
        float angle, std::string_view text);

    Color clearColor;
    std::vector<Command> commands;
};

} // namespace render
