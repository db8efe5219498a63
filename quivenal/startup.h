// The program's entry: the start-up steps in their order, then the display cycle.
#pragma once

void startUp();
