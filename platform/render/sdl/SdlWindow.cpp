// Window creation and event translation.
#include "platform/render/sdl/SdlWindow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Log.h"

namespace render {

namespace {

// The event that wakes a waiting loop, whether one is already queued (a
// burst of wakes from other threads needs only one), and whether a window's
// queue is open to take one.
std::atomic<Uint32> wakeEventType{ 0 };
std::atomic<bool> wakeQueued{ false };
std::atomic<bool> queueOpen{ false };

// Displays that cannot be read or have no area are left out, so an index here may differ from
// SDL's display index. The list may be empty, which Choose handles.
std::vector<WindowRect> UsableAreas()
{
    std::vector<WindowRect> areas;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            areas.push_back({ bounds.x, bounds.y, bounds.w, bounds.h });
        }
    }
    return areas;
}

InputEvent Event(InputEventKind kind, int pointerId = 0, Vec2 position = {}, std::string text = {})
{
    InputEvent event;
    event.kind = kind;
    event.pointerId = pointerId;
    event.position = position;
    event.text = std::move(text);
    return event;
}

// Fixed names for the keys listed, with the system back key given as Escape and both enter keys as
// Return; other keys get SDL's own name.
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

SdlWindow::SdlWindow(const std::string& title, const std::optional<Place>& saved)
{
    // Touch and mouse are reported separately; no synthetic copies of either.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw std::runtime_error(std::string("SdlWindow: no video: ") + SDL_GetError());
    }
    // Registered while still 0, then kept for later windows, since each registration takes a new
    // number.
    if (wakeEventType == 0) {
        wakeEventType = SDL_RegisterEvents(1);
    }
    const std::vector<WindowRect> areas = UsableAreas();
    const std::optional<WindowRect> savedRect
        = saved ? std::optional<WindowRect>(saved->rect) : std::optional<WindowRect>();
    // The frame is known only once the window is on screen: place it without,
    // then again with it.
    const WindowRect first = WindowPlacement::Choose(areas, savedRect, {});
    window.reset(SDL_CreateWindow(title.c_str(), first.x, first.y, first.width, first.height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN));
    if (!window) {
        throw std::runtime_error(std::string("SdlWindow: no window: ") + SDL_GetError());
    }
    SDL_ShowWindow(window.get());
    WindowFrame frame;
    // When the borders cannot be read, the first placement stands. A 40 pixel title bar on a 1920
    // x 1080 area changes a new window from 608 x 1080 to 585 x 1040.
    if (SDL_GetWindowBordersSize(window.get(), &frame.top, &frame.left, &frame.bottom, &frame.right) == 0) {
        const WindowRect framed = WindowPlacement::Choose(areas, savedRect, frame);
        if (framed != first) {
            SDL_SetWindowSize(window.get(), framed.width, framed.height);
            SDL_SetWindowPosition(window.get(), framed.x, framed.y);
        }
    }
    // Noted before maximizing, so that normalPlace holds the size to return to.
    NoteNormalPlace();
    if (saved && saved->maximized) {
        SDL_MaximizeWindow(window.get());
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
    // Opened last, so a constructor that throws does not open the queue to wakes.
    queueOpen = true;
}

// Closed to wakes first, then taken down in reverse: the renderer draws into the window, and both
// need the video subsystem.
SdlWindow::~SdlWindow()
{
    queueOpen = false;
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
    // A 500 point wide window with 1000 output pixels turns windowX 100 into pixel 200 before the
    // fit maps it to the design.
    return renderer->Fit().ToDesign({ windowX * output.x / windowW, windowY * output.y / windowH });
}

// Leaves normalPlace alone while the window is maximized, minimized or full screen, so it keeps
// the last ordinary size and position.
void SdlWindow::NoteNormalPlace()
{
    constexpr Uint32 NOT_NORMAL = SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN;
    if ((SDL_GetWindowFlags(window.get()) & NOT_NORMAL) != 0) {
        return;
    }
    SDL_GetWindowPosition(window.get(), &normalPlace.x, &normalPlace.y);
    SDL_GetWindowSize(window.get(), &normalPlace.width, &normalPlace.height);
}

// Pairs the ordinary place with the maximized flag; the constructor takes both back, opening at
// that place and then maximizing.
SdlWindow::Place SdlWindow::CurrentPlace() const
{
    return { normalPlace, (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_MAXIMIZED) != 0 };
}

bool SdlWindow::WaitForEvent(double seconds)
{
    // Rounded up, so a wait of 0.0004 seconds becomes 1 ms instead of 0, which would return at
    // once and make a loop spin. Negative times count as 0.
    const int milliseconds = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000.0));
    // With a null event SDL leaves the event in the queue for PollEvents to fetch.
    return SDL_WaitEventTimeout(nullptr, milliseconds) == 1;
}

void SdlWindow::Wake()
{
    const Uint32 type = wakeEventType;
    // The exchange runs last, so a wake refused because the queue is closed does not leave
    // wakeQueued set and block later ones. If it was already true, an earlier wake covers this
    // one.
    if (type == 0 || !queueOpen || wakeQueued.exchange(true)) {
        return;
    }
    SDL_Event event{};
    event.type = type;
    // No event went in, so the flag is cleared; otherwise later wakes would rely on an event that
    // is not there.
    if (SDL_PushEvent(&event) != 1) {
        wakeQueued = false;
    }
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
    // Tested apart from the switch because the type is known only at run time. Clearing the flag
    // here lets a Wake made while the rest of the queue is drained push a new event.
    if (event.type == wakeEventType) {
        wakeQueued = false;
        return;
    }
    switch (event.type) {
    case SDL_QUIT:
        out.push_back(Event(InputEventKind::Quit));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            out.push_back(Event(InputEventKind::Background));
            break;
        // SDL also sends this on leaving the maximized state, so Foreground can come without a
        // Background before it.
        case SDL_WINDOWEVENT_RESTORED:
            out.push_back(Event(InputEventKind::Foreground));
            out.push_back(Event(InputEventKind::Exposed));
            break;
        case SDL_WINDOWEVENT_MOVED:
            NoteNormalPlace();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            NoteNormalPlace();
            out.push_back(Event(InputEventKind::Exposed));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.push_back(Event(InputEventKind::Exposed));
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        out.push_back(Event(InputEventKind::Exposed));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Mouse events SDL makes from touches are dropped, as the finger cases report those; the
        // mouse is pointer 0.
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
        // SDL's finger ids are mapped to running numbers that stay the same from down to up. An
        // unknown finger gets one even if its first event is a move.
        auto found = fingers.find(event.tfinger.fingerId);
        if (found == fingers.end()) {
            found = fingers.emplace(event.tfinger.fingerId, nextFinger++).first;
        }
        const int id = found->second;
        const InputEventKind kind = event.type == SDL_FINGERDOWN ? InputEventKind::PointerDown
            : event.type == SDL_FINGERUP                         ? InputEventKind::PointerUp
                                                                 : InputEventKind::PointerMove;
        // Finger positions are fractions of the window: 0.5 across a 500 point window is 250.
        out.push_back(Event(kind, id, ToDesign(event.tfinger.x * windowW, event.tfinger.y * windowH)));
        if (event.type == SDL_FINGERUP) {
            fingers.erase(found);
        }
        break;
    }
    case SDL_KEYDOWN:
        // A held key repeats here, and typed characters also arrive as TextInput.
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
