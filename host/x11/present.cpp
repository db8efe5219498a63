// Presenting in the window: the screen scaled into an image the server reads from shared
// memory (or takes over the connection), only where it changed since the last present.
#include <algorithm>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "host/presenter.h"
#include "host/render.h"
#include "host/scaler.h"
#include "host/x11/window.h"

namespace platform::x11 {

namespace {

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

} // namespace

void releaseImage() {
    Image& image = win.image;
    if (image.isShared) {
        xcb_shm_detach(win.connection, image.segment);
        shmdt(image.address);
    }
    image = Image{};
}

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

} // namespace platform::x11
