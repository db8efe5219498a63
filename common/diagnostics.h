// The programs' warnings for the user; they live with the platform, whose file layer warns too.
#pragma once

#include "platform/diagnostics.h"
