// The window backend: the screen on view in a 4:3 window, presented from inside the platform
// calls at most once per display refresh; keys, mouse and window events turned into the
// codes the programs expect; the speaker as a square wave.
#include <SDL.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "platform/adapter.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/exitchain.h"
#include "platform/options.h"
#include "platform/scaler.h"
#include "platform/screen.h"
#include "platform/x11_errors.h"

namespace platform {

namespace {

// The SDL library, opened when a window is: a run without one never maps it (and the dozens
// of display and sound libraries it brings), which keeps headless runs small.
struct SdlLibrary {
    decltype(&::SDL_UpperBlit) UpperBlit = nullptr;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&::SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom = nullptr;
    decltype(&::SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&::SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&::SDL_FreeSurface) FreeSurface = nullptr;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
    decltype(&::SDL_GetDisplayBounds) GetDisplayBounds = nullptr;
    decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
    decltype(&::SDL_GetError) GetError = nullptr;
    decltype(&::SDL_GetWindowSurface) GetWindowSurface = nullptr;
    decltype(&::SDL_Init) Init = nullptr;
    decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&::SDL_PollEvent) PollEvent = nullptr;
    decltype(&::SDL_Quit) Quit = nullptr;
    decltype(&::SDL_SetHint) SetHint = nullptr;
    decltype(&::SDL_ShowCursor) ShowCursor = nullptr;
    decltype(&::SDL_StartTextInput) StartTextInput = nullptr;
    decltype(&::SDL_UpdateWindowSurface) UpdateWindowSurface = nullptr;
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
    decltype(&::SDL_WarpMouseInWindow) WarpMouseInWindow = nullptr;
};
SdlLibrary sdl;

bool loadSdlLibrary(std::string& error) {
    static void* library = nullptr;
    if (library != nullptr) return true;
    void* opened = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) {
        error = dlerror();
        return false;
    }
    bool isComplete = true;
    const auto bind = [opened, &isComplete](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(opened, name));
        isComplete = isComplete && function != nullptr;
    };
    bind(sdl.UpperBlit, "SDL_UpperBlit");
    bind(sdl.CloseAudioDevice, "SDL_CloseAudioDevice");
    bind(sdl.CreateRGBSurfaceWithFormatFrom, "SDL_CreateRGBSurfaceWithFormatFrom");
    bind(sdl.CreateWindow, "SDL_CreateWindow");
    bind(sdl.DestroyWindow, "SDL_DestroyWindow");
    bind(sdl.FreeSurface, "SDL_FreeSurface");
    bind(sdl.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver");
    bind(sdl.GetDisplayBounds, "SDL_GetDisplayBounds");
    bind(sdl.GetDisplayUsableBounds, "SDL_GetDisplayUsableBounds");
    bind(sdl.GetError, "SDL_GetError");
    bind(sdl.GetWindowSurface, "SDL_GetWindowSurface");
    bind(sdl.Init, "SDL_Init");
    bind(sdl.InitSubSystem, "SDL_InitSubSystem");
    bind(sdl.OpenAudioDevice, "SDL_OpenAudioDevice");
    bind(sdl.PauseAudioDevice, "SDL_PauseAudioDevice");
    bind(sdl.PollEvent, "SDL_PollEvent");
    bind(sdl.Quit, "SDL_Quit");
    bind(sdl.SetHint, "SDL_SetHint");
    bind(sdl.ShowCursor, "SDL_ShowCursor");
    bind(sdl.StartTextInput, "SDL_StartTextInput");
    bind(sdl.UpdateWindowSurface, "SDL_UpdateWindowSurface");
    bind(sdl.WaitEventTimeout, "SDL_WaitEventTimeout");
    bind(sdl.WarpMouseInWindow, "SDL_WarpMouseInWindow");
    if (!isComplete) {
        error = "libSDL2-2.0.so.0 lacks a function the window needs";
        dlclose(opened);
        return false;
    }
    library = opened;
    return true;
}

constexpr int WindowUnitWidth = 640; // one unit of window size: 640 x 480, 4:3
constexpr int WindowUnitHeight = 480;
constexpr int AudioRate = 44100;
constexpr std::size_t PageBytes = adapter::PageRows * adapter::RowBytes;
constexpr int16_t ToneAmplitude = 2500;
// A blocking wait wakes this often to see a user break from SIGINT.
constexpr int BreakCheckMs = 250;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Rect area{}; // where the screen shows in the window: 4:3, centred
    ScreenPixels pixels{};
    // The scaled picture, for a window surface of another pixel format than ours.
    std::vector<uint32_t> scaled;
    int64_t refreshNs = 1'000'000'000 / 60;
    bool isPaced = true;         // page selects wait for the refresh
    int64_t nextRefreshNs = 0;   // the next refresh may present from then on
    bool isPresentNeeded = true; // something was exposed or resized
    uint32_t shownFrameSerial = 0;
    uint32_t shownTextSerial = 0;
    // What the last present showed of the card: drawing on the hidden page changes the
    // frame serial but not the picture.
    std::array<std::array<uint8_t, PageBytes>, adapter::PlaneCount> shownPlanes{};
    std::array<uint8_t, adapter::PaletteRegisterCount> shownPalette{};
    bool wasGraphics = false;
    bool isCloseRequested = false;
    bool isLastSelectIdentical = false; // the last page select showed the same picture
    bool isAudioOpen = false;
    bool isAudioUnavailable = false;
    SDL_AudioDeviceID audio = 0;
};
Window win;

// Back to a closed window's state, built in place: the record holds the screen's pixels, too
// large to pass through the stack as a temporary.
void resetWindow() {
    std::destroy_at(&win);
    std::construct_at(&win);
}

std::atomic<int> toneFrequencyHz{0};
double tonePhase = 0;

void audioCallback(void*, Uint8* stream, int length) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = length / static_cast<int>(sizeof(int16_t));
    const int frequency = toneFrequencyHz.load();
    for (int i = 0; i < count; ++i) {
        if (frequency <= 0) {
            samples[i] = 0;
            continue;
        }
        tonePhase += static_cast<double>(frequency) / AudioRate;
        if (tonePhase >= 1) tonePhase -= 1;
        samples[i] = tonePhase < 0.5 ? ToneAmplitude : static_cast<int16_t>(-ToneAmplitude);
    }
}

void tone(int frequencyHz) {
    if (!win.isAudioOpen && !win.isAudioUnavailable && frequencyHz > 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = AudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = audioCallback;
        // A machine without sound makes the audio libraries talk on standard error; the
        // speaker is simply silent then.
        std::fflush(stderr);
        const int savedError = ::dup(2);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        if (nowhere >= 0) ::dup2(nowhere, 2);
        if (sdl.InitSubSystem(SDL_INIT_AUDIO) == 0)
            win.audio = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (savedError >= 0) {
            ::dup2(savedError, 2);
            ::close(savedError);
        }
        if (nowhere >= 0) ::close(nowhere);
        win.isAudioOpen = win.audio != 0;
        win.isAudioUnavailable = !win.isAudioOpen;
    }
    if (!win.isAudioOpen) return;
    toneFrequencyHz.store(frequencyHz);
    // A paused device costs nothing while the speaker is silent.
    sdl.PauseAudioDevice(win.audio, frequencyHz > 0 ? 0 : 1);
}

bool hasGraphicsPictureChanged() {
    const adapter::Card& card = adapter::card;
    if (card.paletteRegisters != win.shownPalette) return true;
    for (int plane = 0; plane < adapter::PlaneCount; ++plane)
        if (std::memcmp(card.planes[plane].data() + card.shownPageOffset,
                        win.shownPlanes[plane].data(), PageBytes) != 0)
            return true;
    return false;
}

bool hasScreenChanged() {
    const bool isGraphics = adapter::isGraphicsMode();
    if (isGraphics != win.wasGraphics) return true;
    if (adapter::card.frameSerial == win.shownFrameSerial &&
        (isGraphics || textScreen.serial == win.shownTextSerial))
        return false;
    if (!isGraphics) return true;
    if (hasGraphicsPictureChanged()) return true;
    win.shownFrameSerial = adapter::card.frameSerial; // only the hidden page changed
    return false;
}

void keepShownPicture() {
    const adapter::Card& card = adapter::card;
    win.shownPalette = card.paletteRegisters;
    for (int plane = 0; plane < adapter::PlaneCount; ++plane)
        std::memcpy(win.shownPlanes[plane].data(), card.planes[plane].data() + card.shownPageOffset,
                    PageBytes);
}

void drawTextCursor() {
    const int x0 = textScreen.column * 8;
    const int y0 = textScreen.row * CellHeight;
    const console::Cell cell =
        textScreen.cells[textScreen.row * console::Columns + textScreen.column];
    const uint32_t colour = paletteColour(adapter::card.paletteRegisters[cell.attribute & 0x0F]);
    for (int y = y0 + CellHeight - 3; y < y0 + CellHeight - 1; ++y)
        for (int x = x0; x < x0 + 8; ++x) win.pixels[y * ScreenWidth + x] = colour;
}

// Draws into the window's own surface: no GPU is needed, and only a changed frame costs.
void present() {
    win.wasGraphics = adapter::isGraphicsMode();
    win.shownFrameSerial = adapter::card.frameSerial;
    win.shownTextSerial = textScreen.serial;
    win.isPresentNeeded = false;
    if (win.wasGraphics) keepShownPicture();
    renderScreen(win.pixels);
    if (!win.wasGraphics) drawTextCursor();
    SDL_Surface* surface = sdl.GetWindowSurface(win.window);
    if (surface == nullptr) return;
    // Resizing keeps the largest 4:3 area, centred on black.
    const PictureArea area = pictureArea(surface->w, surface->h, FitMode::letterbox);
    win.area = SDL_Rect{area.x, area.y, area.width, area.height};
    if (surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface)) {
        scaleScreenRows(win.pixels, area, surface->w, 0, surface->h,
                        static_cast<uint32_t*>(surface->pixels), surface->pitch);
    } else {
        win.scaled.resize(static_cast<std::size_t>(surface->w) * surface->h);
        scaleScreenRows(win.pixels, area, surface->w, 0, surface->h, win.scaled.data(),
                        surface->w * 4);
        SDL_Surface* scaled = sdl.CreateRGBSurfaceWithFormatFrom(
            win.scaled.data(), surface->w, surface->h, 32, surface->w * 4, SDL_PIXELFORMAT_RGB888);
        if (scaled != nullptr) {
            sdl.UpperBlit(scaled, nullptr, surface, nullptr);
            sdl.FreeSurface(scaled);
        }
    }
    sdl.UpdateWindowSurface(win.window);
}

void presentIfChanged() {
    if (win.isPresentNeeded || hasScreenChanged()) present();
}

// The screen pixel under a window position.
void screenFromWindow(int windowX, int windowY, int& x, int& y) {
    if (win.area.w <= 0 || win.area.h <= 0) return;
    x = static_cast<int>(
        std::floor(static_cast<double>(windowX - win.area.x) * ScreenWidth / win.area.w));
    y = static_cast<int>(
        std::floor(static_cast<double>(windowY - win.area.y) * ScreenHeight / win.area.h));
}

void setMousePosition(int x, int y) {
    const int windowX = win.area.x + (2 * x + 1) * win.area.w / (2 * ScreenWidth);
    const int windowY = win.area.y + (2 * y + 1) * win.area.h / (2 * ScreenHeight);
    sdl.WarpMouseInWindow(win.window, windowX, windowY);
}

void moveMouse(int windowX, int windowY) {
    int x = 0, y = 0;
    screenFromWindow(windowX, windowY, x, y);
    input.mouseX = std::clamp(x, input.mouseMinX, input.mouseMaxX);
    input.mouseY = std::clamp(y, input.mouseMinY, input.mouseMaxY);
}

uint16_t buttonBit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

void updateShiftFlags(Uint16 modifiers) {
    uint8_t flags = 0;
    if (modifiers & KMOD_CTRL) flags |= bios::CtrlFlag;
    if (modifiers & KMOD_ALT) flags |= bios::AltFlag;
    input.shiftFlags = flags;
}

// The code page 437 character of a Unicode code point, or 0 when it has none.
uint8_t cp437Of(char32_t code) {
    if (code >= ' ' && code < 0x7F) return static_cast<uint8_t>(code);
    for (int c = 128; c < 255; ++c) {
        const std::string utf8 = cp437ToUtf8(static_cast<uint8_t>(c));
        char32_t decoded = 0;
        if (utf8.size() == 2)
            decoded = (static_cast<char32_t>(utf8[0] & 0x1F) << 6) | (utf8[1] & 0x3F);
        else if (utf8.size() == 3)
            decoded = (static_cast<char32_t>(utf8[0] & 0x0F) << 12) |
                      (static_cast<char32_t>(utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
        if (decoded == code) return static_cast<uint8_t>(c);
    }
    return 0;
}

// The keyboard buffer holds 15 keys, as the BIOS's does: a key held down in a slow loop
// does not pile up.
constexpr std::size_t KeyBufferSize = 15;

void queueKey(KeyStroke key) {
    if (input.keys.size() < KeyBufferSize) queueKeyStroke(key);
}

void typeText(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0) {
        char32_t code = *bytes;
        int length = 1;
        if (code >= 0xF0)
            code &= 0x07, length = 4;
        else if (code >= 0xE0)
            code &= 0x0F, length = 3;
        else if (code >= 0xC0)
            code &= 0x1F, length = 2;
        for (int i = 1; i < length && bytes[i] != 0; ++i) code = code << 6 | (bytes[i] & 0x3F);
        for (int i = 0; i < length && *bytes != 0; ++i) ++bytes;
        if (const uint8_t character = cp437Of(code)) queueKey({character, 0});
    }
}

// Keys that do not come as text: ASCII controls and the extended keys.
void pressKey(const SDL_Keysym& key) {
    const bool isCtrl = (key.mod & KMOD_CTRL) != 0;
    const SDL_Keycode code = key.sym;
    if (isCtrl && (code == SDLK_c || code == SDLK_PAUSE || code == SDLK_CANCEL)) {
        dos::requestUserBreak();
        return;
    }
    struct Mapping {
        SDL_Keycode key;
        KeyStroke plain;
        KeyStroke withCtrl;
    };
    static const Mapping mappings[] = {
        {SDLK_ESCAPE, {27, 1}, {27, 1}},     {SDLK_RETURN, {13, 28}, {10, 28}},
        {SDLK_KP_ENTER, {13, 28}, {10, 28}}, {SDLK_BACKSPACE, {8, 14}, {127, 14}},
        {SDLK_TAB, {9, 15}, {0, 148}},       {SDLK_UP, {0, 72}, {0, 141}},
        {SDLK_DOWN, {0, 80}, {0, 145}},      {SDLK_LEFT, {0, 75}, {0, 115}},
        {SDLK_RIGHT, {0, 77}, {0, 116}},     {SDLK_HOME, {0, 71}, {0, 119}},
        {SDLK_END, {0, 79}, {0, 117}},       {SDLK_PAGEUP, {0, 73}, {0, 132}},
        {SDLK_PAGEDOWN, {0, 81}, {0, 118}},  {SDLK_INSERT, {0, 82}, {0, 146}},
        {SDLK_DELETE, {0, 83}, {0, 147}},
    };
    // The keypad without Num Lock is the cursor block; with it, its digits come as text.
    static const Mapping keypad[] = {
        {SDLK_KP_8, {0, 72}, {0, 141}}, {SDLK_KP_2, {0, 80}, {0, 145}},
        {SDLK_KP_4, {0, 75}, {0, 115}}, {SDLK_KP_6, {0, 77}, {0, 116}},
        {SDLK_KP_7, {0, 71}, {0, 119}}, {SDLK_KP_1, {0, 79}, {0, 117}},
        {SDLK_KP_9, {0, 73}, {0, 132}}, {SDLK_KP_3, {0, 81}, {0, 118}},
    };
    for (const Mapping& mapping : mappings)
        if (mapping.key == code) {
            queueKey(isCtrl ? mapping.withCtrl : mapping.plain);
            return;
        }
    if ((key.mod & KMOD_NUM) == 0)
        for (const Mapping& mapping : keypad)
            if (mapping.key == code) {
                queueKey(isCtrl ? mapping.withCtrl : mapping.plain);
                return;
            }
    if (code >= SDLK_F1 && code <= SDLK_F10) {
        const auto index = static_cast<uint8_t>(code - SDLK_F1);
        queueKey({0, static_cast<uint8_t>((isCtrl ? 94 : 59) + index)});
        return;
    }
    // Ctrl with a letter gives its control code, as the keyboard BIOS does.
    if (isCtrl && code >= SDLK_a && code <= SDLK_z)
        queueKey({static_cast<uint8_t>(code - SDLK_a + 1), 0});
}

// Takes in every waiting host event; returns true when one was input for the program.
bool takeEvents(bool wait, int timeoutMs) {
    bool isInput = false;
    SDL_Event event;
    bool hasEvent = wait ? sdl.WaitEventTimeout(&event, std::max(timeoutMs, 1)) != 0
                         : sdl.PollEvent(&event) != 0;
    while (hasEvent) {
        switch (event.type) {
        case SDL_QUIT:
            win.isCloseRequested = true;
            isInput = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                win.isPresentNeeded = true;
            break;
        case SDL_KEYDOWN:
            updateShiftFlags(event.key.keysym.mod);
            pressKey(event.key.keysym);
            isInput = true;
            break;
        case SDL_KEYUP:
            updateShiftFlags(event.key.keysym.mod);
            isInput = true;
            break;
        case SDL_TEXTINPUT:
            typeText(event.text.text);
            isInput = true;
            break;
        case SDL_MOUSEMOTION:
            moveMouse(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            moveMouse(event.button.x, event.button.y);
            input.mouseButtons |= buttonBit(event.button.button);
            input.mouseButtonsPressed |= buttonBit(event.button.button);
            isInput = true;
            break;
        case SDL_MOUSEBUTTONUP:
            moveMouse(event.button.x, event.button.y);
            input.mouseButtons &= static_cast<uint16_t>(~buttonBit(event.button.button));
            isInput = true;
            break;
        default:
            break;
        }
        hasEvent = sdl.PollEvent(&event) != 0;
    }
    return isInput;
}

// Closing the window ends the run normally, once; the exit chain may still draw.
void endIfClosed() {
    static bool isEnding = false;
    if (win.isCloseRequested && !isEnding) {
        isEnding = true;
        dos::halt(0);
    }
}

void refreshIfDue() {
    const int64_t now = monotonicNs();
    if (now < win.nextRefreshNs) return;
    // Counted from when this refresh was due, so that late wake-ups do not add up and slow the
    // rate; a run a whole refresh behind counts from now.
    win.nextRefreshNs += win.refreshNs;
    if (win.nextRefreshNs <= now) win.nextRefreshNs = now + win.refreshNs;
    takeEvents(false, 0);
    presentIfChanged();
}

void pumpWindow() {
    refreshIfDue();
    endIfClosed();
}

// Sleeps in the event queue until deadlineNs or, with stopOnInput, input; presents what
// changes meanwhile at the refresh rate.
void waitUntil(int64_t deadlineNs, bool stopOnInput) {
    for (;;) {
        const int64_t now = monotonicNs();
        if (now >= deadlineNs) return;
        int64_t untilNs = deadlineNs;
        if (hasScreenChanged() || win.isPresentNeeded)
            untilNs = std::min(untilNs, std::max(win.nextRefreshNs, now));
        // The event wait counts whole milliseconds; the rest of one is slept off exactly.
        const int64_t remainingNs = untilNs - now;
        bool isInput = false;
        if (remainingNs < 1'000'000) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(remainingNs));
            isInput = takeEvents(false, 0);
        } else {
            isInput = takeEvents(
                true, static_cast<int>(std::min<int64_t>(remainingNs / 1'000'000, BreakCheckMs)));
        }
        refreshIfDue();
        endIfClosed();
        dos::checkUserBreak();
        if (stopOnInput && (isInput || isKeyWaiting())) return;
    }
}

void waitForInput(WaitPoint point) {
    if (point != WaitPoint::keyRead) return;
    while (!isKeyWaiting()) {
        if (win.isCloseRequested) dos::halt(0); // nothing will arrive any more
        waitUntil(monotonicNs() + BreakCheckMs * 1'000'000LL, true);
    }
}

void pageSelected(bool identical) {
    win.isLastSelectIdentical = identical;
    if (!win.isPaced) {
        refreshIfDue();
        return;
    }
    // The flip happens at the next refresh.
    waitUntil(win.nextRefreshNs, false);
    refreshIfDue();
}

// A pass that showed the same picture again: nothing new can be drawn before the clock's
// second changes or the user does something. (Page selects outside the passes, such as a
// mode switch between two blank pages, never wait like this.)
void endOfPassShown() {
    const bool isIdle = win.isLastSelectIdentical && !isKeyWaiting();
    win.isLastSelectIdentical = false;
    if (!isIdle) return;
    const auto restNs = static_cast<int64_t>(secondsToNextClockSecond() * 1e9);
    waitUntil(monotonicNs() + restNs, true);
}

void waitForTickChange(uint8_t lastTick) {
    while (static_cast<uint8_t>(currentTicks() & 0xFF) == lastTick) waitUntil(nextTickNs(), false);
}

void delay(int milliseconds) {
    waitUntil(monotonicNs() + milliseconds * 1'000'000LL, false);
}

void closeDisplay() {
    if (win.isAudioOpen) sdl.CloseAudioDevice(win.audio);
    if (win.window != nullptr) sdl.DestroyWindow(win.window);
    sdl.Quit();
    resetWindow();
}

// The window's inside: --size, or --scale times 640 x 480, or 4:3 at about 80% of the
// usable screen's height; a size asked for that is larger than the usable screen is reduced
// to fit it, and one line says so.
void chooseWindowSize(const HostOptions& options, int& width, int& height) {
    SDL_Rect usable{};
    const bool isKnown =
        sdl.GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (!options.size.isScreen()) {
        width = options.size.width;
        height = options.size.height;
    } else if (options.scale > 0) {
        width = WindowUnitWidth * options.scale;
        height = WindowUnitHeight * options.scale;
    } else if (isKnown) {
        height = usable.h * 4 / 5;
        width = (height * 4 + 2) / 3;
        if (width > usable.w) {
            width = usable.w * 4 / 5;
            height = width * 3 / 4;
        }
        return;
    } else {
        width = WindowUnitWidth;
        height = WindowUnitHeight;
        return;
    }
    if (!isKnown || (width <= usable.w && height <= usable.h)) return;
    const std::string asked =
        options.size.isScreen() ? "--scale=" + std::to_string(options.scale)
                                : "--size=" + std::to_string(width) + "x" + std::to_string(height);
    if (!options.size.isScreen()) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    } else {
        const PictureArea fit = pictureArea(usable.w, usable.h, FitMode::letterbox);
        width = fit.width;
        height = fit.height;
    }
    std::fprintf(stderr, "%s: %s is larger than the screen's %d x %d; the window is %d x %d\n",
                 programCommandName().c_str(), asked.c_str(), usable.w, usable.h, width, height);
}

} // namespace

bool openWindow(const HostOptions& options, std::string& error) {
    const char* x11Display = std::getenv("DISPLAY");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    if ((x11Display == nullptr || *x11Display == 0) &&
        (waylandDisplay == nullptr || *waylandDisplay == 0) &&
        std::getenv("SDL_VIDEODRIVER") == nullptr) {
        error = "DISPLAY is not set";
        return false;
    }
    if (!loadSdlLibrary(error)) return false;
    // The display named by the environment, so no other driver is tried and heard from.
    const bool hasX11 = x11Display != nullptr && *x11Display != 0;
    const bool hasWayland = waylandDisplay != nullptr && *waylandDisplay != 0;
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && hasX11 != hasWayland)
        sdl.SetHint(SDL_HINT_VIDEODRIVER, hasX11 ? "x11" : "wayland");
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window surface without a renderer behind it: plain shared-memory images.
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    passOverMessagesToClosedWindows();
    if (sdl.Init(SDL_INIT_VIDEO) != 0) {
        error = sdl.GetError();
        sdl.Quit();
        return false;
    }
    // Drivers that draw nowhere are no display.
    const std::string driver = sdl.GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        error = "the video driver " + driver + " shows nothing";
        sdl.Quit();
        return false;
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int width = 0, height = 0;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    SDL_Rect display{};
    if (options.isFullscreen && sdl.GetDisplayBounds(0, &display) == 0) {
        // The whole display from the start: without a window manager to make it full screen,
        // the window still covers it.
        x = display.x, y = display.y;
        width = display.w, height = display.h;
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        chooseWindowSize(options, width, height);
    }
    resetWindow();
    win.window = sdl.CreateWindow(programTitle().c_str(), x, y, width, height, flags);
    if (win.window == nullptr || sdl.GetWindowSurface(win.window) == nullptr) {
        error = sdl.GetError();
        closeDisplay();
        return false;
    }
    sdl.StartTextInput();
    // The programs draw their own pointer, as they did over a mouse driver that shows none.
    sdl.ShowCursor(SDL_DISABLE);
    win.isPaced = options.fps > 0;
    win.refreshNs = 1'000'000'000LL / (options.fps > 0 ? options.fps : 60);

    backend = Backend{};
    backend.name = "window";
    backend.pump = &pumpWindow;
    backend.waitForInput = &waitForInput;
    backend.pageSelected = &pageSelected;
    backend.endOfPass = &endOfPassShown;
    backend.waitForTickChange = &waitForTickChange;
    backend.setMousePosition = &setMousePosition;
    backend.tone = &tone;
    backend.delay = &delay;
    backend.closeDisplay = &closeDisplay;

    input.isMousePresent = true;
    pcClock.isTickFixed = false;
    pcClock.tickStartNs = monotonicNs();
    if (pcClock.isSet) {
        pcClock.followsRealTime = true;
        pcClock.realStartNs = monotonicNs();
    }
    present();
    return true;
}

} // namespace platform
