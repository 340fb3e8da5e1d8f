// A fresh engine on the simulated clock with the UI installed and a recording
// renderer, plus helpers that press, move and release pointers between frames.
#pragma once

#include <memory>

#include "platform/engine/TestDriver.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Canvas.h"

namespace ui::testing {

class UiTestScene {
public:
    explicit UiTestScene(
        std::unique_ptr<render::HeadlessRenderer> renderer = std::make_unique<render::HeadlessRenderer>())
        : renderer(std::move(renderer))
        , system(UiSystem::Install(*this->renderer))
    {
    }

    engine::TestDriver driver;
    std::unique_ptr<render::HeadlessRenderer> renderer;
    UiSystem& system;

    Canvas& MakeCanvas(const char* name, int order) { return Canvas::CreateIfNotFound(name, order); }

    // Delivers one input event and runs the frame that handles it.
    void Deliver(const render::InputEvent& event)
    {
        system.Push(event);
        driver.RunFrames(1);
    }
    void Send(render::InputEventKind kind, render::Vec2 at, int pointer = 0)
    {
        render::InputEvent event;
        event.kind = kind;
        event.position = at;
        event.pointerId = pointer;
        Deliver(event);
    }
    void Key(const char* key) { SendText(render::InputEventKind::KeyDown, key); }
    void Type(const char* text) { SendText(render::InputEventKind::TextInput, text); }
    void SendText(render::InputEventKind kind, const char* text)
    {
        render::InputEvent event;
        event.kind = kind;
        event.text = text;
        Deliver(event);
    }
    void Press(render::Vec2 at, int pointer = 0) { Send(render::InputEventKind::PointerDown, at, pointer); }
    void Move(render::Vec2 at, int pointer = 0) { Send(render::InputEventKind::PointerMove, at, pointer); }
    void Release(render::Vec2 at, int pointer = 0) { Send(render::InputEventKind::PointerUp, at, pointer); }
    void Tap(render::Vec2 at, int pointer = 0)
    {
        Press(at, pointer);
        Release(at, pointer);
    }
};

} // namespace ui::testing
