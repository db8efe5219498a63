/*
 * Backs each fuzz input with an anonymous memory file that code can open by path. A target makes
 * the file once, may link it into the per-process scratch folder, then replaces its contents
 * before each input; path and link stay good because the descriptor is never closed here. Failed
 * setup calls abort.
 */
#include "fuzz/memory_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace fuzzfiles {

MemoryFile makeMemoryFile(const char* label) {
    MemoryFile file;
    file.descriptor = ::memfd_create(label, MFD_CLOEXEC);
    if (file.descriptor < 0) std::abort();
    file.path = "/proc/self/fd/" + std::to_string(file.descriptor);
    return file;
}

void setContents(const MemoryFile& file, const uint8_t* data, std::size_t size) {
    // Emptying first drops the tail of a longer earlier input.
    if (::ftruncate(file.descriptor, 0) != 0) std::abort();
    std::size_t written = 0;
    while (written < size) {
        const ssize_t step =
            ::pwrite(file.descriptor, data + written, size - written, static_cast<off_t>(written));
        if (step <= 0) std::abort();
        written += static_cast<std::size_t>(step);
    }
}

void setContents(const MemoryFile& file, std::string_view text) {
    setContents(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

namespace {

constexpr std::string_view ScratchPrefix = "/tmp/quivenal_fuzz_";

// A run that ends on a finding leaves at once, without exit handlers, and so leaves its
// folder: the next run removes the folders of ours whose process is gone.
void removeFoldersOfEndedRuns() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", ignored)) {
        const std::string path = entry.path().string();
        struct stat info {};
        if (!path.starts_with(ScratchPrefix) || ::lstat(path.c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // Parsing stops at the underscore: "/tmp/quivenal_fuzz_4711_Ab12Cd" gives 4711. A name
        // without digits gives 0, which must not reach kill, where 0 means the caller's process
        // group.
        const long pid = std::strtol(path.c_str() + ScratchPrefix.size(), nullptr, 10);
        // Signal 0 only tests for existence; EPERM would mean a live process, so only ESRCH counts
        // as gone.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(path, ignored);
    }
}

} // namespace

const std::string& scratchFolder() {
    static const std::string folder = [] {
        removeFoldersOfEndedRuns();
        std::string pattern = std::string(ScratchPrefix) + std::to_string(::getpid()) + "_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        // atexit takes a plain function pointer, so the lambda cannot capture the path.
        // Constructed before the handler is registered, this string is destroyed after it runs.
        static std::string made;
        made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

std::string linkInScratchFolder(const MemoryFile& file, std::string_view name) {
    const std::string link = scratchFolder() + "/" + std::string(name);
    // symlink fails on an existing name, so each name can be linked once per run.
    if (::symlink(file.path.c_str(), link.c_str()) != 0) std::abort();
    return link;
}

namespace {

// The folder the run started in, held open so that returning to it needs no name.
int startFolder() {
    static const int descriptor = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) std::abort();
    return descriptor;
}

} // namespace

InScratchFolder::InScratchFolder() {
    // Must precede chdir: the first call records the current folder, which afterwards would be the
    // scratch folder.
    startFolder();
    if (::chdir(scratchFolder().c_str()) != 0) std::abort();
}

InScratchFolder::~InScratchFolder() {
    if (::fchdir(startFolder()) != 0) std::abort();
}

} // namespace fuzzfiles
