// The help screen of keywords and keys.
#pragma once

void showHelp(bool wait);
