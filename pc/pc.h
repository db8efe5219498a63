// The one door to the host for the programs: the DOS, BIOS, console, mouse, speaker and
// coprocessor services they call, in our own terms. One backend (a window, or headless)
// stands behind it, chosen once by platform::start (host/start.h). The PC's own modules and
// the host's include the headers below, never this one.
#pragma once

#include "pc/adapter.h"
#include "pc/console.h"
#include "pc/devices.h"
#include "pc/exitchain.h"
#include "pc/files.h"
#include "pc/program.h"
#include "pc/romfont.h"
#include "pc/types.h"
#include "pc/video.h"
