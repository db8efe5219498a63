// The program's entry: the start-up steps in their order, then the display cycle.
#pragma once

void startUp();

// Graphics on, both page addresses learnt, the loading colours on view.
void enterClockDisplay();
