#include "pc/newfile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Tries for a free temporary name before giving up.
constexpr int TemporaryNameAttempts = 100;

bool isSameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the entry name in folder is the open file descriptor.
bool isEntryOf(int folder, const std::string& name, int descriptor) {
    struct stat entry {
    }, open{};
    return ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(descriptor, &open) == 0 && isSameFile(entry, open);
}

// The writer's lock, held while the file lives. A file system without locks has none to
// take; its files are then never taken for leftovers either.
bool lockAsWriter(int descriptor) {
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// A named file where the file system makes no unnamed ones; -1 with errno set.
int createNamed(int folder, const std::string& name, std::string& temporaryName) {
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        const std::string temporary = temporaryNameFor(name, attempt);
        const int descriptor = ::openat(folder, temporary.c_str(),
                                        O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // A cleaner may have taken the name between its making and the lock.
        if (lockAsWriter(descriptor) && isEntryOf(folder, temporary, descriptor)) {
            temporaryName = temporary;
            return descriptor;
        }
        ::close(descriptor);
    }
    errno = EEXIST;
    return -1;
}

bool isUnnamedUnsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Links an unnamed file as name in folder; false with errno set.
bool linkUnnamed(int descriptor, int folder, const std::string& name) {
    if (::linkat(descriptor, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    // Without the capability to link a descriptor itself, through its entry in /proc.
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Puts a complete file under its name: an unnamed one is linked straight there when the
// name is free, else under a temporary name renamed over the old entry in one step.
int placeFile(NewFile& file, int descriptor, bool isReplacing) {
    if (file.temporaryName.empty()) {
        if (!isReplacing && linkUnnamed(descriptor, file.folder, file.name)) return 0;
        if (!isReplacing && errno != EEXIST) return errno;
        for (int attempt = 0; file.temporaryName.empty(); ++attempt) {
            if (attempt == TemporaryNameAttempts) return EEXIST;
            const std::string temporary = temporaryNameFor(file.name, attempt);
            if (linkUnnamed(descriptor, file.folder, temporary))
                file.temporaryName = temporary;
            else if (errno != EEXIST)
                return errno;
        }
    }
    if (::renameat(file.folder, file.temporaryName.c_str(), file.folder, file.name.c_str()) != 0)
        return errno;
    file.temporaryName.clear();
    return 0;
}

// The permissions pass on, never the set-user and set-group bits, which were granted to the
// file replaced; the owner where the user may give files away. Whether the owner passed on.
bool takeOwnerAndPermissions(int descriptor, const struct stat& replaced) {
    const bool isOwnerKept = ::fchown(descriptor, replaced.st_uid, replaced.st_gid) == 0;
    ::fchmod(descriptor, replaced.st_mode & 0777);
    return isOwnerKept;
}

void closeFolder(NewFile& file) {
    if (file.folder >= 0) ::close(file.folder);
    file.folder = -1;
}

// Removes one leftover, if no writer holds it.
void removeIfAbandoned(int folder, const std::string& name) {
    const int descriptor =
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
        ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && isEntryOf(folder, name, descriptor))
        ::unlinkat(folder, name.c_str(), 0);
    ::close(descriptor);
}

} // namespace

std::string temporaryNameFor(const std::string& name, int attempt) {
    std::string temporary = std::string(TemporaryPrefix) + std::to_string(::getpid()) + "." +
                            std::to_string(attempt) + ".";
    return temporary + name.substr(0, MaxNameBytes - temporary.size());
}

int openFolder(const std::string& path) {
    return ::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int createNewFile(int folder, const std::string& name, NewFile& file) {
    file = NewFile{};
    file.name = name;
    file.folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (file.folder < 0) return errno;
    int descriptor = ::openat(file.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        lockAsWriter(descriptor);
    else if (isUnnamedUnsupported(errno))
        descriptor = createNamed(file.folder, name, file.temporaryName);
    if (descriptor >= 0) file.stream = ::fdopen(descriptor, "wb");
    if (file.stream != nullptr) return 0;
    const int error = errno;
    if (descriptor >= 0) ::close(descriptor);
    if (!file.temporaryName.empty()) ::unlinkat(file.folder, file.temporaryName.c_str(), 0);
    closeFolder(file);
    return error;
}

int completeNewFile(NewFile& file) {
    const int descriptor = ::fileno(file.stream);
    int error = std::fflush(file.stream) == 0 ? 0 : errno;
    struct stat replaced {};
    const bool isReplacing =
        ::fstatat(file.folder, file.name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0;
    if (error == 0 && isReplacing && S_ISREG(replaced.st_mode))
        takeOwnerAndPermissions(descriptor, replaced);
    if (error == 0 && isReplacing && ::fsync(descriptor) != 0) error = errno;
    if (error == 0) error = placeFile(file, descriptor, isReplacing);
    if (std::fclose(file.stream) != 0 && error == 0) error = errno;
    file.stream = nullptr;
    if (error != 0 && !file.temporaryName.empty())
        ::unlinkat(file.folder, file.temporaryName.c_str(), 0);
    closeFolder(file);
    return error;
}

void abandonNewFile(NewFile& file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    if (!file.temporaryName.empty()) ::unlinkat(file.folder, file.temporaryName.c_str(), 0);
    closeFolder(file);
}

void removeLeftovers(int folder) {
    const int scan = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0) return;
    DIR* entries = ::fdopendir(scan);
    if (entries == nullptr) {
        ::close(scan);
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(entries))
        if (std::string_view(entry->d_name).starts_with(TemporaryPrefix))
            leftovers.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : leftovers) removeIfAbandoned(folder, name);
}

} // namespace platform
