// The display cycle: one pass after another until Esc or X, with the key commands.
#pragma once

namespace quivenal {

void runDisplayCycle();

// The two halves of a pass: the static picture on page 0 (when it is stale), and everything
// that changes with time on the page being drawn.
void rebuildPicture();
void drawTimedPicture();

} // namespace quivenal
