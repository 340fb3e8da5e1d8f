// Window creation and event translation.
#include "platform/render/sdl/SdlWindow.h"

#include <stdexcept>

#include "platform/engine/Log.h"

namespace render {

namespace {
InputEvent Event(InputEventKind kind, int pointerId = 0, Vec2 position = {}, std::string text = {})
{
    InputEvent event;
    event.kind = kind;
    event.pointerId = pointerId;
    event.position = position;
    event.text = std::move(text);
    return event;
}

std::string KeyName(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return "Escape";
    case SDLK_SPACE:
        return "Space";
    case SDLK_BACKSPACE:
        return "Backspace";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "Return";
    case SDLK_TAB:
        return "Tab";
    default:
        return SDL_GetKeyName(key);
    }
}
} // namespace

SdlWindow::SdlWindow(const std::string& title, int width, int height)
{
    // Touch and mouse are reported separately; no synthetic copies of either.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw std::runtime_error(std::string("SdlWindow: no video: ") + SDL_GetError());
    }
    window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
        height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) {
        throw std::runtime_error(std::string("SdlWindow: no window: ") + SDL_GetError());
    }
    SdlRendererPtr native(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!native) {
        engine::Log::Warning(
            std::string("SdlWindow: no accelerated renderer, using software: ") + SDL_GetError());
        native.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!native) {
        throw std::runtime_error(std::string("SdlWindow: no renderer: ") + SDL_GetError());
    }
    renderer = std::make_unique<SdlRenderer>(std::move(native));
    SDL_StartTextInput();
}

SdlWindow::~SdlWindow()
{
    renderer.reset();
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 SdlWindow::ToDesign(float windowX, float windowY) const
{
    // Window points and renderer pixels differ on high-density screens.
    int windowW = 1;
    int windowH = 1;
    SDL_GetWindowSize(window.get(), &windowW, &windowH);
    const Vec2 output = renderer->Fit().OutputSize();
    return renderer->Fit().ToDesign({ windowX * output.x / windowW, windowY * output.y / windowH });
}

std::vector<InputEvent> SdlWindow::PollEvents()
{
    std::vector<InputEvent> out;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Append(out, event);
    }
    return out;
}

void SdlWindow::Append(std::vector<InputEvent>& out, const SDL_Event& event)
{
    int windowW = 1;
    int windowH = 1;
    SDL_GetWindowSize(window.get(), &windowW, &windowH);
    switch (event.type) {
    case SDL_QUIT:
        out.push_back(Event(InputEventKind::Quit));
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            out.push_back(Event(InputEventKind::Background));
        } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
            out.push_back(Event(InputEventKind::Foreground));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            out.push_back(Event(
                event.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::PointerDown : InputEventKind::PointerUp,
                0, ToDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y))));
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            out.push_back(Event(InputEventKind::PointerMove, 0,
                ToDesign(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y))));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        auto found = fingers.find(event.tfinger.fingerId);
        if (found == fingers.end()) {
            found = fingers.emplace(event.tfinger.fingerId, nextFinger++).first;
        }
        const int id = found->second;
        const InputEventKind kind = event.type == SDL_FINGERDOWN ? InputEventKind::PointerDown
            : event.type == SDL_FINGERUP                         ? InputEventKind::PointerUp
                                                                 : InputEventKind::PointerMove;
        out.push_back(Event(kind, id, ToDesign(event.tfinger.x * windowW, event.tfinger.y * windowH)));
        if (event.type == SDL_FINGERUP) {
            fingers.erase(found);
        }
        break;
    }
    case SDL_KEYDOWN:
        out.push_back(Event(InputEventKind::KeyDown, 0, {}, KeyName(event.key.keysym.sym)));
        break;
    case SDL_TEXTINPUT:
        out.push_back(Event(InputEventKind::TextInput, 0, {}, event.text.text));
        break;
    default:
        break;
    }
}

} // namespace render
