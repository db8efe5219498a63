// The window's connection and the window itself: the display's screen and pixel format,
// shared memory, the window's size, title, icon and hints, the backend's record, and the end
// of the run when the window is closed or the connection lost.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "host/options.h"
#include "host/pacing.h"
#include "host/program_info.h"
#include "host/scaler.h"
#include "host/window.h"
#include "host/x11/alsa_tone.h"
#include "host/x11/keyboard.h"
#include "host/x11/window.h"
#include "host/x11/window_icon.h"
#include "pc/backend.h"
#include "pc/clock.h"
#include "pc/exitchain.h"

namespace platform {

namespace x11 {

Window win;

namespace {

// One unit of window size: 640 x 480 for the screen shown 4:3, 640 x 350 with square pixels.
constexpr int WindowUnitWidth = 640;
constexpr int WindowUnitHeight = 480;

// Back to a closed window's state, built in place: the record holds the screen's pixels, too
// large to pass through the stack as a temporary.
void resetWindow() {
    std::destroy_at(&win);
    std::construct_at(&win);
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

} // namespace x11

bool openWindow(const HostOptions& options, std::string& error) {
    using namespace x11;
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
