/*
 * Works out the candidates from the running executable's link-resolved path and from paths fixed
 * at compile time; only the folder beside the program is checked to be a directory.
 */
#include "host/bundled_data.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> bundledDataFolders(std::string_view folderName) {
    std::vector<std::string> directories;
    char executable[4096];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    std::string programDirectory;
    // On failure programDirectory stays empty, which equals no realpath result, so only the
    // install folder can be listed.
    if (length > 0) {
        // readlink writes no terminator, so the length bounds the text.
        const std::string path(executable, static_cast<std::size_t>(length));
        programDirectory = path.substr(0, path.find_last_of('/'));
        const std::string beside = programDirectory + "/../share/" + std::string(folderName);
        struct stat info {};
        if (stat(beside.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            directories.push_back(beside);
    }
#if defined(QUIVENAL_SOURCE_DATA_DIR) && defined(QUIVENAL_BINARY_DIR)
    char* buildTree = realpath(QUIVENAL_BINARY_DIR, nullptr);
    // Both sides have their links resolved, so comparing strings is enough; a program in a
    // subfolder does not match.
    if (buildTree != nullptr && programDirectory == buildTree)
        directories.emplace_back(QUIVENAL_SOURCE_DATA_DIR);
    std::free(buildTree);
#endif
#ifdef QUIVENAL_INSTALL_DATA_DIR
    directories.emplace_back(QUIVENAL_INSTALL_DATA_DIR);
#endif
    return directories;
}

} // namespace platform
