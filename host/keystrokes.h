// The key names scripts and tests use, and the codes they stand for: ASCII, or 0 and the
// scan code of an extended key.
#pragma once

#include <optional>
#include <string_view>

#include "pc/backend.h"

namespace platform {

// "Esc", "Enter", "F1", "Ctrl+Left", ... (without regard to case), or one character.
std::optional<KeyStroke> keyStrokeNamed(std::string_view name);

} // namespace platform
