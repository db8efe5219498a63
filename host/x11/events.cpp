// The window's events: keys through the keyboard's keymap, the mouse in screen pixels, exposes,
// resizes and the close button; and the waits of the backend, which take them in and present
// what changes meanwhile at the refresh rate.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <xcb/xcb.h>

#include "host/pacing.h"
#include "host/presenter.h"
#include "host/x11/keyboard.h"
#include "host/x11/window.h"
#include "pc/backend.h"
#include "pc/clock.h"
#include "pc/exitchain.h"

namespace platform::x11 {

namespace {

// The screen pixel under a window position.
void screenFromWindow(int windowX, int windowY, int& x, int& y) {
    if (win.area.width <= 0 || win.area.height <= 0) return;
    x = static_cast<int>(
        std::floor(static_cast<double>(windowX - win.area.x) * ScreenWidth / win.area.width));
    y = static_cast<int>(
        std::floor(static_cast<double>(windowY - win.area.y) * ScreenHeight / win.area.height));
}

void moveMouse(int windowX, int windowY) {
    int x = 0, y = 0;
    screenFromWindow(windowX, windowY, x, y);
    input.mouseX = std::clamp(x, input.mouseMinX, input.mouseMaxX);
    input.mouseY = std::clamp(y, input.mouseMinY, input.mouseMaxY);
}

// The driver's button bits of the server's buttons 1 (left), 2 (middle) and 3 (right); the
// side buttons count as the left one.
uint16_t buttonBit(uint8_t button) {
    switch (button) {
    case 1:
    case 8:
    case 9:
        return 1;
    case 3:
        return 2;
    case 2:
        return 4;
    default:
        return 0;
    }
}

bool isWheel(uint8_t button) {
    return button >= 4 && button <= 7;
}

// The keyboard buffer holds 15 keys, as the BIOS's does: a key held down in a slow loop
// does not pile up.
constexpr std::size_t KeyBufferSize = 15;

void queueKey(KeyStroke key) {
    if (input.keys.size() < KeyBufferSize) queueKeyStroke(key);
}

void pressKey(uint8_t keycode, uint16_t state) {
    const x11::KeyPress press = x11::keyPressOf(win.keyboard, keycode, state);
    if (press.isUserBreak) dos::requestUserBreak();
    if (press.stroke) queueKey(*press.stroke);
}

} // namespace

void setMousePosition(int x, int y) {
    const int windowX = win.area.x + (2 * x + 1) * win.area.width / (2 * ScreenWidth);
    const int windowY = win.area.y + (2 * y + 1) * win.area.height / (2 * ScreenHeight);
    xcb_warp_pointer(win.connection, XCB_NONE, win.window, 0, 0, 0, 0,
                     static_cast<int16_t>(windowX), static_cast<int16_t>(windowY));
    xcb_flush(win.connection);
}

// Takes in one event; returns true when it was input for the program. Errors the server
// reports come as events too: they are passed over, but a put that failed will not be
// completed.
bool handleEvent(xcb_generic_event_t* event) {
    const uint8_t type = event->response_type & 0x7F;
    if (win.canShare && type == win.shmCompletion) {
        win.image.isPutPending = false;
        return false;
    }
    if (x11::takeKeyboardEvent(win.keyboard, win.connection, event)) return false;
    switch (type) {
    case 0:
        if (reinterpret_cast<xcb_generic_error_t*>(event)->full_sequence ==
            win.image.lastPutSequence)
            win.image.isPutPending = false;
        return false;
    case XCB_KEY_PRESS: {
        const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        input.shiftFlags = x11::shiftFlagsAfter(win.keyboard, key->detail, key->state, true);
        pressKey(key->detail, key->state);
        return true;
    }
    case XCB_KEY_RELEASE: {
        const auto* key = reinterpret_cast<xcb_key_release_event_t*>(event);
        input.shiftFlags = x11::shiftFlagsAfter(win.keyboard, key->detail, key->state, false);
        return true;
    }
    case XCB_BUTTON_PRESS: {
        const auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
        if (isWheel(button->detail)) return false;
        moveMouse(button->event_x, button->event_y);
        input.mouseButtons |= buttonBit(button->detail);
        input.mouseButtonsPressed |= buttonBit(button->detail);
        return true;
    }
    case XCB_BUTTON_RELEASE: {
        const auto* button = reinterpret_cast<xcb_button_release_event_t*>(event);
        if (isWheel(button->detail)) return false;
        moveMouse(button->event_x, button->event_y);
        input.mouseButtons &= static_cast<uint16_t>(~buttonBit(button->detail));
        return true;
    }
    case XCB_MOTION_NOTIFY: {
        const auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
        moveMouse(motion->event_x, motion->event_y);
        return false;
    }
    case XCB_EXPOSE:
        if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) win.isPresentNeeded = true;
        return false;
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        if (configure->window == win.window &&
            (configure->width != win.width || configure->height != win.height)) {
            win.width = configure->width;
            win.height = configure->height;
            win.isPresentNeeded = true;
        }
        return false;
    }
    case XCB_DESTROY_NOTIFY:
        // Someone else destroyed the window: nothing can show any more.
        if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == win.window) {
            win.isWindowGone = true;
            win.isCloseRequested = true;
        }
        return false;
    case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == win.atoms.wmProtocols && message->format == 32 &&
            message->data.data32[0] == win.atoms.wmDeleteWindow) {
            win.isCloseRequested = true;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Takes in every event that has come; with waitNs, first sleeps on the connection until one
// comes or that time has passed. A signal (SIGINT) wakes the sleep early.
bool takeEvents(int64_t waitNs) {
    xcb_connection_t* c = win.connection;
    if (win.isConnectionLost) return false;
    xcb_flush(c);
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (event == nullptr && waitNs > 0 && xcb_connection_has_error(c) == 0) {
        pollfd connection{xcb_get_file_descriptor(c), POLLIN, 0};
        const timespec timeout{static_cast<time_t>(waitNs / 1'000'000'000),
                               static_cast<long>(waitNs % 1'000'000'000)};
        ppoll(&connection, 1, &timeout, nullptr);
        event = xcb_poll_for_event(c);
    }
    // The read that brought the first event brought what else had come: the rest is taken
    // from the queue, without a read that would only find the connection empty.
    bool isInput = false;
    while (event != nullptr) {
        isInput = handleEvent(event) || isInput;
        std::free(event);
        event = xcb_poll_for_queued_event(c);
    }
    if (xcb_connection_has_error(c) != 0) win.isConnectionLost = true;
    return isInput;
}

namespace {

// Sleeps waitNs (a signal, SIGINT, ends it early), then takes in every event that has come;
// a refresh that is due takes them itself.
void sleepThenTakeEvents(int64_t waitNs) {
    if (win.isConnectionLost) return;
    xcb_flush(win.connection);
    const timespec timeout{static_cast<time_t>(waitNs / 1'000'000'000),
                           static_cast<long>(waitNs % 1'000'000'000)};
    nanosleep(&timeout, nullptr);
    if (monotonicNs() < win.pacing.nextNs) takeEvents(0);
}

void refreshIfDue() {
    if (!takeDueRefresh(win.pacing, monotonicNs())) return;
    takeEvents(0);
    presentIfChanged();
}

// Sleeps on the connection until deadlineNs or, with stopOnInput, input; presents what
// changes meanwhile at the refresh rate.
void waitUntil(int64_t deadlineNs, bool stopOnInput) {
    for (;;) {
        const int64_t now = monotonicNs();
        if (now >= deadlineNs) return;
        int64_t untilNs = deadlineNs;
        if (hasScreenChanged(win.shown) || win.isPresentNeeded)
            untilNs = std::min(untilNs, std::max(win.pacing.nextNs, now));
        const int64_t sleepNs = std::min(untilNs - now, BreakCheckNs);
        // A wait that input does not end and that is over within a refresh sleeps without
        // watching the connection: what comes meanwhile (the put's completion, keys) is taken
        // when it ends. That saves a wake-up per refresh; input waits at most one refresh.
        bool isInput = false;
        if (!stopOnInput && untilNs - now <= win.pacing.periodNs)
            sleepThenTakeEvents(sleepNs);
        else
            isInput = takeEvents(sleepNs);
        refreshIfDue();
        endIfClosed();
        dos::checkUserBreak();
        if (stopOnInput && (isInput || isKeyWaiting())) return;
        // A lost connection wakes nothing any more: the wait sleeps its time out.
        if (win.isConnectionLost) {
            const int64_t restNs = std::min(deadlineNs - monotonicNs(), BreakCheckNs);
            if (restNs > 0) {
                const timespec rest{0, static_cast<long>(restNs)};
                nanosleep(&rest, nullptr);
            }
        }
    }
}

} // namespace

void pumpWindow() {
    refreshIfDue();
    endIfClosed();
}

void waitForInput(WaitPoint point) {
    if (point != WaitPoint::keyRead) return;
    while (!isKeyWaiting()) {
        // Nothing will arrive any more.
        if (win.isConnectionLost) dos::halt(dos::UserBreakCode);
        if (win.isCloseRequested) dos::halt(0);
        waitUntil(monotonicNs() + BreakCheckNs, true);
    }
}

void pageSelected(bool identical) {
    win.pacing.isLastSelectIdentical = identical;
    if (!win.isPaced) {
        refreshIfDue();
        return;
    }
    // The flip happens at the next refresh.
    waitUntil(win.pacing.nextNs, false);
    refreshIfDue();
}

void endOfPassShown() {
    const int64_t restNs = idleRestNs(win.pacing);
    if (restNs > 0) waitUntil(monotonicNs() + restNs, true);
}

void waitForTickChange(uint8_t lastTick) {
    while (static_cast<uint8_t>(currentTicks() & 0xFF) == lastTick) waitUntil(nextTickNs(), false);
}

void delay(int milliseconds) {
    waitUntil(monotonicNs() + milliseconds * 1'000'000LL, false);
}

} // namespace platform::x11
