// The window backend's own state and the operations its three parts share: the connection and
// the window (connection.cpp), the events and keys (events.cpp), and presenting through shared
// memory (present.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "host/pacing.h"
#include "host/presenter.h"
#include "host/scaler.h"
#include "host/x11/keyboard.h"
#include "pc/backend.h"

namespace platform::x11 {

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
    Keyboard keyboard;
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
extern Window win;

// present.cpp: the window drawn where the screen changed, and sent.
void present();
void presentIfChanged();
// Waits until the server has read the last shared put; lets go of the image.
void waitForPut();
void releaseImage();

// events.cpp: takes in one event (true when it was input for the program), and every event
// that has come, first sleeping up to waitNs on the connection for one.
bool handleEvent(xcb_generic_event_t* event);
bool takeEvents(int64_t waitNs);
void setMousePosition(int x, int y);
// The backend's waits: they present what changes meanwhile at the refresh rate.
void pumpWindow();
void waitForInput(WaitPoint point);
void pageSelected(bool identical);
void endOfPassShown();
void waitForTickChange(uint8_t lastTick);
void delay(int milliseconds);

// connection.cpp: a closed window or a lost connection ends the run.
void endIfClosed();

} // namespace platform::x11
