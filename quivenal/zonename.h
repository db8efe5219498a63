// The names the system's time-zone database is asked for.
#pragma once

#include <string_view>

namespace quivenal {

// A name of the database: words of letters, digits, "_", "-" and "+" between single slashes,
// as "America/Argentina/Buenos_Aires" or "Etc/GMT+5". Anything else, "." and ".." included,
// could lead outside the database and is no zone name.
bool isZoneName(std::string_view name);

} // namespace quivenal
