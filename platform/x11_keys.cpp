#include "platform/x11_keys.h"

#include <X11/keysym.h>

#include "platform/screen.h"
#include "platform/types.h"

namespace platform::x11 {

namespace {

bool isLowerCaseLetter(uint32_t keysym) {
    return (keysym >= XK_a && keysym <= XK_z) ||
           (keysym >= XK_agrave && keysym <= XK_thorn && keysym != XK_division);
}

bool isUpperCaseLetter(uint32_t keysym) {
    return (keysym >= XK_A && keysym <= XK_Z) ||
           (keysym >= XK_Agrave && keysym <= XK_THORN && keysym != XK_multiply);
}

// Latin letters differ from their capitals by one bit.
uint32_t upperCase(uint32_t keysym) {
    return isLowerCaseLetter(keysym) ? keysym - 0x20 : keysym;
}

uint32_t lowerCase(uint32_t keysym) {
    return isUpperCaseLetter(keysym) ? keysym + 0x20 : keysym;
}

bool isKeypadKeysym(uint32_t keysym) {
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

uint32_t keysymAt(const KeyboardMap& map, uint8_t keycode, int column) {
    if (keycode < map.firstKeycode || column >= map.keysymsPerKeycode) return 0;
    const std::size_t at =
        static_cast<std::size_t>(keycode - map.firstKeycode) * map.keysymsPerKeycode + column;
    return at < map.keysyms.size() ? map.keysyms[at] : 0;
}

// The character a keysym types, as text: Latin-1, Unicode keysyms and the keypad's own.
char32_t typedCodePoint(uint32_t keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return keysym;
    if ((keysym & 0xFF000000) == 0x01000000) return keysym & 0x00FFFFFF;
    if (keysym == XK_KP_Space) return ' ';
    if (keysym >= XK_KP_Multiply && keysym <= XK_KP_9) return keysym & 0x7F;
    if (keysym == XK_KP_Equal) return '=';
    return 0;
}

// With Ctrl held the keys of the ASCII control codes type no text.
bool isControlCharacter(char32_t code) {
    return code == ' ' || code == '/' || (code >= '2' && code <= '8') ||
           (code >= '@' && code <= '~');
}

struct Mapping {
    uint32_t keysym;
    KeyStroke plain;
    KeyStroke withCtrl;
};

constexpr Mapping Mappings[] = {
    {XK_Escape, {27, 1}, {27, 1}},     {XK_Return, {13, 28}, {10, 28}},
    {XK_KP_Enter, {13, 28}, {10, 28}}, {XK_BackSpace, {8, 14}, {127, 14}},
    {XK_Tab, {9, 15}, {0, 148}},       {XK_Up, {0, 72}, {0, 141}},
    {XK_Down, {0, 80}, {0, 145}},      {XK_Left, {0, 75}, {0, 115}},
    {XK_Right, {0, 77}, {0, 116}},     {XK_Home, {0, 71}, {0, 119}},
    {XK_End, {0, 79}, {0, 117}},       {XK_Page_Up, {0, 73}, {0, 132}},
    {XK_Page_Down, {0, 81}, {0, 118}}, {XK_Insert, {0, 82}, {0, 146}},
    {XK_Delete, {0, 83}, {0, 147}},
};

// The keypad without Num Lock is the cursor block; with it, its digits come as text.
constexpr Mapping Keypad[] = {
    {XK_KP_Up, {0, 72}, {0, 141}},      {XK_KP_Down, {0, 80}, {0, 145}},
    {XK_KP_Left, {0, 75}, {0, 115}},    {XK_KP_Right, {0, 77}, {0, 116}},
    {XK_KP_Home, {0, 71}, {0, 119}},    {XK_KP_End, {0, 79}, {0, 117}},
    {XK_KP_Page_Up, {0, 73}, {0, 132}}, {XK_KP_Page_Down, {0, 81}, {0, 118}},
};

} // namespace

void findModifierBits(KeyboardMap& map, const uint8_t* keycodes, int keycodesPerModifier) {
    bool isAltFound = false;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < keycodesPerModifier; ++i) {
            const uint8_t keycode = keycodes[modifier * keycodesPerModifier + i];
            const auto bit = static_cast<uint16_t>(1u << modifier);
            for (int column = 0; column < map.keysymsPerKeycode; ++column) {
                const uint32_t keysym = keysymAt(map, keycode, column);
                if (keysym == XK_Num_Lock) map.numLockMask = bit;
                if (keysym == XK_Mode_switch) map.modeSwitchMask = bit;
                // Alt is one of Mod1 to Mod5: the first that holds an Alt key.
                if ((keysym == XK_Alt_L || keysym == XK_Alt_R) && modifier >= 3 && !isAltFound) {
                    map.altMask = bit;
                    isAltFound = true;
                }
            }
        }
}

uint32_t keysymOf(const KeyboardMap& map, uint8_t keycode, uint16_t state) {
    int group = (state & map.modeSwitchMask) != 0 ? 2 : 0;
    if (keysymAt(map, keycode, group) == 0 && keysymAt(map, keycode, group + 1) == 0) group = 0;
    uint32_t first = keysymAt(map, keycode, group);
    uint32_t second = keysymAt(map, keycode, group + 1);
    if (second == 0) {
        second = upperCase(first);
        first = lowerCase(first);
    }
    const bool isShift = (state & ShiftMask) != 0;
    const bool isCapsLock = (state & LockMask) != 0;
    if ((state & map.numLockMask) != 0 && isKeypadKeysym(second)) return isShift ? first : second;
    if (!isShift) return isCapsLock ? upperCase(first) : first;
    return isCapsLock ? upperCase(second) : second;
}

namespace {

// A dead key and the Latin-1 letters it makes of the bases, one for one; with a space it
// gives the accent itself.
struct DeadKey {
    uint32_t keysym;
    char32_t accent;
    const char* bases;
    const char* letters; // Latin-1
};

constexpr DeadKey DeadKeys[] = {
    {XK_dead_grave, '`', "AaEeIiOoUu", "\xC0\xE0\xC8\xE8\xCC\xEC\xD2\xF2\xD9\xF9"},
    {XK_dead_acute, 0xB4, "AaEeIiOoUuYy", "\xC1\xE1\xC9\xE9\xCD\xED\xD3\xF3\xDA\xFA\xDD\xFD"},
    {XK_dead_circumflex, '^', "AaEeIiOoUu", "\xC2\xE2\xCA\xEA\xCE\xEE\xD4\xF4\xDB\xFB"},
    {XK_dead_tilde, '~', "AaNnOo", "\xC3\xE3\xD1\xF1\xD5\xF5"},
    {XK_dead_diaeresis, 0xA8, "AaEeIiOoUuy", "\xC4\xE4\xCB\xEB\xCF\xEF\xD6\xF6\xDC\xFC\xFF"},
    {XK_dead_abovering, 0xB0, "Aa", "\xC5\xE5"},
    {XK_dead_cedilla, 0xB8, "Cc", "\xC7\xE7"},
};

const DeadKey* deadKeyOf(uint32_t keysym) {
    for (const DeadKey& dead : DeadKeys)
        if (dead.keysym == keysym) return &dead;
    return nullptr;
}

// What a typed character becomes after a dead key: the accented letter, the accent for a
// space, else the character alone.
char32_t afterDeadKey(uint32_t deadKeysym, char32_t typed) {
    const DeadKey* dead = deadKeyOf(deadKeysym);
    if (dead == nullptr) return typed;
    if (typed == ' ') return dead->accent;
    for (int i = 0; dead->bases[i] != 0; ++i)
        if (static_cast<char32_t>(dead->bases[i]) == typed)
            return static_cast<unsigned char>(dead->letters[i]);
    return typed;
}

// The keys with a code of their own: the user break, the mapping tables, F1-F10, Ctrl with
// a letter.
KeyPress codeKeyPressOf(const KeyboardMap& map, uint8_t keycode, uint16_t state) {
    const bool isCtrl = (state & ControlMask) != 0;
    // The key itself, whatever the shift keys: its first keysym.
    const uint32_t key = lowerCase(keysymAt(map, keycode, 0));
    if (isCtrl && (key == XK_c || key == XK_Pause || key == XK_Cancel)) return {true, {}};
    for (const Mapping& mapping : Mappings)
        if (mapping.keysym == key) return {false, isCtrl ? mapping.withCtrl : mapping.plain};
    if ((state & map.numLockMask) == 0)
        for (const Mapping& mapping : Keypad)
            if (mapping.keysym == key) return {false, isCtrl ? mapping.withCtrl : mapping.plain};
    if (key >= XK_F1 && key <= XK_F10)
        return {false, KeyStroke{0, static_cast<uint8_t>((isCtrl ? 94 : 59) + key - XK_F1)}};
    // Ctrl with a letter gives its control code, as the keyboard BIOS does.
    if (isCtrl && key >= XK_a && key <= XK_z)
        return {false, KeyStroke{static_cast<uint8_t>(key - XK_a + 1), 0}};
    return {};
}

} // namespace

KeyPress keyPressOf(const KeyboardMap& map, uint8_t keycode, uint16_t state, uint32_t& deadKeysym) {
    const KeyPress coded = codeKeyPressOf(map, keycode, state);
    if (coded.isUserBreak || coded.stroke) {
        deadKeysym = 0;
        return coded;
    }
    const uint32_t keysym = keysymOf(map, keycode, state);
    if (deadKeyOf(keysym) != nullptr) {
        deadKeysym = keysym;
        return {};
    }
    char32_t typed = typedCodePoint(keysym);
    // Keys that type nothing, such as Shift, leave a dead key waiting.
    if (typed == 0 || ((state & ControlMask) != 0 && isControlCharacter(typed))) return {};
    typed = afterDeadKey(deadKeysym, typed);
    deadKeysym = 0;
    if (const uint8_t character = cp437Of(typed)) return {false, KeyStroke{character, 0}};
    return {};
}

uint8_t shiftFlagsAfter(const KeyboardMap& map, uint8_t keycode, uint16_t state, bool isPress) {
    bool isCtrl = (state & ControlMask) != 0;
    bool isAlt = (state & map.altMask) != 0;
    const uint32_t key = keysymAt(map, keycode, 0);
    if (key == XK_Control_L || key == XK_Control_R) isCtrl = isPress;
    if (key == XK_Alt_L || key == XK_Alt_R || key == XK_Meta_L || key == XK_Meta_R) isAlt = isPress;
    return static_cast<uint8_t>((isCtrl ? bios::CtrlFlag : 0) | (isAlt ? bios::AltFlag : 0));
}

uint8_t cp437Of(char32_t code) {
    if (code >= ' ' && code < 0x7F) return static_cast<uint8_t>(code);
    for (int c = 128; c < 255; ++c)
        if (cp437CodePoint(static_cast<uint8_t>(c)) == code) return static_cast<uint8_t>(c);
    return 0;
}

} // namespace platform::x11
