/*
 * Reads the start settings, the home place, the place files and the maps, then reports in one
 * summary line. File counts come back as return values, while problems gather in the global
 * warning counters, which the summary and the exit code read at the end. The reading steps must
 * therefore all finish before the summary is put together.
 */
#include "quivenal/check.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/mapfile.h"
#include "ega/companion.h"
#include "pc/diagnostics.h"
#include "pc/pc.h"
#include "quivenal/keywords.h"
#include "quivenal/maploader.h"
#include "quivenal/places.h"
#include "quivenal/startup.h"
#include "quivenal/zoom.h"

namespace quivenal {

namespace {

constexpr int ProblemsFound = 1;

std::string upperCase(std::string name) {
    // toupper is undefined for a negative value, which a char above 127 can be, hence the cast to
    // unsigned char first.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The names a search finds in the current directory, the user's folder and the data folder,
// each spelling once: the clock opens a name where it finds it first.
std::vector<std::string> namesOnPath(const char* pattern) {
    std::vector<std::string> names;
    std::vector<std::string> seen;
    dos::Search search;
    dos::SearchEntry entry;
    for (int result = dos::findFirstWithData(search, pattern, 0, entry); result == 0;
         result = dos::findNext(search, entry)) {
        const std::string key = upperCase(entry.name);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        names.push_back(entry.name);
    }
    return names;
}

int checkPlaceFiles() {
    std::vector<std::string> names = namesOnPath("QUI*.DAT");
    const auto general = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return upperCase(name) == "QUIVENAL.DAT";
    });
    // The general file is tried even when the search did not list it.
    if (general == names.end()) names.push_back("quivenal.dat");
    int count = 0;
    for (const std::string& name : names) {
        try {
            if (checkPlaceFile(name)) ++count;
        } catch (const dos::RunError&) {
            // Catching inside the loop lets the remaining files be checked after one fails; the
            // failed file is not counted.
            warn(name, "cannot be read");
        }
    }
    return count;
}

// Each map number once, read from the file the loader would open for it.
int checkMaps() {
    std::vector<int> numbers;
    for (const std::string& name : namesOnPath("MAP*.EGA")) {
        const int number = mapNumberInName(name);
        // Zero stands for a name that gives no map number. Duplicates are dropped by number, not
        // by spelling.
        if (number != 0 && std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    }
    int count = 0;
    for (const int number : numbers) {
        dos::File file;
        if (dos::openForReading(file, mapFileName(number), dos::FileMode::readRecords) != 0)
            continue;
        // Counted before it is examined, so a damaged or unreadable map still appears in the
        // total, unlike an unreadable place file.
        ++count;
        try {
            const std::string damage = mapfile::mapFault(file);
            if (!damage.empty()) warn(file.hostPath, damage);
        } catch (const dos::RunError&) {
            warn(file.hostPath, "cannot be read");
        }
        // Placed after the catch so that the file is let go on the failure path too.
        dos::abandonFile(file);
    }
    return count;
}

std::string counted(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

} // namespace

// "all clean", or the problems; characters shown as others are warnings, no problems.
std::string findings() {
    // The warning total includes the notices, so they are subtracted: 5 warnings of which 2 are
    // notices read "3 problems, 2 warnings".
    const auto notices = static_cast<int>(noticesSaid());
    const auto problems = static_cast<int>(warningCount()) - notices;
    if (problems == 0 && notices == 0) return "all clean";
    return (problems == 0 ? std::string("no problem") : counted(problems, "problem")) +
           (notices == 0 ? "" : ", " + counted(notices, "warning"));
}

void checkData() {
    isCheckingOnly = true;
    ega::checkCompanionTables();
    std::string filesRead;
    for (const std::string& configFile : applyStartKeywords()) filesRead += configFile + ", ";
    checkHomePlace();
    // Kept in variables because the operands of + may be evaluated in any order, and findings()
    // must run after both checks.
    const int placeFiles = checkPlaceFiles();
    const int maps = checkMaps();
    sayWarningsLeftOut();
    dos::writeStandardOutput(filesRead + counted(placeFiles, "place file") + " and " +
                             counted(maps, "map") + " read: " + findings() + "\n");
    // Notices alone leave the two counts equal and do not cause this halt.
    if (warningCount() != noticesSaid()) dos::halt(ProblemsFound);
}

} // namespace quivenal
