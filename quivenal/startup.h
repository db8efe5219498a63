// The program's entry: the start-up steps in their order, then the display cycle.
#pragma once

void startUp();

// The start-up steps that give every setting its value: the defaults, the built-in zone, the
// built-in keyword, quconfig.dat and the command line.
void applyStartKeywords();

// Graphics on, both page addresses learnt, the loading colours on view.
void enterClockDisplay();
