// QUIVENAL: the world clock.
#include "host/start.h"
#include "pc/pc.h"
#include "quivenal/check.h"
#include "quivenal/layers.h"
#include "quivenal/startup.h"

int main(int argc, char** argv) {
    const platform::ProgramInfo info{
        "quivenal",
        "a world clock: the sunlit half of the earth on a map, with cities and local times",
        "[KEYWORD ...]   keywords such as MAP2 LINE15 CITY MARK NOCOPY (see the help screen, F1)"};
    const int startCode = platform::start(argc, argv, info);
    if (startCode >= 0) return startCode;
    // The user's own folder: its settings apply over the bundled ones, and its places and
    // maps are found before them.
    dos::setUserFolder(dos::userConfigFolder("quivenal"));
    if (platform::isSettingsRun()) return dos::runProgram(quivenal::listSettings);
    return dos::runProgram(platform::isCheckRun() ? quivenal::checkData : quivenal::startUp);
}
