// REGRID: converts map files of the old colour convention to the current one.
#include <algorithm>
#include <string_view>
#include <vector>

#include "host/start.h"
#include "pc/pc.h"
#include "regrid/regrid.h"

int main(int argc, char** argv) {
    // The converter needs no window: it runs on the in-memory display unless --show asks to
    // watch each map while it is converted, and goes on without when there is no display.
    std::vector<char*> arguments(argv, argv + std::max(argc, 1));
    bool isShown = false;
    for (auto a = arguments.begin() + 1; a != arguments.end() && std::string_view(*a) != "--";) {
        if (std::string_view(*a) == "--show") {
            isShown = true;
            a = arguments.erase(a);
        } else {
            ++a;
        }
    }
    static char window[] = "--window";
    if (isShown) arguments.insert(arguments.begin() + 1, window);

    const platform::ProgramInfo info{
        "regrid",
        "Converts QUIVENAL map files of the old colour convention to the current one.\n"
        "Quote wild cards, as in: regrid 'MAP*.EGA' 'NEW/*.MAP'. --show shows each map in a\n"
        "window while it is converted.",
        "INPUT-SPEC OUTPUT-SPEC", true, false};
    const int early = platform::start(int(arguments.size()), arguments.data(), info);
    if (early >= 0) return early;
    return dos::runProgram(regrid::runRegrid);
}
