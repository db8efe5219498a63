// Inputs handed to the file layer without a disk: each memory file is a memfd whose contents
// are replaced for every input and which the file layer opens by its /proc/self/fd name, or
// under a fixed name through a link in a scratch folder. The folder is made once per run and
// removed at exit, so no input writes anything to disk and no run leaves anything behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzfiles {

struct MemoryFile {
    int descriptor = -1;
    std::string path; // /proc/self/fd/N: opens the memory file itself
};

// A new, empty memory file; aborts when the host has none.
MemoryFile makeMemoryFile(const char* label);

// The file now holds exactly these bytes.
void setContents(const MemoryFile& file, const uint8_t* data, std::size_t size);
void setContents(const MemoryFile& file, std::string_view text);

// The run's scratch folder in /tmp, made on first use and removed at exit; folders that runs
// ended by a finding left behind go when the next run makes its own.
const std::string& scratchFolder();

// A link named name in the scratch folder that opens the memory file; returns its path.
std::string linkInScratchFolder(const MemoryFile& file, std::string_view name);

// Makes the scratch folder the current one while it lives, so that a name without a folder
// finds a link there, and the fuzzer's own relative paths keep working once it ends.
class InScratchFolder {
  public:
    InScratchFolder();
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;
};

} // namespace fuzzfiles
