#include "regrid/plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <compare>
#include <map>
#include <utility>

#include "base/ascii.h"
#include "pc/pc.h"
#include "regrid/regrid.h"

namespace regrid {

namespace {

[[noreturn]] void refuse(int code, const std::string& name, const std::string& cause) {
    throw dos::RunError(code, name + ": " + cause);
}

bool isPathEnd(char c) {
    return c == '\\' || c == '/';
}

std::size_t leafStart(const std::string& name) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (isPathEnd(name[i])) start = i + 1;
    return start;
}

// Where the last part of a host path starts: the host separates directories by "/" alone.
std::size_t hostLeafStart(const std::string& hostPath) {
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The last part of a name as the host stores it: without the trailing dots DOS drops.
std::string storedLeaf(const std::string& name) {
    std::string leaf = name.substr(leafStart(name));
    if (leaf.find_first_not_of('.') == std::string::npos) return leaf;
    while (!leaf.empty() && leaf.back() == '.') leaf.pop_back();
    return leaf;
}

// A directory entry's identity on the host: its directory's device and inode and its name,
// in capitals for a file still to be made (names that differ only in case would meet in it).
// Files are replaced by renaming, so it is the entry that counts, not the file it holds.
struct EntryKey {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    bool isNew = false;
    auto operator<=>(const EntryKey&) const = default;
};

EntryKey keyOf(const std::string& hostPath, bool isNew) {
    const std::size_t start = hostLeafStart(hostPath);
    EntryKey key;
    struct stat info {};
    if (::stat(start == 0 ? "." : hostPath.substr(0, start).c_str(), &info) == 0) {
        key.device = info.st_dev;
        key.inode = info.st_ino;
    }
    key.name = hostPath.substr(start);
    key.isNew = isNew;
    if (isNew) key.name = asciiUpperCopy(key.name);
    return key;
}

struct Input {
    std::string entryName; // as the directory holds it
    std::string hostPath;
};

std::vector<Input> listInputs(const RegridState& s) {
    if (isTooLongForHost(s.typedInputSpec))
        refuse(dos::PathNotFound, s.typedInputSpec, "a name longer than this system allows");
    std::string hostPath;
    bool exists = false;
    if (!s.wildInput) {
        if (dos::resolveName(s.typedInputSpec, hostPath, exists) != 0)
            refuse(dos::PathNotFound, s.typedInputSpec, "no such directory");
        if (!exists) refuse(dos::FileNotFound, s.typedInputSpec, "no such file");
        return {{hostPath.substr(hostLeafStart(hostPath)), hostPath}};
    }
    dos::Search search;
    dos::SearchEntry entry;
    int result = dos::findFirst(search, s.typedInputSpec, dos::AnyFileAttributes, entry);
    if (result == dos::PathNotFound)
        refuse(dos::PathNotFound, s.typedInputSpec, "no such directory");
    std::string directory;
    dos::resolveName(s.typedInputPath, directory, exists);
    std::vector<Input> inputs;
    for (; result == 0; result = dos::findNext(search, entry))
        inputs.push_back({entry.name, directory + entry.name});
    return inputs;
}

// The folder's descriptor, opened the first time the run names it.
int outputFolder(OutputFolders& folders, const std::string& directory, const std::string& typed) {
    const auto known = folders.byPath.find(directory);
    if (known != folders.byPath.end()) return known->second;
    const int folder = platform::openFolder(directory);
    if (folder < 0)
        refuse(dos::PathNotFound, typed, "no such directory (an output directory must exist)");
    folders.byPath.emplace(directory, folder);
    return folder;
}

// Where one input's output goes, checked: its directory exists and may be written in, and a
// file there to be replaced is a regular file the user may write.
PlannedMap planOutput(const RegridState& s, const Input& input, OutputFolders& folders) {
    PlannedMap map;
    map.inputName = s.inputPath + input.entryName;
    map.inputHost = input.hostPath;
    std::string typed = s.typedOutputSpec;
    map.outputName = s.outputSpec;
    if (s.wildInput) {
        typed = wildOutputName(input.entryName, s.typedOutputPath, s.typedOutputExt);
        map.outputName = wildOutputName(input.entryName, s.outputPath, s.outputExt);
    }
    if (isTooLongForHost(typed))
        refuse(dos::PathNotFound, typed, "a name longer than this system allows");
    const std::string newLeaf = storedLeaf(map.outputName);
    if (newLeaf.empty() || newLeaf == "." || newLeaf == "..")
        refuse(dos::PathNotFound, typed, "no file name");
    if (hasWildCards(newLeaf))
        refuse(dos::PathNotFound, typed,
               "wild cards make no file name (with a plain input, name the output file)");
    bool exists = false;
    if (dos::resolveName(typed, map.outputHost, exists) != 0)
        refuse(dos::PathNotFound, typed, "no such directory (an output directory must exist)");
    const std::size_t start = hostLeafStart(map.outputHost);
    // A new file gets the name the report shows; an existing one keeps its own.
    if (!exists) map.outputHost = map.outputHost.substr(0, start) + newLeaf;
    const std::string directory = start == 0 ? "." : map.outputHost.substr(0, start);
    map.outputFolder = outputFolder(folders, directory, typed);
    map.outputLeaf = map.outputHost.substr(start);
    const char* leaf = map.outputLeaf.c_str();
    struct stat info {};
    if (exists && ::fstatat(map.outputFolder, leaf, &info, 0) == 0) {
        if (S_ISDIR(info.st_mode)) refuse(dos::AccessDenied, map.outputHost, "a directory");
        if (!S_ISREG(info.st_mode)) refuse(dos::AccessDenied, map.outputHost, "not a regular file");
        if (dos::isWriteProtectedIn(map.outputFolder, map.outputLeaf))
            refuse(dos::AccessDenied, map.outputHost, "write-protected, so not replaced");
    }
    if (::faccessat(map.outputFolder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        refuse(dos::AccessDenied, map.outputHost, "no permission to write in its directory");
    return map;
}

} // namespace

OutputFolders::OutputFolders(OutputFolders&& other) noexcept
    : byPath(std::exchange(other.byPath, {})) {}

OutputFolders::~OutputFolders() {
    for (const auto& [path, folder] : byPath) ::close(folder);
}

bool isTooLongForHost(const std::string& name) {
    if (name.size() > MaxPathBytes) return true;
    std::size_t partLength = 0;
    for (const char c : name) {
        partLength = isPathEnd(c) ? 0 : partLength + 1;
        if (partLength > MaxNameBytes) return true;
    }
    return false;
}

RunPlan planRun(const RegridState& state) {
    RunPlan plan;
    const std::vector<Input> inputs = listInputs(state);
    std::map<EntryKey, std::size_t> inputAt, outputAt;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        inputAt.emplace(keyOf(inputs[i].hostPath, false), i);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        PlannedMap map = planOutput(state, inputs[i], plan.folders);
        struct stat info {};
        const bool isNew =
            ::fstatat(map.outputFolder, map.outputLeaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
        const EntryKey key = keyOf(map.outputHost, isNew);
        const auto [earlier, isFirst] = outputAt.emplace(key, i);
        if (!isFirst)
            plan.conflicts.push_back(
                {map.outputHost, "both " + plan.maps[earlier->second].inputName + " and " +
                                     map.inputName + " would be written here"});
        const auto input = inputAt.find(key);
        if (isFirst && input != inputAt.end() && input->second != i)
            plan.conflicts.push_back(
                {map.outputHost, "the output of " + map.inputName + " would replace the input " +
                                     state.inputPath + inputs[input->second].entryName});
        plan.maps.push_back(std::move(map));
    }
    return plan;
}

} // namespace regrid
