// Keys from an X server: the keysym a key event stands for under the core protocol's rules,
// and what the keyboard buffer gets for it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/backend.h"

namespace platform::x11 {

// The modifier bits of a key event's state that mean the same on every server.
constexpr uint16_t ShiftMask = 0x01;
constexpr uint16_t LockMask = 0x02;
constexpr uint16_t ControlMask = 0x04;

// The server's keyboard mapping: keysymsPerKeycode keysyms for each keycode from firstKeycode,
// and the modifier bits its Num Lock, Alt and Mode switch keys set.
struct KeyboardMap {
    uint8_t firstKeycode = 8;
    int keysymsPerKeycode = 0;
    std::vector<uint32_t> keysyms;
    uint16_t numLockMask = 0;
    uint16_t altMask = 0x08; // Mod1, unless the mapping puts Alt elsewhere
    uint16_t modeSwitchMask = 0;
};

// Sets the modifier bits of Num Lock, Alt and Mode switch from the server's modifier
// mapping: keycodesPerModifier keycodes for each of the eight modifiers in turn.
void findModifierBits(KeyboardMap& map, const uint8_t* keycodes, int keycodesPerModifier);

// The keysym of a key with the modifiers of state: the group Mode switch selects, then the
// level Shift, Caps Lock and, on the keypad, Num Lock select. 0 when the key has none.
uint32_t keysymOf(const KeyboardMap& map, uint8_t keycode, uint16_t state);

// What pressing a key gives the program: a key in the buffer, the user break, or nothing.
struct KeyPress {
    bool isUserBreak = false;
    std::optional<KeyStroke> stroke;
};
// deadKeysym holds a dead key pressed last (0 for none): the next character it takes is
// typed with its accent.
KeyPress keyPressOf(const KeyboardMap& map, uint8_t keycode, uint16_t state, uint32_t& deadKeysym);

// The shift flags (Ctrl, Alt) once a key event has happened: the event's state is the one
// before it, so a modifier key pressed or released counts too.
uint8_t shiftFlagsAfter(const KeyboardMap& map, uint8_t keycode, uint16_t state, bool isPress);

// The code page 437 character of a Unicode code point, or 0 when it has none.
uint8_t cp437Of(char32_t code);

} // namespace platform::x11
