// The keys of an X keyboard as the programs get them, on a small keyboard mapping of our own.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <vector>

#include "platform/types.h"
#include "platform/x11_keys.h"

namespace {

using platform::KeyStroke;
using platform::x11::ControlMask;
using platform::x11::KeyboardMap;
using platform::x11::LockMask;
using platform::x11::ShiftMask;

// Keycodes of the mapping below.
enum : uint8_t {
    KeyA = 10,
    KeyC,
    KeyQ,
    Key2,
    KeyEacute,
    KeyAlpha,
    KeyReturn,
    KeyTab,
    KeyEscape,
    KeyPause,
    KeyLeft,
    KeyF1,
    KeyF10,
    KeyF11,
    KeyKp8,
    KeyKpEnter,
    KeyKpDecimal,
    KeyControl,
    KeyAlt,
    KeyNumLock,
    KeyModeSwitch,
    KeyDeadAcute,
    KeyDeadCircumflex,
    KeyShift,
    KeyE,
    KeySpace,
    KeyUnmapped
};

// Two groups of two levels a key, as servers send them. Num Lock is on Mod2, Mode switch on
// Mod3 and Alt on Mod4, so that no bit is taken for granted.
constexpr uint16_t NumLock = 0x10, ModeSwitch = 0x20, Alt = 0x40;

KeyboardMap keyboard() {
    KeyboardMap map;
    map.firstKeycode = KeyA;
    map.keysymsPerKeycode = 4;
    const uint32_t rows[][4] = {
        {XK_a, 0, 0, 0},
        {XK_c, 0, 0, 0},
        {XK_q, XK_Q, XK_at, 0},
        {XK_2, XK_at, 0, 0},
        {XK_eacute, 0, 0, 0},
        {0x10003B1, 0x1000391, 0, 0}, // Greek alpha as Unicode keysyms
        {XK_Return, 0, 0, 0},
        {XK_Tab, XK_ISO_Left_Tab, 0, 0},
        {XK_Escape, 0, 0, 0},
        {XK_Pause, XK_Break, 0, 0},
        {XK_Left, 0, 0, 0},
        {XK_F1, 0, 0, 0},
        {XK_F10, 0, 0, 0},
        {XK_F11, 0, 0, 0},
        {XK_KP_Up, XK_KP_8, 0, 0},
        {XK_KP_Enter, 0, 0, 0},
        {XK_KP_Delete, XK_KP_Decimal, 0, 0},
        {XK_Control_L, 0, 0, 0},
        {XK_Alt_L, XK_Meta_L, 0, 0},
        {XK_Num_Lock, 0, 0, 0},
        {XK_Mode_switch, 0, 0, 0},
        {XK_dead_acute, XK_dead_abovering, 0, 0},
        {XK_dead_circumflex, XK_dead_diaeresis, 0, 0},
        {XK_Shift_L, 0, 0, 0},
        {XK_e, 0, 0, 0},
        {XK_space, 0, 0, 0},
        {0, 0, 0, 0},
    };
    for (const auto& row : rows) map.keysyms.insert(map.keysyms.end(), row, row + 4);
    // Shift, Lock, Control, Mod1 (empty), Mod2 Num Lock, Mod3 Mode switch, Mod4 Alt, Mod5.
    const uint8_t modifiers[8][2] = {{0, 0},      {0, 0},          {KeyControl, 0},
                                     {0, 0},      {KeyNumLock, 0}, {KeyModeSwitch, 0},
                                     {KeyAlt, 0}, {0, 0}};
    platform::x11::findModifierBits(map, &modifiers[0][0], 2);
    return map;
}

TEST(X11Keys, TheModifierBitsComeFromTheServersMapping) {
    const KeyboardMap map = keyboard();
    EXPECT_EQ(map.numLockMask, NumLock);
    EXPECT_EQ(map.modeSwitchMask, ModeSwitch);
    EXPECT_EQ(map.altMask, Alt);
}

TEST(X11Keys, EachKeyGivesTheCodeOfTheKeyboardBuffer) {
    struct Case {
        const char* what;
        uint8_t keycode;
        uint16_t state;
        bool isUserBreak;
        int ascii, scan; // -1: no key in the buffer
    };
    const Case cases[] = {
        {"a", KeyA, 0, false, 'a', 0},
        {"Shift+a", KeyA, ShiftMask, false, 'A', 0},
        {"Caps Lock a", KeyA, LockMask, false, 'A', 0},
        {"Alt+a types a", KeyA, Alt, false, 'a', 0},
        {"Ctrl+a", KeyA, ControlMask, false, 1, 0},
        {"Ctrl+Shift+a", KeyA, ControlMask | ShiftMask, false, 1, 0},
        {"Ctrl+c", KeyC, ControlMask, true, -1, 0},
        {"Ctrl+Pause", KeyPause, ControlMask, true, -1, 0},
        {"Pause", KeyPause, 0, false, -1, 0},
        {"Mode switch+q", KeyQ, ModeSwitch, false, '@', 0},
        {"Shift+2", Key2, ShiftMask, false, '@', 0},
        {"Ctrl+2 is no text", Key2, ControlMask, false, -1, 0},
        {"e acute", KeyEacute, 0, false, 0x82, 0},
        {"E acute", KeyEacute, ShiftMask, false, 0x90, 0},
        {"alpha", KeyAlpha, 0, false, 0xE0, 0},
        {"capital alpha: none in code page 437", KeyAlpha, ShiftMask, false, -1, 0},
        {"Return", KeyReturn, 0, false, 13, 28},
        {"Ctrl+Return", KeyReturn, ControlMask, false, 10, 28},
        {"Shift+Tab", KeyTab, ShiftMask, false, 9, 15},
        {"Ctrl+Tab", KeyTab, ControlMask, false, 0, 148},
        {"Escape", KeyEscape, 0, false, 27, 1},
        {"Left", KeyLeft, 0, false, 0, 75},
        {"Ctrl+Left", KeyLeft, ControlMask, false, 0, 115},
        {"F1", KeyF1, 0, false, 0, 59},
        {"F10", KeyF10, 0, false, 0, 68},
        {"Ctrl+F1", KeyF1, ControlMask, false, 0, 94},
        {"F11", KeyF11, 0, false, -1, 0},
        {"keypad 8", KeyKp8, 0, false, 0, 72},
        {"Ctrl+keypad 8", KeyKp8, ControlMask, false, 0, 141},
        {"Num Lock keypad 8", KeyKp8, NumLock, false, '8', 0},
        {"Num Lock Shift+keypad 8", KeyKp8, NumLock | ShiftMask, false, -1, 0},
        {"Num Lock keypad point", KeyKpDecimal, NumLock, false, '.', 0},
        {"keypad Delete", KeyKpDecimal, 0, false, -1, 0},
        {"keypad Enter", KeyKpEnter, NumLock, false, 13, 28},
        {"a key without keysyms", KeyUnmapped, 0, false, -1, 0},
        {"a keycode past the mapping", 250, 0, false, -1, 0},
    };
    const KeyboardMap map = keyboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t deadKey = 0;
        const platform::x11::KeyPress press =
            platform::x11::keyPressOf(map, c.keycode, c.state, deadKey);
        EXPECT_EQ(press.isUserBreak, c.isUserBreak);
        ASSERT_EQ(press.stroke.has_value(), c.ascii >= 0);
        if (!press.stroke) continue;
        EXPECT_EQ(press.stroke->ascii, c.ascii);
        EXPECT_EQ(press.stroke->scan, c.scan);
    }
}

// A dead key puts its accent on the letter that follows; keys that type nothing leave it
// waiting, and one with a code of its own drops it.
TEST(X11Keys, ADeadKeyAccentsTheNextLetter) {
    struct Press {
        uint8_t keycode;
        uint16_t state;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::vector<int> typed; // the codes in the buffer
    };
    const Case cases[] = {
        {"acute e", {{KeyDeadAcute, 0}, {KeyE, 0}}, {0x82}},
        {"circumflex a, Shift between", {{KeyDeadCircumflex, 0}, {KeyShift, 0}, {KeyA, 0}}, {0x83}},
        {"diaeresis (Shift) e", {{KeyDeadCircumflex, ShiftMask}, {KeyE, 0}}, {0x89}},
        {"ring and space: the degree sign", {{KeyDeadAcute, ShiftMask}, {KeySpace, 0}}, {0xF8}},
        {"acute q: q alone", {{KeyDeadAcute, 0}, {KeyQ, 0}}, {'q'}},
        {"circumflex capital E: none in code page 437",
         {{KeyDeadCircumflex, 0}, {KeyE, ShiftMask}, {KeyE, 0}},
         {'e'}},
        {"Escape drops the accent", {{KeyDeadAcute, 0}, {KeyEscape, 0}, {KeyE, 0}}, {27, 'e'}},
    };
    const KeyboardMap map = keyboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t deadKey = 0;
        std::vector<int> typed;
        for (const Press& press : c.presses) {
            const auto result = platform::x11::keyPressOf(map, press.keycode, press.state, deadKey);
            if (result.stroke) typed.push_back(result.stroke->ascii);
        }
        EXPECT_EQ(typed, c.typed);
    }
}

// The state of a key event is the one before it: Ctrl pressed is Ctrl down from that event.
TEST(X11Keys, ShiftFlagsCountTheModifierKeyOfTheEvent) {
    const KeyboardMap map = keyboard();
    using platform::x11::shiftFlagsAfter;
    EXPECT_EQ(shiftFlagsAfter(map, KeyControl, 0, true), bios::CtrlFlag);
    EXPECT_EQ(shiftFlagsAfter(map, KeyControl, ControlMask, false), 0);
    EXPECT_EQ(shiftFlagsAfter(map, KeyAlt, ControlMask, true), bios::CtrlFlag | bios::AltFlag);
    EXPECT_EQ(shiftFlagsAfter(map, KeyA, Alt | ShiftMask, true), bios::AltFlag);
    EXPECT_EQ(shiftFlagsAfter(map, KeyA, 0x08, true), 0); // Mod1 is not Alt here
}

} // namespace
