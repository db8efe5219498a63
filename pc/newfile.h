// Files written whole: a new file has no name until it is complete, then takes its name in
// one step, replacing whatever entry was there (a link is replaced, never written through).
// Where the file system cannot make unnamed files, or for the moment between linking a
// complete file and renaming it over an old one, the file has a temporary name that begins
// TemporaryPrefix. A writer holds a lock on its file while it lives, so a later run can tell
// a killed run's leftovers from a file still being written, and remove them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

constexpr std::string_view TemporaryPrefix = ".~part.";
// The longest name one folder entry takes on the host.
constexpr std::size_t MaxNameBytes = 255;

struct NewFile {
    std::FILE* stream = nullptr; // written by the caller
    int folder = -1;             // the file's own descriptor of its folder
    std::string name;            // the entry it becomes in the folder
    std::string temporaryName;   // "" while the file has no name
};

// Opens a folder to make files in; a descriptor, or -1 with errno set.
int openFolder(const std::string& path);

// Starts the file that is to become name in folder (a descriptor, which the caller keeps).
// 0, or the errno value of the failure.
int createNewFile(int folder, const std::string& name, NewFile& file);

// Flushes the file and puts it in place, then closes it. A regular file it replaces gives it
// its owner (where the host allows) and its permissions without the set-user, set-group and
// sticky bits; otherwise it keeps a new file's. It is on disk before it replaces a file, so a
// crash leaves one of the two whole. 0, or the errno value of the failure, the entry then as
// it was.
int completeNewFile(NewFile& file);

// Closes the file and throws it away; the entry stays as it was.
void abandonNewFile(NewFile& file);

// Removes what killed runs left in folder: regular files whose names begin TemporaryPrefix and
// that no live writer holds.
void removeLeftovers(int folder);

// A temporary name for name, unique to this process and attempt, never longer than a name
// the host takes.
std::string temporaryNameFor(const std::string& name, int attempt);

} // namespace platform
