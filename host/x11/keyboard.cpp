#include "host/x11/keyboard.h"

#include <cstdlib>
#include <xkbcommon/xkbcommon-x11.h>
// The extension's header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "pc/codepage.h"
#include "pc/types.h"

namespace platform::x11 {

namespace {

// The locale whose compose table the user has, as the C library would choose it.
const char* userLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0) return value;
    }
    return "C";
}

// The keyboard extension's notices of a new keymap: another keyboard, or keys remapped.
void selectKeymapChanges(const Keyboard& keyboard, xcb_connection_t* connection) {
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const uint16_t newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                              XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                              XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                              XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = newKeyboardDetails;
    details.newKeyboardDetails = newKeyboardDetails;
    xcb_xkb_select_events_aux(connection, static_cast<xcb_xkb_device_spec_t>(keyboard.deviceId),
                              events, 0, 0, mapParts, mapParts, &details);
}

bool loadKeymap(Keyboard& keyboard, xcb_connection_t* connection) {
    XkbPointer<xkb_keymap> keymap(xkb_x11_keymap_new_from_device(
        keyboard.context.get(), connection, keyboard.deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return false;
    useKeymap(keyboard, std::move(keymap));
    return true;
}

// The modifiers and group of a key event: its state is the one the server had before it. An
// event sent by another client, as test tools do, carries a state the server never had.
void takeModifiers(Keyboard& keyboard, uint16_t state) {
    const xkb_mod_mask_t modifiers = state & 0xFF;
    const xkb_layout_index_t group = (state >> 13) & 0x3;
    xkb_state_update_mask(keyboard.state.get(), modifiers, 0, 0, 0, 0, group);
}

bool isActive(const Keyboard& keyboard, const char* modifier) {
    return xkb_state_mod_name_is_active(keyboard.state.get(), modifier, XKB_STATE_MODS_EFFECTIVE) >
           0;
}

// The key itself, whatever the shift keys: the keysym of its first level in the first layout,
// in lower case.
xkb_keysym_t keyOf(const Keyboard& keyboard, uint8_t keycode) {
    const xkb_keysym_t* keysyms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keyboard.keymap.get(), keycode, 0, 0, &keysyms) != 1)
        return XKB_KEY_NoSymbol;
    return xkb_keysym_to_lower(keysyms[0]);
}

// With Ctrl held the keys of the ASCII control codes type no text.
bool isControlCharacter(char32_t code) {
    return code == ' ' || code == '/' || (code >= '2' && code <= '8') ||
           (code >= '@' && code <= '~');
}

struct Mapping {
    xkb_keysym_t keysym;
    KeyStroke plain;
    KeyStroke withCtrl;
};

constexpr Mapping Mappings[] = {
    {XKB_KEY_Escape, {27, 1}, {27, 1}},     {XKB_KEY_Return, {13, 28}, {10, 28}},
    {XKB_KEY_KP_Enter, {13, 28}, {10, 28}}, {XKB_KEY_BackSpace, {8, 14}, {127, 14}},
    {XKB_KEY_Tab, {9, 15}, {0, 148}},       {XKB_KEY_Up, {0, 72}, {0, 141}},
    {XKB_KEY_Down, {0, 80}, {0, 145}},      {XKB_KEY_Left, {0, 75}, {0, 115}},
    {XKB_KEY_Right, {0, 77}, {0, 116}},     {XKB_KEY_Home, {0, 71}, {0, 119}},
    {XKB_KEY_End, {0, 79}, {0, 117}},       {XKB_KEY_Page_Up, {0, 73}, {0, 132}},
    {XKB_KEY_Page_Down, {0, 81}, {0, 118}}, {XKB_KEY_Insert, {0, 82}, {0, 146}},
    {XKB_KEY_Delete, {0, 83}, {0, 147}},
};

// The keypad without Num Lock is the cursor block; with it, its digits come as text.
constexpr Mapping Keypad[] = {
    {XKB_KEY_KP_Up, {0, 72}, {0, 141}},      {XKB_KEY_KP_Down, {0, 80}, {0, 145}},
    {XKB_KEY_KP_Left, {0, 75}, {0, 115}},    {XKB_KEY_KP_Right, {0, 77}, {0, 116}},
    {XKB_KEY_KP_Home, {0, 71}, {0, 119}},    {XKB_KEY_KP_End, {0, 79}, {0, 117}},
    {XKB_KEY_KP_Page_Up, {0, 73}, {0, 132}}, {XKB_KEY_KP_Page_Down, {0, 81}, {0, 118}},
};

// The keys with a code of their own: the user break, the mapping tables, F1-F10, Ctrl with
// a letter.
KeyPress codeKeyPressOf(const Keyboard& keyboard, uint8_t keycode) {
    const bool isCtrl = isActive(keyboard, XKB_MOD_NAME_CTRL);
    const xkb_keysym_t key = keyOf(keyboard, keycode);
    if (isCtrl && (key == XKB_KEY_c || key == XKB_KEY_Pause || key == XKB_KEY_Cancel))
        return {true, {}};
    for (const Mapping& mapping : Mappings)
        if (mapping.keysym == key) return {false, isCtrl ? mapping.withCtrl : mapping.plain};
    if (!isActive(keyboard, XKB_MOD_NAME_NUM))
        for (const Mapping& mapping : Keypad)
            if (mapping.keysym == key) return {false, isCtrl ? mapping.withCtrl : mapping.plain};
    if (key >= XKB_KEY_F1 && key <= XKB_KEY_F10)
        return {false, KeyStroke{0, static_cast<uint8_t>((isCtrl ? 94 : 59) + key - XKB_KEY_F1)}};
    // Ctrl with a letter gives its control code, as the keyboard BIOS does.
    if (isCtrl && key >= XKB_KEY_a && key <= XKB_KEY_z)
        return {false, KeyStroke{static_cast<uint8_t>(key - XKB_KEY_a + 1), 0}};
    return {};
}

// What a typed keysym makes with the dead keys before it: the composed character, nothing
// while a sequence goes on, or the keysym's own character.
std::optional<char32_t> composedWith(Keyboard& keyboard, xkb_keysym_t keysym) {
    const char32_t own = xkb_keysym_to_utf32(keysym);
    xkb_compose_state* compose = keyboard.compose.get();
    if (compose == nullptr || xkb_compose_state_feed(compose, keysym) != XKB_COMPOSE_FEED_ACCEPTED)
        return own;
    switch (xkb_compose_state_get_status(compose)) {
    case XKB_COMPOSE_COMPOSING:
        return std::nullopt;
    case XKB_COMPOSE_COMPOSED:
        return xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(compose));
    default:
        // No sequence, or one this key does not go on with: the key types on its own.
        return own;
    }
}

} // namespace

bool openKeyboard(Keyboard& keyboard, xcb_connection_t* connection) {
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                    XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                    &keyboard.firstXkbEvent, nullptr) == 0)
        return false;
    keyboard.deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    keyboard.context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (keyboard.deviceId < 0 || !keyboard.context) return false;
    // A locale without a compose table of its own falls back to C.UTF-8's: no complaint.
    xkb_context_set_log_level(keyboard.context.get(), XKB_LOG_LEVEL_CRITICAL);
    selectKeymapChanges(keyboard, connection);
    if (!loadKeymap(keyboard, connection)) return false;
    useComposeTable(keyboard, userLocale());
    return true;
}

bool takeKeyboardEvent(Keyboard& keyboard, xcb_connection_t* connection,
                       const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7F) != keyboard.firstXkbEvent) return false;
    // Only notices of a new keymap are selected. Should it not load, the old one stays.
    loadKeymap(keyboard, connection);
    return true;
}

void useKeymap(Keyboard& keyboard, XkbPointer<xkb_keymap> keymap) {
    keyboard.state.reset(xkb_state_new(keymap.get()));
    keyboard.keymap = std::move(keymap);
    if (keyboard.compose) xkb_compose_state_reset(keyboard.compose.get());
}

void useComposeTable(Keyboard& keyboard, const char* locale) {
    xkb_context* context = keyboard.context.get();
    xkb_compose_table* table =
        xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table == nullptr)
        table = xkb_compose_table_new_from_locale(context, "C.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
    keyboard.compose.reset(
        table != nullptr ? xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS) : nullptr);
    // The compose state holds the table for as long as it needs it.
    xkb_compose_table_unref(table);
}

KeyPress keyPressOf(Keyboard& keyboard, uint8_t keycode, uint16_t state) {
    takeModifiers(keyboard, state);
    const KeyPress coded = codeKeyPressOf(keyboard, keycode);
    if (coded.isUserBreak || coded.stroke) {
        if (keyboard.compose) xkb_compose_state_reset(keyboard.compose.get());
        return coded;
    }
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(keyboard.state.get(), keycode);
    if (isActive(keyboard, XKB_MOD_NAME_CTRL) && isControlCharacter(xkb_keysym_to_utf32(keysym)))
        return {};
    // Modifier keys, such as Shift, leave a dead key waiting.
    const std::optional<char32_t> typed = composedWith(keyboard, keysym);
    if (!typed) return {};
    if (const uint8_t character = cp437Of(*typed)) return {false, KeyStroke{character, 0}};
    return {};
}

uint8_t shiftFlagsAfter(Keyboard& keyboard, uint8_t keycode, uint16_t state, bool isPress) {
    takeModifiers(keyboard, state);
    bool isCtrl = isActive(keyboard, XKB_MOD_NAME_CTRL);
    bool isAlt = isActive(keyboard, XKB_MOD_NAME_ALT);
    const xkb_keysym_t key = keyOf(keyboard, keycode);
    if (key == XKB_KEY_Control_L || key == XKB_KEY_Control_R) isCtrl = isPress;
    if (key == XKB_KEY_Alt_L || key == XKB_KEY_Alt_R || key == XKB_KEY_Meta_L ||
        key == XKB_KEY_Meta_R)
        isAlt = isPress;
    return static_cast<uint8_t>((isCtrl ? bios::CtrlFlag : 0) | (isAlt ? bios::AltFlag : 0));
}

uint8_t cp437Of(char32_t code) {
    if (code >= ' ' && code < 0x7F) return static_cast<uint8_t>(code);
    for (int c = 128; c < 255; ++c)
        if (cp437CodePoint(static_cast<uint8_t>(c)) == code) return static_cast<uint8_t>(c);
    return 0;
}

} // namespace platform::x11
