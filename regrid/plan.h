// The plan of a conversion run, made before any file is written: every input the input spec
// names, the output each one goes to, and the checks that keep a run from writing one map over
// another, over an input still to be read, over a file the user may not write, or into a
// directory that is not there.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace regrid {

struct RegridState;

// One map of the run: the names the report shows, and the host files read and written.
struct PlannedMap {
    std::string inputName;  // as reported: the input path in capitals and the entry's name
    std::string outputName; // as reported
    std::string inputHost;  // the host file read
    std::string outputHost; // the host file written (it may not exist yet), for messages
    int outputFolder = -1;  // the folder written in, opened when the run was planned
    std::string outputLeaf; // the entry written in that folder
};

// The output folders of a run, each opened once when the run is planned, so that every map
// goes to the folder checked, whatever its path comes to name meanwhile; closed with the plan.
struct OutputFolders {
    std::map<std::string, int> byPath; // a folder's host path, its descriptor
    OutputFolders() = default;
    OutputFolders(OutputFolders&& other) noexcept;
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;
    OutputFolders& operator=(OutputFolders&&) = delete;
    ~OutputFolders();
};

// Two maps of a run that would meet in one file: the file, and what would happen there.
struct Conflict {
    std::string file, message;
};

struct RunPlan {
    std::vector<PlannedMap> maps; // in the order of the directory search
    std::vector<Conflict> conflicts;
    OutputFolders folders;
};

// The longest name and path the host takes; longer ones are refused, never cut.
constexpr std::size_t MaxNameBytes = 255;
constexpr std::size_t MaxPathBytes = 4095;

// Lists the inputs and works out every output. Throws dos::RunError with a line naming the file
// and the cause: 2 for a plain input that does not exist, 3 for a missing directory or a name
// longer than the host takes, 5 for an output that is a directory, a special file or
// write-protected, or a directory the user may not write in. A pattern that matches nothing
// gives a plan without maps. Conflicts are listed, not thrown: the caller names them all.
RunPlan planRun(const RegridState& state);

// True when a name is too long for the host: a path over MaxPathBytes or a part of it over
// MaxNameBytes.
bool isTooLongForHost(const std::string& name);

} // namespace regrid
