// The keys of an X keyboard as the programs get them, on the keymaps of real layouts and the
// compose table of C.UTF-8, without a server.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "host/x11/keyboard.h"
#include "pc/types.h"
#include "support/support.h"

namespace {

using platform::x11::Keyboard;
using platform::x11::XkbPointer;

// The keycodes of a pc105 keyboard as an X server numbers them, by the key's place (the
// letters its place has on a US keyboard).
enum : uint8_t {
    KeyBelowTheKeymap = 8,
    KeyEscape = 9,
    Key1 = 10,
    Key2 = 11,
    Key0 = 19,
    KeyMinus = 20,
    KeyEqual = 21,
    KeyBackSpace = 22,
    KeyTab = 23,
    KeyQ = 24,
    KeyW = 25,
    KeyE = 26,
    KeyY = 29,
    KeyBracketLeft = 34,
    KeyReturn = 36,
    KeyControl = 37,
    KeyA = 38,
    KeySemicolon = 47,
    KeyApostrophe = 48,
    KeyGrave = 49,
    KeyShift = 50,
    KeyZ = 52,
    KeyC = 54,
    KeyAlt = 64,
    KeySpace = 65,
    KeyF1 = 67,
    KeyF10 = 76,
    KeyKp8 = 80,
    KeyKpDecimal = 91,
    KeyUnmapped = 93,
    KeyF11 = 95,
    KeyKpEnter = 104,
    KeyAltGr = 108,
    KeyLeft = 113,
    KeyPause = 127,
};

// The modifier bits of a key event's state, as these keymaps place them, and its group.
constexpr uint16_t Shift = 0x01, CapsLock = 0x02, Ctrl = 0x04, Alt = 0x08, NumLock = 0x10,
                   AltGr = 0x80, SecondGroup = 1 << 13;

class X11KeyboardTest : public ::testing::Test {
  protected:
    // The keyboard of a layout ("de", or "us,de" for two groups), made once.
    Keyboard& keyboard(const std::string& layout) {
        Keyboard& keyboard = keyboards[layout];
        if (keyboard.keymap) return keyboard;
        keyboard.context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        const xkb_rule_names names{"evdev", "pc105", layout.c_str(), "", ""};
        XkbPointer<xkb_keymap> keymap(
            xkb_keymap_new_from_names(keyboard.context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap) platform::x11::useKeymap(keyboard, std::move(keymap));
        platform::x11::useComposeTable(keyboard, "C.UTF-8");
        return keyboard;
    }

    void SetUp() override {
        const Keyboard& us = keyboard("us");
        SKIP_OR_FAIL_UNLESS(us.keymap, "the keyboard layouts (xkb-data) are not installed");
        SKIP_OR_FAIL_UNLESS(us.compose, "the compose tables (libx11-data) are not installed");
    }

    std::map<std::string, Keyboard> keyboards;
};

TEST_F(X11KeyboardTest, EachKeyGivesTheCodeOfTheKeyboardBuffer) {
    struct Case {
        const char* layout;
        const char* what;
        uint8_t keycode;
        uint16_t state;
        bool isUserBreak;
        int ascii, scan; // -1: no key in the buffer
    };
    const Case cases[] = {
        {"us", "a", KeyA, 0, false, 'a', 0},
        {"us", "Shift+a", KeyA, Shift, false, 'A', 0},
        {"us", "Caps Lock a", KeyA, CapsLock, false, 'A', 0},
        {"us", "Alt+a types a", KeyA, Alt, false, 'a', 0},
        {"us", "Ctrl+a", KeyA, Ctrl, false, 1, 0},
        {"us", "Ctrl+Shift+a", KeyA, Ctrl | Shift, false, 1, 0},
        {"us", "Ctrl+c", KeyC, Ctrl, true, -1, 0},
        {"us", "Ctrl+Pause", KeyPause, Ctrl, true, -1, 0},
        {"us", "Pause", KeyPause, 0, false, -1, 0},
        {"us", "Shift+2", Key2, Shift, false, '@', 0},
        {"us", "Ctrl+2 is no text", Key2, Ctrl, false, -1, 0},
        {"us", "Return", KeyReturn, 0, false, 13, 28},
        {"us", "Ctrl+Return", KeyReturn, Ctrl, false, 10, 28},
        {"us", "BackSpace", KeyBackSpace, 0, false, 8, 14},
        {"us", "Shift+Tab", KeyTab, Shift, false, 9, 15},
        {"us", "Ctrl+Tab", KeyTab, Ctrl, false, 0, 148},
        {"us", "Escape", KeyEscape, 0, false, 27, 1},
        {"us", "Left", KeyLeft, 0, false, 0, 75},
        {"us", "Ctrl+Left", KeyLeft, Ctrl, false, 0, 115},
        {"us", "F1", KeyF1, 0, false, 0, 59},
        {"us", "F10", KeyF10, 0, false, 0, 68},
        {"us", "Ctrl+F1", KeyF1, Ctrl, false, 0, 94},
        {"us", "F11", KeyF11, 0, false, -1, 0},
        {"us", "keypad 8", KeyKp8, 0, false, 0, 72},
        {"us", "Ctrl+keypad 8", KeyKp8, Ctrl, false, 0, 141},
        {"us", "Num Lock keypad 8", KeyKp8, NumLock, false, '8', 0},
        {"us", "Num Lock Shift+keypad 8", KeyKp8, NumLock | Shift, false, -1, 0},
        {"us", "Num Lock keypad point", KeyKpDecimal, NumLock, false, '.', 0},
        {"us", "keypad Delete", KeyKpDecimal, 0, false, -1, 0},
        {"us", "keypad Enter", KeyKpEnter, NumLock, false, 13, 28},
        {"us", "a key without keysyms", KeyUnmapped, 0, false, -1, 0},
        {"us", "a keycode below the keymap", KeyBelowTheKeymap, 0, false, -1, 0},
        // German: Z and Y change places, and a Ctrl letter is the letter the key types.
        {"de", "z", KeyY, 0, false, 'z', 0},
        {"de", "y", KeyZ, 0, false, 'y', 0},
        {"de", "Shift+z", KeyY, Shift, false, 'Z', 0},
        {"de", "Ctrl+z", KeyY, Ctrl, false, 26, 0},
        {"de", "Shift+2", Key2, Shift, false, '"', 0},
        {"de", "AltGr+q", KeyQ, AltGr, false, '@', 0},
        {"de", "a umlaut", KeyApostrophe, 0, false, 0x84, 0},
        {"de", "Shift+o umlaut", KeySemicolon, Shift, false, 0x99, 0},
        {"de", "sharp s", KeyMinus, 0, false, 0xE1, 0},
        // French: A and Q, Z and W change places; the digits come with Shift.
        {"fr", "a", KeyQ, 0, false, 'a', 0},
        {"fr", "q", KeyA, 0, false, 'q', 0},
        {"fr", "z", KeyW, 0, false, 'z', 0},
        {"fr", "w", KeyZ, 0, false, 'w', 0},
        {"fr", "Ctrl+a", KeyQ, Ctrl, false, 1, 0},
        {"fr", "ampersand", Key1, 0, false, '&', 0},
        {"fr", "Shift+1", Key1, Shift, false, '1', 0},
        {"fr", "Shift+2", Key2, Shift, false, '2', 0},
        {"fr", "e acute", Key2, 0, false, 0x82, 0},
        {"fr", "Caps Lock e acute", Key2, CapsLock, false, 0x90, 0},
        {"fr", "AltGr+0", Key0, AltGr, false, '@', 0},
        // Greek: alpha is in code page 437, capital alpha is not.
        {"gr", "alpha", KeyA, 0, false, 0xE0, 0},
        {"gr", "capital alpha", KeyA, Shift, false, -1, 0},
        // Two layouts: the event's group picks the second.
        {"us,de", "y in the second group", KeyZ, SecondGroup, false, 'y', 0},
        {"us,de", "Ctrl+c in the second group", KeyC, Ctrl | SecondGroup, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + ": " + c.what);
        const platform::x11::KeyPress press =
            platform::x11::keyPressOf(keyboard(c.layout), c.keycode, c.state);
        EXPECT_EQ(press.isUserBreak, c.isUserBreak);
        ASSERT_EQ(press.stroke.has_value(), c.ascii >= 0);
        if (!press.stroke) continue;
        EXPECT_EQ(press.stroke->ascii, c.ascii);
        EXPECT_EQ(press.stroke->scan, c.scan);
    }
}

// A dead key puts its accent on the letter that follows, as the compose table says; keys
// that type nothing leave it waiting, and one with a code of its own drops it.
TEST_F(X11KeyboardTest, ADeadKeyAccentsTheNextLetter) {
    struct Press {
        uint8_t keycode;
        uint16_t state;
    };
    struct Case {
        const char* layout;
        const char* what;
        std::vector<Press> presses;
        std::vector<int> typed; // the codes in the buffer
    };
    const Case cases[] = {
        {"de", "acute e", {{KeyEqual, 0}, {KeyE, 0}}, {0x82}},
        {"de", "grave (Shift) a", {{KeyEqual, Shift}, {KeyA, 0}}, {0x85}},
        {"de", "circumflex a, Shift between", {{KeyGrave, 0}, {KeyShift, 0}, {KeyA, 0}}, {0x83}},
        {"fr", "circumflex e", {{KeyBracketLeft, 0}, {KeyE, 0}}, {0x88}},
        {"fr", "diaeresis (Shift) e", {{KeyBracketLeft, Shift}, {KeyE, 0}}, {0x89}},
        {"de", "circumflex and space: the circumflex", {{KeyGrave, 0}, {KeySpace, 0}}, {'^'}},
        {"de", "acute and space: the apostrophe", {{KeyEqual, 0}, {KeySpace, 0}}, {'\''}},
        {"fr",
         "diaeresis and space: the quotation mark",
         {{KeyBracketLeft, Shift}, {KeySpace, 0}},
         {'"'}},
        {"de", "acute q: q alone", {{KeyEqual, 0}, {KeyQ, 0}}, {'q'}},
        {"fr",
         "circumflex capital E: none in code page 437",
         {{KeyBracketLeft, 0}, {KeyE, Shift}, {KeyE, 0}},
         {'e'}},
        {"de", "Escape drops the accent", {{KeyEqual, 0}, {KeyEscape, 0}, {KeyE, 0}}, {27, 'e'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + ": " + c.what);
        Keyboard& keys = keyboard(c.layout);
        std::vector<int> typed;
        for (const Press& press : c.presses) {
            const auto result = platform::x11::keyPressOf(keys, press.keycode, press.state);
            if (result.stroke) typed.push_back(result.stroke->ascii);
        }
        EXPECT_EQ(typed, c.typed);
    }
}

// The state of a key event is the one before it: Ctrl pressed is Ctrl down from that event.
TEST_F(X11KeyboardTest, ShiftFlagsCountTheModifierKeyOfTheEvent) {
    using platform::x11::shiftFlagsAfter;
    Keyboard& us = keyboard("us");
    EXPECT_EQ(shiftFlagsAfter(us, KeyControl, 0, true), bios::CtrlFlag);
    EXPECT_EQ(shiftFlagsAfter(us, KeyControl, Ctrl, false), 0);
    EXPECT_EQ(shiftFlagsAfter(us, KeyAlt, Ctrl, true), bios::CtrlFlag | bios::AltFlag);
    EXPECT_EQ(shiftFlagsAfter(us, KeyA, Alt | Shift, true), bios::AltFlag);
    // AltGr is no Alt.
    Keyboard& de = keyboard("de");
    EXPECT_EQ(shiftFlagsAfter(de, KeyAltGr, 0, true), 0);
    EXPECT_EQ(shiftFlagsAfter(de, KeyQ, AltGr, true), 0);
}

} // namespace
