// The help screen of keywords and keys.
#pragma once

namespace quivenal {

void showHelp(bool wait);

} // namespace quivenal
