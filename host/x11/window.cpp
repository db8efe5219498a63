// The window backend on the X server's own protocol (xcb): the screen on view in a 4:3 or a
// square-pixel window, presented from inside the platform calls at most once per display
// refresh through shared memory; keys, mouse and window events turned into the codes the
// programs expect; the speaker on the sound device.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "host/options.h"
#include "host/pacing.h"
#include "host/presenter.h"
#include "host/program_info.h"
#include "host/render.h"
#include "host/scaler.h"
#include "host/window.h"
#include "host/x11/alsa_tone.h"
#include "host/x11/keyboard.h"
#include "host/x11/window_icon.h"
#include "pc/adapter.h"
#include "pc/backend.h"
#include "pc/clock.h"
#include "pc/exitchain.h"

namespace platform {

namespace {

// One unit of window size: 640 x 480 for the screen shown 4:3, 640 x 350 with square pixels.
constexpr int WindowUnitWidth = 640;
constexpr int WindowUnitHeight = 480;
// A blocking wait wakes this often to see a user break from SIGINT.
constexpr int64_t BreakCheckNs = 250'000'000;

// The picture as the server takes it: in a shared memory segment when the server can
// attach one, else in our own memory, sent over the connection.
struct Image {
    uint32_t* pixels = nullptr;
    std::size_t capacity = 0; // pixels
    bool isShared = false;
    xcb_shm_seg_t segment = 0;
    void* address = nullptr;
    std::vector<uint32_t> plain;
    bool isPutPending = false;    // the server may still be reading the segment
    uint32_t lastPutSequence = 0; // the put whose completion (or error) ends that
};

struct Atoms {
    xcb_atom_t wmProtocols = 0, wmDeleteWindow = 0, netWmName = 0, utf8String = 0;
    xcb_atom_t netWmState = 0, netWmStateFullscreen = 0, netWorkarea = 0, netWmPid = 0;
    xcb_atom_t netSupportingWmCheck = 0, netWmIcon = 0;
};

struct Window {
    xcb_connection_t* connection = nullptr;
    const xcb_screen_t* screen = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    Atoms atoms;
    x11::Keyboard keyboard;
    bool canShare = false;     // the server has MIT-SHM
    uint8_t shmCompletion = 0; // the event that says a shared put is done
    bool isByteSwapped = false;
    int width = 0, height = 0; // the window's inside
    Aspect aspect = Aspect::crt;
    PictureArea area; // where the screen shows in the window: in its aspect, centred
    Image image;
    ShownScreen shown;
    // The picture before its bytes are swapped for a server of the other byte order.
    std::vector<uint32_t> unswapped;
    RefreshPacing pacing;
    bool isPaced = true;         // page selects wait for the refresh
    bool isPresentNeeded = true; // something was exposed or resized
    bool isCloseRequested = false;
    bool isConnectionLost = false;
    bool isWindowGone = false; // destroyed by another client
};
Window win;

// Back to a closed window's state, built in place: the record holds the screen's pixels, too
// large to pass through the stack as a temporary.
void resetWindow() {
    std::destroy_at(&win);
    std::construct_at(&win);
}

// --- the image --------------------------------------------------------------------------

void releaseImage() {
    Image& image = win.image;
    if (image.isShared) {
        xcb_shm_detach(win.connection, image.segment);
        shmdt(image.address);
    }
    image = Image{};
}

// A shared segment the server has attached, or false. It is marked for removal at once,
// so it goes when both sides let go, however the run ends.
bool shareImage(std::size_t pixels) {
    const int id = shmget(IPC_PRIVATE, pixels * sizeof(uint32_t), IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    const xcb_shm_seg_t segment = xcb_generate_id(win.connection);
    xcb_generic_error_t* error = nullptr;
    if (address != reinterpret_cast<void*>(-1))
        error = xcb_request_check(win.connection,
                                  xcb_shm_attach_checked(win.connection, segment, id, 0));
    shmctl(id, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) return false;
    if (error != nullptr) {
        std::free(error);
        shmdt(address);
        return false;
    }
    Image& image = win.image;
    image.isShared = true;
    image.segment = segment;
    image.address = address;
    image.pixels = static_cast<uint32_t*>(address);
    image.capacity = pixels;
    return true;
}

// Room for the window's pixels; a server that cannot attach shared memory (another machine)
// gets them over the connection from then on.
void ensureImage(std::size_t pixels) {
    if (win.image.capacity >= pixels) return;
    releaseImage();
    if (win.canShare && shareImage(pixels)) return;
    win.canShare = false;
    win.image.plain.resize(pixels);
    win.image.pixels = win.image.plain.data();
    win.image.capacity = pixels;
}

bool handleEvent(xcb_generic_event_t* event);

// The server reads a shared segment after the request: wait until it says it has.
void waitForPut() {
    while (win.image.isPutPending && !win.isConnectionLost) {
        xcb_generic_event_t* event = xcb_wait_for_event(win.connection);
        if (event == nullptr) {
            win.isConnectionLost = true;
            break;
        }
        handleEvent(event);
        std::free(event);
    }
    win.image.isPutPending = false;
}

// Sends the window's rectangles; only the last shared put asks to be told when it is read,
// as the server takes the requests in order.
void putImage(const std::vector<PixelRect>& rects) {
    const uint8_t depth = win.screen->root_depth;
    const int width = win.width;
    if (win.image.isShared) {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const PixelRect& r = rects[i];
            const auto x = static_cast<uint16_t>(r.x), y = static_cast<uint16_t>(r.y);
            const xcb_void_cookie_t put = xcb_shm_put_image(
                win.connection, win.window, win.gc, static_cast<uint16_t>(width),
                static_cast<uint16_t>(win.height), x, y, static_cast<uint16_t>(r.width),
                static_cast<uint16_t>(r.height), static_cast<int16_t>(x), static_cast<int16_t>(y),
                depth, XCB_IMAGE_FORMAT_Z_PIXMAP, i + 1 == rects.size(), win.image.segment, 0);
            win.image.lastPutSequence = put.sequence;
        }
        win.image.isPutPending = true;
    } else {
        // The rows the rectangles cover, in bands of whole rows that each fit in one request.
        int top = win.height, bottom = 0;
        for (const PixelRect& r : rects) {
            top = std::min(top, r.y);
            bottom = std::max(bottom, r.y + r.height);
        }
        const std::size_t maxBytes = xcb_get_maximum_request_length(win.connection) * 4u - 64;
        const int bandRows = std::max<int>(1, static_cast<int>(maxBytes / (width * 4u)));
        for (int y = top; y < bottom; y += bandRows) {
            const int rows = std::min(bandRows, bottom - y);
            xcb_put_image(win.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, win.window, win.gc, width,
                          rows, 0, static_cast<int16_t>(y), 0, depth,
                          static_cast<uint32_t>(width) * rows * 4,
                          reinterpret_cast<const uint8_t*>(win.image.pixels) +
                              static_cast<std::size_t>(y) * width * 4);
        }
    }
    xcb_flush(win.connection);
}

// --- what is on view --------------------------------------------------------------------

// The window drawn where the screen changed since the last present (whole after an expose
// or a resize) and those rectangles sent: the largest area of the screen's shape, centred on
// black.
void present() {
    bool isWhole = win.isPresentNeeded;
    win.isPresentNeeded = false;
    if (win.isConnectionLost || win.isWindowGone || win.width <= 0 || win.height <= 0) return;
    win.area = pictureArea(win.width, win.height, FitMode::letterbox, win.aspect);
    waitForPut();
    const std::size_t pixelCount = static_cast<std::size_t>(win.width) * win.height;
    const uint32_t* oldImage = win.image.pixels;
    ensureImage(pixelCount);
    isWhole = isWhole || win.image.pixels != oldImage; // a new image holds nothing yet
    WindowPixels pixels{win.image.pixels, win.width, win.height, win.width * 4};
    if (win.isByteSwapped) {
        win.unswapped.resize(pixelCount);
        pixels.pixels = win.unswapped.data();
    }
    const std::vector<PixelRect>& changed = presentScreen(win.shown, pixels, isWhole);
    if (changed.empty()) return;
    if (win.isByteSwapped)
        for (const PixelRect& r : changed)
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * win.width + x;
                    win.image.pixels[i] = __builtin_bswap32(win.unswapped[i]);
                }
    putImage(changed);
}

void presentIfChanged() {
    if (win.isPresentNeeded || hasScreenChanged(win.shown)) present();
}

// --- input ------------------------------------------------------------------------------

// The screen pixel under a window position.
void screenFromWindow(int windowX, int windowY, int& x, int& y) {
    if (win.area.width <= 0 || win.area.height <= 0) return;
    x = static_cast<int>(
        std::floor(static_cast<double>(windowX - win.area.x) * ScreenWidth / win.area.width));
    y = static_cast<int>(
        std::floor(static_cast<double>(windowY - win.area.y) * ScreenHeight / win.area.height));
}

void setMousePosition(int x, int y) {
    const int windowX = win.area.x + (2 * x + 1) * win.area.width / (2 * ScreenWidth);
    const int windowY = win.area.y + (2 * y + 1) * win.area.height / (2 * ScreenHeight);
    xcb_warp_pointer(win.connection, XCB_NONE, win.window, 0, 0, 0, 0,
                     static_cast<int16_t>(windowX), static_cast<int16_t>(windowY));
    xcb_flush(win.connection);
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

// --- events -----------------------------------------------------------------------------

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

// Closing the window ends the run normally, once; the exit chain may still draw. A lost
// connection ends it as a break does, with one line to say why.
void endIfClosed() {
    static bool isEnding = false;
    if (isEnding) return;
    if (win.isConnectionLost) {
        isEnding = true;
        std::fprintf(stderr, "%s: the connection to the display was lost\n",
                     programCommandName().c_str());
        dos::halt(dos::UserBreakCode);
    }
    if (win.isCloseRequested) {
        isEnding = true;
        dos::halt(0);
    }
}

// --- pacing -----------------------------------------------------------------------------

void refreshIfDue() {
    if (!takeDueRefresh(win.pacing, monotonicNs())) return;
    takeEvents(0);
    presentIfChanged();
}

void pumpWindow() {
    refreshIfDue();
    endIfClosed();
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

void closeDisplay() {
    alsa::closeTone();
    if (win.connection != nullptr) {
        if (!win.isConnectionLost) waitForPut();
        releaseImage();
        xcb_disconnect(win.connection);
    }
    resetWindow();
}

// --- opening ----------------------------------------------------------------------------

struct Bounds {
    int x = 0, y = 0, width = 0, height = 0;
};

void internAtoms() {
    xcb_connection_t* c = win.connection;
    const std::pair<xcb_atom_t*, const char*> names[] = {
        {&win.atoms.wmProtocols, "WM_PROTOCOLS"},
        {&win.atoms.wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&win.atoms.netWmName, "_NET_WM_NAME"},
        {&win.atoms.utf8String, "UTF8_STRING"},
        {&win.atoms.netWmState, "_NET_WM_STATE"},
        {&win.atoms.netWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
        {&win.atoms.netWorkarea, "_NET_WORKAREA"},
        {&win.atoms.netWmPid, "_NET_WM_PID"},
        {&win.atoms.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
        {&win.atoms.netWmIcon, "_NET_WM_ICON"},
    };
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto& [atom, name] : names)
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        *names[i].first = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
}

// The part of the screen that windows may use: the desktop's work area, or the whole screen.
Bounds usableBounds() {
    const Bounds screen{0, 0, win.screen->width_in_pixels, win.screen->height_in_pixels};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(win.connection,
                               xcb_get_property(win.connection, 0, win.screen->root,
                                                win.atoms.netWorkarea, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr);
    Bounds usable = screen;
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
        const auto* area = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int left = std::max(0, static_cast<int>(area[0]));
        const int top = std::max(0, static_cast<int>(area[1]));
        const int right = std::min(screen.width, static_cast<int>(area[0] + area[2]));
        const int bottom = std::min(screen.height, static_cast<int>(area[1] + area[3]));
        if (right > left && bottom > top) usable = {left, top, right - left, bottom - top};
    }
    std::free(reply);
    return usable;
}

// Whether a window manager that knows the desktop's hints (full screen among them) runs.
bool hasWindowManager() {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        win.connection,
        xcb_get_property(win.connection, 0, win.screen->root, win.atoms.netSupportingWmCheck,
                         XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool isThere = reply != nullptr && reply->format == 32 && reply->value_len == 1;
    std::free(reply);
    return isThere;
}

// The window's inside: --size, or --scale times the unit of its aspect, or that shape at about
// 80% of the usable screen's height; a size asked for that is larger than the usable screen is
// reduced to fit it, and one line says so.
void chooseWindowSize(const HostOptions& options, const Bounds& usable, int& width, int& height) {
    const int unitHeight = options.size.aspect == Aspect::square ? ScreenHeight : WindowUnitHeight;
    if (!options.size.isScreen()) {
        width = options.size.width;
        height = options.size.height;
    } else if (options.scale > 0) {
        width = WindowUnitWidth * options.scale;
        height = unitHeight * options.scale;
    } else {
        height = usable.height * 4 / 5;
        width = (height * WindowUnitWidth + unitHeight - 1) / unitHeight;
        if (width > usable.width) {
            width = usable.width * 4 / 5;
            height = width * unitHeight / WindowUnitWidth;
        }
        return;
    }
    if (width <= usable.width && height <= usable.height) return;
    const std::string asked =
        options.size.isScreen() ? "--scale=" + std::to_string(options.scale)
                                : "--size=" + std::to_string(width) + "x" + std::to_string(height);
    if (!options.size.isScreen()) {
        width = std::min(width, usable.width);
        height = std::min(height, usable.height);
    } else {
        const PictureArea fit =
            pictureArea(usable.width, usable.height, FitMode::letterbox, options.size.aspect);
        width = fit.width;
        height = fit.height;
    }
    std::fprintf(stderr, "%s: %s is larger than the screen's %d x %d; the window is %d x %d\n",
                 programCommandName().c_str(), asked.c_str(), usable.width, usable.height, width,
                 height);
}

// Our pixels are 0xRRGGBB words: the screen's visual must be true colour with 8 bits a
// channel in 32-bit pixels.
bool hasOurPixelFormat(std::string& error) {
    const xcb_setup_t* setup = xcb_get_setup(win.connection);
    bool isWord = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == win.screen->root_depth)
            isWord = formats.data->bits_per_pixel == 32;
    bool isTrueColour = false;
    for (auto depths = xcb_screen_allowed_depths_iterator(win.screen); depths.rem;
         xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == win.screen->root_visual)
                isTrueColour = visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                               visuals.data->red_mask == 0xFF0000 &&
                               visuals.data->green_mask == 0x00FF00 &&
                               visuals.data->blue_mask == 0x0000FF;
    if (isWord && isTrueColour) {
        const bool isServerLsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        win.isByteSwapped = isServerLsbFirst != (std::endian::native == std::endian::little);
        return true;
    }
    error = "the display's screen is not in 24-bit colour";
    return false;
}

// A pointer with no visible pixel: the programs draw their own.
xcb_cursor_t invisibleCursor() {
    xcb_connection_t* c = win.connection;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, win.screen->root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t clear = 0;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &clear);
    const xcb_rectangle_t pixel{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &pixel);
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    return cursor;
}

void setProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count,
                 const void* data) {
    xcb_change_property(win.connection, XCB_PROP_MODE_REPLACE, win.window, property, type, format,
                        count, data);
}

// The title, the class, the icon, the close button's message, the position asked for and, for full
// screen, the state the window manager is to give it.
void describeWindow(int x, int y, int width, int height, bool isFullscreen) {
    const std::string title = programTitle();
    setProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()),
                title.data());
    setProperty(win.atoms.netWmName, win.atoms.utf8String, 8, static_cast<uint32_t>(title.size()),
                title.data());
    const std::string name = programCommandName();
    const std::string windowClass = name + '\0' + name + '\0';
    setProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(windowClass.size()),
                windowClass.data());
    setProperty(win.atoms.wmProtocols, XCB_ATOM_ATOM, 32, 1, &win.atoms.wmDeleteWindow);
    const auto pid = static_cast<uint32_t>(getpid());
    setProperty(win.atoms.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
    setProperty(win.atoms.netWmIcon, XCB_ATOM_CARDINAL, 32, static_cast<uint32_t>(windowIconWords),
                windowIcon);
    // WM_HINTS: it takes keyboard input, and opens in the normal state.
    const uint32_t hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
    setProperty(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // WM_NORMAL_HINTS: the position is the user's, the size the program's.
    uint32_t sizeHints[18] = {};
    sizeHints[0] = 1 | 8; // USPosition, PSize
    sizeHints[1] = static_cast<uint32_t>(x);
    sizeHints[2] = static_cast<uint32_t>(y);
    sizeHints[3] = static_cast<uint32_t>(width);
    sizeHints[4] = static_cast<uint32_t>(height);
    setProperty(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
    if (isFullscreen)
        setProperty(win.atoms.netWmState, XCB_ATOM_ATOM, 32, 1, &win.atoms.netWmStateFullscreen);
}

bool connect(std::string& error) {
    int screenNumber = 0;
    win.connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(win.connection) != 0) {
        error = std::string("cannot connect to the display DISPLAY=") + std::getenv("DISPLAY");
        return false;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(win.connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        error = "the display has no such screen";
        return false;
    }
    win.screen = screens.data;
    return hasOurPixelFormat(error);
}

void findSharedMemory() {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(win.connection, &xcb_shm_id);
    win.canShare = shm != nullptr && shm->present;
    if (win.canShare) win.shmCompletion = shm->first_event + XCB_SHM_COMPLETION;
}

void createWindow(const HostOptions& options) {
    xcb_connection_t* c = win.connection;
    const Bounds display{0, 0, win.screen->width_in_pixels, win.screen->height_in_pixels};
    // The window's normal place and size, which it has whenever it is not full screen.
    Bounds normal;
    chooseWindowSize(options, usableBounds(), normal.width, normal.height);
    normal.x = display.x + (display.width - normal.width) / 2;
    normal.y = display.y + (display.height - normal.height) / 2;
    // Full screen is the window manager's to give and to take back; without one, the window
    // covers the display itself.
    const bool isCovering = options.isFullscreen && !hasWindowManager();
    const Bounds created = isCovering ? display : normal;
    const int x = created.x, y = created.y, width = created.width, height = created.height;
    win.width = width;
    win.height = height;
    win.window = xcb_generate_id(c);
    const uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE, // every present draws the whole window, black around the picture
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
            XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
            XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
        invisibleCursor(),
    };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win.window, win.screen->root,
                      static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, win.screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    describeWindow(normal.x, normal.y, normal.width, normal.height, options.isFullscreen);
    win.gc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, win.gc, win.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    xcb_map_window(c, win.window);
    xcb_flush(c);
}

} // namespace

bool openWindow(const HostOptions& options, std::string& error) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        error = wayland != nullptr && *wayland != 0
                    ? "DISPLAY is not set, and WAYLAND_DISPLAY alone will not do: the window "
                      "needs the desktop's X server (Xwayland)"
                    : "DISPLAY is not set";
        return false;
    }
    resetWindow();
    if (!connect(error)) {
        xcb_disconnect(win.connection);
        resetWindow();
        return false;
    }
    if (!x11::openKeyboard(win.keyboard, win.connection)) {
        error = "the display's keyboard cannot be read through its XKB extension";
        xcb_disconnect(win.connection);
        resetWindow();
        return false;
    }
    internAtoms();
    findSharedMemory();
    win.aspect = options.size.aspect;
    win.shown.aspect = options.size.aspect;
    createWindow(options);
    win.isPaced = options.fps > 0;
    win.pacing.periodNs = 1'000'000'000LL / (options.fps > 0 ? options.fps : 60);

    backend = Backend{};
    backend.name = "window";
    backend.pump = &pumpWindow;
    backend.waitForInput = &waitForInput;
    backend.pageSelected = &pageSelected;
    backend.endOfPass = &endOfPassShown;
    backend.waitForTickChange = &waitForTickChange;
    backend.setMousePosition = &setMousePosition;
    backend.tone = &alsa::tone;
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
