// The web page's backend: the screen on view drawn through the palette to the page's canvas,
// keys and the pointer from the page's events, the speaker as a tone of the page's audio.
// Every wait gives control back to the browser (emscripten_sleep and awaited promises under
// ASYNCIFY): the tab stays responsive, and a clock at rest sleeps until its next second or
// the user's next input. The page script (web/page.js) provides the Module.quivenal* calls.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "host/options.h"
#include "host/pacing.h"
#include "host/render.h"
#include "host/window.h"
#include "pc/adapter.h"
#include "pc/backend.h"
#include "pc/clock.h"
#include "pc/codepage.h"
#include "pc/exitchain.h"

// The page's JavaScript is kept as written: spacing inside these macros is its text.
// clang-format off
// The page draws the 640 x 350 frame (0xRRGGBB pixels) and scales it to its canvas.
EM_JS(void, pageShowFrame, (const uint32_t* pixels, int width, int height),
      { Module.quivenalShowFrame(pixels, width, height); });
EM_JS(void, pageTone, (int frequencyHz), { Module.quivenalTone(frequencyHz); });
EM_JS(void, pagePassEnded, (), { Module.quivenalPassEnded(); });
// Resolves after milliseconds, or at once when input arrives with wakeOnInput.
EM_ASYNC_JS(void, pageRest, (int milliseconds, int wakeOnInput),
            { await Module.quivenalRest(milliseconds, wakeOnInput !== 0); });
// clang-format on

namespace platform {

namespace {

// The keyboard buffer holds 15 keys, as the BIOS's does.
constexpr std::size_t KeyBufferSize = 15;

struct Page {
    ScreenPixels pixels{};
    RefreshPacing pacing;
    uint32_t shownFrameSerial = 0;
    uint32_t shownTextSerial = 0;
    std::array<std::array<uint8_t, adapter::PageBytes>, adapter::PlaneCount> shownPlanes{};
    std::array<uint8_t, adapter::PaletteRegisterCount> shownPalette{};
    bool wasGraphics = false;
    bool hasShown = false;
    bool hasInput = false; // input arrived since the last wait began
};
Page page;

bool hasScreenChanged() {
    const adapter::Card& card = adapter::card;
    const bool isGraphics = adapter::isGraphicsMode();
    if (!page.hasShown || isGraphics != page.wasGraphics) return true;
    if (card.frameSerial == page.shownFrameSerial &&
        (isGraphics || textScreen.serial == page.shownTextSerial))
        return false;
    if (!isGraphics) return true;
    bool isChanged = card.paletteRegisters != page.shownPalette;
    for (int plane = 0; plane < adapter::PlaneCount && !isChanged; ++plane)
        isChanged = std::memcmp(card.planes[plane].data() + card.shownPageOffset,
                                page.shownPlanes[plane].data(), adapter::PageBytes) != 0;
    if (!isChanged) page.shownFrameSerial = card.frameSerial; // only the hidden page changed
    return isChanged;
}

void drawTextCursor() {
    const int x0 = textScreen.column * 8;
    const int y0 = textScreen.row * CellHeight;
    const console::Cell cell =
        textScreen.cells[textScreen.row * console::Columns + textScreen.column];
    const uint32_t colour = paletteColour(adapter::card.paletteRegisters[cell.attribute & 0x0F]);
    for (int y = y0 + CellHeight - 3; y < y0 + CellHeight - 1; ++y)
        for (int x = x0; x < x0 + 8; ++x) page.pixels[y * ScreenWidth + x] = colour;
}

void present() {
    const adapter::Card& card = adapter::card;
    page.hasShown = true;
    page.wasGraphics = adapter::isGraphicsMode();
    page.shownFrameSerial = card.frameSerial;
    page.shownTextSerial = textScreen.serial;
    if (page.wasGraphics) {
        page.shownPalette = card.paletteRegisters;
        for (int plane = 0; plane < adapter::PlaneCount; ++plane)
            std::memcpy(page.shownPlanes[plane].data(),
                        card.planes[plane].data() + card.shownPageOffset, adapter::PageBytes);
    }
    renderScreen(page.pixels);
    if (!page.wasGraphics) drawTextCursor();
    pageShowFrame(page.pixels.data(), ScreenWidth, ScreenHeight);
}

void refreshIfDue() {
    if (takeDueRefresh(page.pacing, monotonicNs()) && hasScreenChanged()) present();
}

// Gives the browser control until deadlineNs or, with stopOnInput, input; shows what changes
// meanwhile at the refresh rate.
void waitUntil(int64_t deadlineNs, bool stopOnInput) {
    page.hasInput = false;
    for (;;) {
        const int64_t now = monotonicNs();
        if (now >= deadlineNs) return;
        int64_t untilNs = deadlineNs;
        if (hasScreenChanged()) untilNs = std::min(untilNs, std::max(page.pacing.nextNs, now));
        const int milliseconds = static_cast<int>((untilNs - now + 999'999) / 1'000'000);
        pageRest(milliseconds, stopOnInput ? 1 : 0);
        refreshIfDue();
        dos::checkUserBreak();
        if (stopOnInput && (page.hasInput || isKeyWaiting())) return;
    }
}

void pumpPage() {
    refreshIfDue();
}

void waitForInput(WaitPoint point) {
    if (point != WaitPoint::keyRead) return;
    while (!isKeyWaiting()) waitUntil(monotonicNs() + 1'000'000'000LL, true);
}

void pageSelected(bool identical) {
    page.pacing.isLastSelectIdentical = identical;
    // The flip happens at the next refresh.
    waitUntil(page.pacing.nextNs, false);
    refreshIfDue();
}

void endOfPassShown() {
    pagePassEnded();
    const int64_t restNs = idleRestNs(page.pacing);
    if (restNs > 0) waitUntil(monotonicNs() + restNs, true);
}

void waitForTickChange(uint8_t lastTick) {
    while (static_cast<uint8_t>(currentTicks() & 0xFF) == lastTick) waitUntil(nextTickNs(), false);
}

void delay(int milliseconds) {
    waitUntil(monotonicNs() + milliseconds * 1'000'000LL, false);
}

// The page cannot move the user's pointer: the position the program sets holds until the
// pointer next moves over the canvas.
void setMousePosition(int, int) {}

void tone(int frequencyHz) {
    pageTone(frequencyHz);
}

void queueKey(KeyStroke key) {
    if (input.keys.size() < KeyBufferSize) queueKeyStroke(key);
    page.hasInput = true;
}

// The code page 437 character of a Unicode code point, or 0 when it has none.
uint8_t cp437Of(char32_t code) {
    if (code >= ' ' && code < 0x7F) return static_cast<uint8_t>(code);
    for (int c = 128; c < 255; ++c)
        if (cp437CodePoint(static_cast<uint8_t>(c)) == code) return static_cast<uint8_t>(c);
    return 0;
}

void setShiftFlags(bool isCtrl, bool isAlt) {
    input.shiftFlags =
        static_cast<uint8_t>((isCtrl ? bios::CtrlFlag : 0) | (isAlt ? bios::AltFlag : 0));
}

struct NamedKey {
    std::string_view name; // the page's name of the key
    KeyStroke plain;
    KeyStroke withCtrl;
};
const NamedKey namedKeys[] = {
    {"Escape", {27, 1}, {27, 1}},      {"Enter", {13, 28}, {10, 28}},
    {"Backspace", {8, 14}, {127, 14}}, {"Tab", {9, 15}, {0, 148}},
    {"ArrowUp", {0, 72}, {0, 141}},    {"ArrowDown", {0, 80}, {0, 145}},
    {"ArrowLeft", {0, 75}, {0, 115}},  {"ArrowRight", {0, 77}, {0, 116}},
    {"Home", {0, 71}, {0, 119}},       {"End", {0, 79}, {0, 117}},
    {"PageUp", {0, 73}, {0, 132}},     {"PageDown", {0, 81}, {0, 118}},
    {"Insert", {0, 82}, {0, 146}},     {"Delete", {0, 83}, {0, 147}},
};

} // namespace

bool openWindow(const HostOptions& options, std::string&) {
    page = Page{};
    page.pacing.periodNs = 1'000'000'000LL / (options.fps > 0 ? options.fps : 60);

    backend = Backend{};
    backend.name = "page";
    backend.pump = &pumpPage;
    backend.waitForInput = &waitForInput;
    backend.pageSelected = &pageSelected;
    backend.endOfPass = &endOfPassShown;
    backend.waitForTickChange = &waitForTickChange;
    backend.setMousePosition = &setMousePosition;
    backend.tone = &tone;
    backend.delay = &delay;

    input.isMousePresent = true;
    pcClock.isTickFixed = false;
    pcClock.tickStartNs = monotonicNs();
    // A clock set from the page's address stays at that moment (moved only by its step), as
    // in a headless run, so the page can show a fixed moment.
    present();
    return true;
}

} // namespace platform

using platform::input;

// The page's events, called by web/page.js while the program rests.
extern "C" {

// A key pressed: its name as the page gives it ("a", "F1", "ArrowUp", "Escape", ...).
EMSCRIPTEN_KEEPALIVE void webKeyDown(const char* name, int isCtrl, int isAlt) {
    using namespace platform;
    setShiftFlags(isCtrl != 0, isAlt != 0);
    page.hasInput = true;
    const std::string_view key(name);
    for (const NamedKey& named : namedKeys)
        if (named.name == key) {
            queueKey(isCtrl ? named.withCtrl : named.plain);
            return;
        }
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        const int number = key.size() == 2 ? key[1] - '0' : (key == "F10" ? 10 : 0);
        if (number >= 1) queueKey({0, static_cast<uint8_t>((isCtrl ? 93 : 58) + number)});
        return;
    }
    // One character, in UTF-8.
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    char32_t code = bytes[0];
    std::size_t length = 1;
    if (code >= 0xF0)
        code &= 0x07, length = 4;
    else if (code >= 0xE0)
        code &= 0x0F, length = 3;
    else if (code >= 0xC0)
        code &= 0x1F, length = 2;
    if (key.size() != length) return; // a key with a name we do not use (Shift, CapsLock, ...)
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3F);
    if (isCtrl && (code == 'c' || code == 'C')) {
        dos::requestUserBreak();
        return;
    }
    // Ctrl with a letter gives its control code, as the keyboard BIOS does.
    if (isCtrl && ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'))) {
        queueKey({static_cast<uint8_t>((code | 0x20) - 'a' + 1), 0});
        return;
    }
    if (const uint8_t character = cp437Of(code)) queueKey({character, 0});
}

EMSCRIPTEN_KEEPALIVE void webKeyUp(int isCtrl, int isAlt) {
    platform::setShiftFlags(isCtrl != 0, isAlt != 0);
    platform::page.hasInput = true;
}

// The pointer over the canvas, in screen pixels, with the buttons held (bit 0 left, bit 1
// right, bit 2 middle) and those newly pressed.
EMSCRIPTEN_KEEPALIVE void webPointer(int x, int y, int buttons, int pressed) {
    input.mouseX = std::clamp(x, input.mouseMinX, input.mouseMaxX);
    input.mouseY = std::clamp(y, input.mouseMinY, input.mouseMaxY);
    input.mouseButtons = static_cast<uint16_t>(buttons & 7);
    input.mouseButtonsPressed |= static_cast<uint16_t>(pressed & 7);
    if (pressed != 0 || buttons == 0) platform::page.hasInput = true;
}

} // extern "C"
