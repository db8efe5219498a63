#include "pc/searchpath.h"

#include <cstdlib>

#include "pc/filenames.h"

namespace dos {

namespace {

std::vector<std::string> dataDirectories;
bool isDataPathSet = false;  // by setDataPath
bool isDefaultTaken = false; // dataDirectories holds the default, read at its first use
std::string defaultVariable;
std::vector<std::string> defaultFolders;

// The directories of a list separated by ":", empty entries left out.
std::vector<std::string> directoriesIn(const std::string& list) {
    std::vector<std::string> directories;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) directories.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return directories;
}

std::vector<std::string> defaultDataPath() {
    if (!defaultVariable.empty())
        if (const char* variable = std::getenv(defaultVariable.c_str()))
            return directoriesIn(variable);
    return defaultFolders;
}

} // namespace

void setDataPath(std::vector<std::string> directories) {
    dataDirectories = std::move(directories);
    isDataPathSet = true;
}

const std::vector<std::string>& dataPath() {
    if (!isDataPathSet && !isDefaultTaken) {
        dataDirectories = defaultDataPath();
        isDefaultTaken = true;
    }
    return dataDirectories;
}

void resetDataPath() {
    dataDirectories.clear();
    isDataPathSet = false;
    isDefaultTaken = false;
}

void setDataPathDefault(std::string variable, std::vector<std::string> folders) {
    defaultVariable = std::move(variable);
    defaultFolders = std::move(folders);
    isDefaultTaken = false;
}

namespace {

std::string userDirectory;

} // namespace

void setUserFolder(std::string directory) {
    userDirectory = std::move(directory);
}

const std::string& userFolder() {
    return userDirectory;
}

#ifdef __EMSCRIPTEN__
// The web page has no user's files: its only files are the bundled ones.
std::string userConfigFolder(std::string_view) {
    return {};
}
#else
namespace {

bool isAbsolutePath(const char* path) {
    return path != nullptr && path[0] == '/';
}

} // namespace

// A relative XDG_CONFIG_HOME is no folder of anyone's and is passed over, as is the variable
// set empty.
std::string userConfigFolder(std::string_view programName) {
    const std::string name(programName);
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); isAbsolutePath(config))
        return joinPath(config, name);
    if (const char* home = std::getenv("HOME"); isAbsolutePath(home))
        return joinPath(joinPath(home, ".config"), name);
    return {};
}
#endif

} // namespace dos
