// The headless backend: no window; a fixed or stepping clock, a script of keys, lines, pointer
// moves and snapshots, and --snapshot's picture of the first full pass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/scaler.h"
#include "host/script.h"
#include "pc/backend.h"
#include "pc/types.h"

namespace platform::headless {

struct HeadlessState {
    Script script;
    std::size_t next = 0;             // the next command to run
    long passesToWait = 0;            // display passes still to end before the next command
    std::string snapshotPath;         // --snapshot: written at the first end of a pass
    std::string scriptPath;           // --script, named in the messages of its commands
    PictureSize pictureSize;          // --size and --fill, for every picture written
    int everySeconds = 0;             // --every: the snapshot's beat
    bool isCatchingInterrupt = false; // --every: SIGINT stops the run as SIGTERM does
    long answeredReads = 0;           // blocking reads answered with Enter for --snapshot
    // A run started by start ends at any wait its script cannot answer. Without one (unit
    // tests) only a blocking read with nothing queued ends it; pointer polls and the ends of
    // passes go on.
    bool isRun = false;
    // The previous wait found nothing to do: the next one that finds nothing ends the run.
    // This grace lets the program act on the last key it took.
    bool wasIdle = false;
};
extern HeadlessState headlessState;

// Makes the headless backend the one in use, with this script and snapshot.
void useHeadless(Script script, std::string snapshotPath, bool isRun);

// --every: the snapshot is replaced on this beat and the run goes on, until SIGTERM or
// (once the first picture is made) SIGINT ends it with code 0 after a whole picture.
void useWallpaper(int everySeconds);

// Writes the screen on view as FILE.png; says why on standard error and raises run-time
// error 101 when it cannot.
void writeSnapshot(const std::string& path);

// The script's snap on line scriptLine: FILE.png, and on the text screen FILE.txt too unless
// that is the script itself. A folder that takes no pictures ends the run with code 2, the
// line named.
void snapFromScript(const std::string& path, int scriptLine);

} // namespace platform::headless
