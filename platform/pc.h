// The one door to the host for the programs: the DOS, BIOS, console, mouse, speaker and
// coprocessor services they call, in our own terms. One backend (a window, or headless)
// stands behind it, chosen once by platform::start. The platform's own modules include the
// headers below, never this one.
#pragma once

#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/exitchain.h"
#include "platform/files.h"
#include "platform/program.h"
#include "platform/romfont.h"
#include "platform/types.h"
#include "platform/video.h"
