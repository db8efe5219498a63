// The window's keyboard: the X server's keymap and the locale's compose table read through
// xkbcommon, and what the keyboard buffer gets for each key event.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "pc/backend.h"

namespace platform::x11 {

// Lets go of what xkbcommon made, each through its own unref.
struct XkbUnref {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
    void operator()(xkb_compose_state* compose) const { xkb_compose_state_unref(compose); }
};
template <typename T> using XkbPointer = std::unique_ptr<T, XkbUnref>;

struct Keyboard {
    XkbPointer<xkb_context> context;
    XkbPointer<xkb_keymap> keymap;
    // The modifiers and group of the key event at hand, taken from the event itself.
    XkbPointer<xkb_state> state;
    // A dead key waiting for its letter; none without a compose table.
    XkbPointer<xkb_compose_state> compose;
    int32_t deviceId = -1;     // the server's core keyboard
    uint8_t firstXkbEvent = 0; // the code of the keyboard extension's events
};

// The server's core keyboard, to be followed through its changes, with the compose table of
// the user's locale. False when the server has no keyboard extension or its keymap cannot be
// read.
bool openKeyboard(Keyboard& keyboard, xcb_connection_t* connection);

// True for an event of the keyboard extension: the keymap changed (setxkbmap, a key
// remapped), and the new one is loaded.
bool takeKeyboardEvent(Keyboard& keyboard, xcb_connection_t* connection,
                       const xcb_generic_event_t* event);

// Uses keymap from now on, with the modifiers of no key event yet.
void useKeymap(Keyboard& keyboard, XkbPointer<xkb_keymap> keymap);

// The compose table of a locale ("de_DE.UTF-8"), or C.UTF-8's when that locale has none.
void useComposeTable(Keyboard& keyboard, const char* locale);

// What pressing a key gives the program: a key in the buffer, the user break, or nothing.
struct KeyPress {
    bool isUserBreak = false;
    std::optional<KeyStroke> stroke;
};
// keycode and state are the key event's: its modifier bits and, in bits 13-14, its group.
KeyPress keyPressOf(Keyboard& keyboard, uint8_t keycode, uint16_t state);

// The shift flags (Ctrl, Alt) once a key event has happened: the event's state is the one
// before it, so a modifier key pressed or released counts too.
uint8_t shiftFlagsAfter(Keyboard& keyboard, uint8_t keycode, uint16_t state, bool isPress);

// The code page 437 character of a Unicode code point, or 0 when it has none.
uint8_t cp437Of(char32_t code);

} // namespace platform::x11
