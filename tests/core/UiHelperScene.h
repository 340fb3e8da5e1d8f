// A headless engine with the UI installed, for the core's small screen helpers.
#pragma once

#include <string>

#include "platform/engine/TestDriver.h"
#include "platform/render/InputEvent.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/core/Canvas.h"

class UiHelperScene {
public:
    UiHelperScene()
        : ui(ui::UiSystem::Install(renderer))
        , canvas(ui::Canvas::CreateIfNotFound("Canvas", 10))
    {
    }

    // One input event, handled in the next frame.
    void Send(render::InputEventKind kind, render::Vec2 at = {}, std::string text = {})
    {
        render::InputEvent event;
        event.kind = kind;
        event.position = at;
        event.text = std::move(text);
        ui.Push(event);
        driver.RunFrames(1);
    }

    engine::TestDriver driver;
    render::HeadlessRenderer renderer;
    ui::UiSystem& ui;
    ui::Canvas& canvas;
};
