/*
 * Judges a name by its spelling alone, in one pass over its characters.
 */
#include "quivenal/zonename.h"

namespace quivenal {

bool isZoneName(std::string_view name) {
    // Emptiness is tested first, as front() and back() need a character.
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    char previous = '/';
    for (const char c : name) {
        const bool isWordCharacter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                     (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+';
        // In "a//b" the second slash finds previous already '/' and is refused.
        if (!isWordCharacter && !(c == '/' && previous != '/')) return false;
        previous = c;
    }
    return true;
}

} // namespace quivenal
