// What a display backend provides, and the input state the backends fill and the console,
// BIOS and mouse calls read. Only the PC's and the host's own files include this.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

// A key as the keyboard buffer holds it: an ASCII code, or 0 and a scan code.
struct KeyStroke {
    uint8_t ascii = 0;
    uint8_t scan = 0;
};

struct InputState {
    std::deque<KeyStroke> keys;
    bool hasPendingScan = false; // readKey returned the 0 of an extended key
    uint8_t pendingScan = 0;
    uint8_t shiftFlags = 0;
    bool isMousePresent = false;
    int mouseX = 0, mouseY = 0;
    uint16_t mouseButtons = 0; // bit 0 left, bit 1 right, bit 2 middle
    // Buttons pressed since the last position read: a click between two reads still counts.
    uint16_t mouseButtonsPressed = 0;
    int mouseMinX = 0, mouseMaxX = 639, mouseMinY = 0, mouseMaxY = 349;
};
extern InputState input;

bool isKeyWaiting();
void queueKeyStroke(KeyStroke key);

// The points where a program waits for input; a script moves on at each of them.
enum class WaitPoint { keyRead, pointerPoll, endOfPass };

// One backend: a record of operations, chosen once by start. Empty hooks are skipped.
struct Backend {
    const char* name = "none";
    // Called from the platform calls the programs make all the time: shows the frame at most
    // once per refresh and takes in host events.
    void (*pump)() = nullptr;
    // The program waits for input at this point: block until some arrives (headless: run the
    // script), or end the run as a closed window does.
    void (*waitForInput)(WaitPoint point) = nullptr;
    // A display page has been selected; identical is true when it shows the same picture as
    // the page that was on view. The window waits for the refresh here, and at the end of a
    // pass that showed the same picture again, for input or the clock's next second.
    void (*pageSelected)(bool identical) = nullptr;
    // Sleeps until the tick count differs from lastTick.
    void (*waitForTickChange)(uint8_t lastTick) = nullptr;
    void (*setMousePosition)(int x, int y) = nullptr;
    void (*tone)(int frequencyHz) = nullptr; // 0 stops it
    void (*delay)(int milliseconds) = nullptr;
    void (*endOfPass)() = nullptr;
    void (*closeDisplay)() = nullptr;
};
extern Backend backend;

// Calls the backend's pump and checks the user break.
void pump();

} // namespace platform
