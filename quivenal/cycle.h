// The display cycle: one pass after another until Esc or X, with the key commands.
#pragma once

void runDisplayCycle();
