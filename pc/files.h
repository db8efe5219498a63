// DOS-style files on the host: 128-byte record files and text files, directory search by
// wild-card pattern, names resolved without regard to case, "\" as a separator, and the user's
// folder and the data path that find the user's own and the bundled files. Every failure is a
// DOS error code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pc/newfile.h"
#include "pc/types.h"

namespace dos {

constexpr int RecordBytes = 128;

// Directory entry attributes.
constexpr uint8_t ReadOnlyAttribute = 0x01;
constexpr uint8_t HiddenAttribute = 0x02;
constexpr uint8_t SystemAttribute = 0x04;
constexpr uint8_t VolumeIdAttribute = 0x08;
constexpr uint8_t DirectoryAttribute = 0x10;
constexpr uint8_t ArchiveAttribute = 0x20;
constexpr uint8_t AnyFileAttributes = 0x3F;

enum class FileMode { closed, readRecords, writeRecords, readText };

// One open file. A file created for writing has no name while it is written (or, where the
// file system cannot do that, a temporary name that directory searches never list); closeFile
// gives it its name only when it is complete, so a failed or killed run never leaves half a
// file under the name.
struct File {
    std::FILE* stream = nullptr;
    FileMode mode = FileMode::closed;
    std::string hostPath;      // the resolved host path of the file
    platform::NewFile newFile; // for writing: the file being made, which owns the stream
};

// Names of files being written, where they need one, begin with this; never listed.
constexpr std::string_view TemporaryPrefix = platform::TemporaryPrefix;

// Opening tests its own result: 0 when the file is open, else the DOS error code; then
// lastOpenFailure() says why. Only regular files are opened for reading, and an open never
// waits: a FIFO, a device or a directory is refused with AccessDenied (5), never read.
int openForReading(File& file, std::string_view name, FileMode mode);
// Creates name, or replaces the file there once closeFile completes it. The replacement keeps
// the old file's mode and, where the host allows, its owner. A file without write permission
// (for root: with no write bit at all) is not replaced: AccessDenied.
int createForWriting(File& file, std::string_view name);

// The same search through the folders given, in order ("" the current directory), and only
// those: the name resolved under each as above, an unusable file passed over with a line.
int openInFolders(File& file, std::string_view name, FileMode mode,
                  const std::vector<std::string>& folders);

// The same for a host path already resolved (resolveName): that file exactly, with no data
// path and no lookup without regard to case; nothing is said on standard error.
int openHostFile(File& file, const std::string& hostPath, FileMode mode);
int createHostFile(File& file, const std::string& hostPath);
// The same for the entry leaf of a folder opened with platform::openFolder: written into that
// folder whatever its path comes to name meanwhile. hostPath names the file in messages.
int createFileIn(File& file, int folder, const std::string& leaf, const std::string& hostPath);

// Why the last open or create above that failed did so, in a few words for a
// message ("a FIFO, not a regular file"); empty after one that succeeded.
const std::string& lastOpenFailure();

// The primitive under every read open, for a host path already resolved: opens without
// blocking (O_NONBLOCK), checks with fstat that the file is regular, and only then hands it
// over as a stream. 0 and the stream, or a DOS code and the reason in words.
int openRegularFile(const std::string& hostPath, std::FILE*& stream, std::string& why);

// Resolves name on the host as the file layer does for every open: each directory and the file
// spelled exactly as given when such an entry exists, else the first entry equal to it without
// regard to case. 0 with hostPath (the name as given in its resolved directory when no entry
// exists; exists tells), or PathNotFound when a directory on the way is missing.
int resolveName(std::string_view name, std::string& hostPath, bool& exists);

// True when the user may not write the file at hostPath (as above, root only when it has no
// write bit at all), or at leaf in a folder opened with platform::openFolder.
bool isWriteProtected(const std::string& hostPath);
bool isWriteProtectedIn(int folder, const std::string& leaf);

// A host error number in a few words for a message ("the disk is full").
std::string reasonOfErrno(int error);

// The same, raising the DOS error code as a run-time error (for callers that do not test).
void openOrFail(File& file, std::string_view name, FileMode mode);
void createOrFail(File& file, std::string_view name);

// Record files: each fails with run-time error 100 (read) or 101 (write).
void readRecords(File& file, uint8_t* destination, int count);
void writeRecords(File& file, const uint8_t* source, int count);
void seekRecord(File& file, long record);
long recordCount(File& file); // whole records in the file
long byteCount(File& file);   // the file's size in bytes

// Text files: reads one line, keeps its first maxLength characters and skips the rest of it.
// Returns false at the end of the file (nothing read); a read error raises 100.
bool readLine(File& file, std::string& line, std::size_t maxLength);
bool isAtEnd(File& file);

// Closes the file; a file being written is flushed and put in place (101 on failure).
void closeFile(File& file);
// Throws away a file being written (its target is left as it was); closes one being read.
void abandonFile(File& file);

// Directory search by a DOS pattern ("MAP*.EGA", "NEW\\*.MAP") with an attribute mask.
struct SearchEntry {
    std::string name; // the name as stored on the host (no directory part)
    uint8_t attributes = 0;
    uint32_t size = 0;
    bool isInSearchPath = false; // found in the user's folder or a data directory
};
struct Search {
    std::vector<SearchEntry> matches;
    std::size_t next = 0;
};
// 0 and the first entry, or a DOS code (18 no more files, 3 path not found).
int findFirst(Search& search, std::string_view pattern, uint8_t attributes, SearchEntry& entry);
int findNext(Search& search, SearchEntry& entry);
// The same search that lists the matches where the pattern points and, after them, those of
// the user's folder and those of the first data directory that has any.
int findFirstWithData(Search& search, std::string_view pattern, uint8_t attributes,
                      SearchEntry& entry);

// True when a DOS pattern with "*" and "?" matches a name (without regard to case).
bool matchesPattern(std::string_view pattern, std::string_view name);

// The data path: directories searched, in order, for a file opened for reading that is not
// found where it is named. An empty list turns the path off.
// By default the path is QUIVENAL_DATA (directories separated by ":"; set but empty turns it
// off) or else the bundled data directories; --data=DIR replaces it.
void setDataPath(std::vector<std::string> directories);
const std::vector<std::string>& dataPath();
void resetDataPath(); // back to the default (for tests)

// The user's own folder, searched after the current directory and before the data path, by
// opens for reading and by directory searches alike; it is only ever read. "" (the default)
// for none: a program that keeps no files of the user's sets none.
void setUserFolder(std::string directory);
const std::string& userFolder();

// Where a program keeps its user's files: $XDG_CONFIG_HOME/NAME, else (the variable unset,
// empty or relative) $HOME/.config/NAME; "" when HOME is no absolute path either.
std::string userConfigFolder(std::string_view programName);

// True when path is a directory (or a link to one).
bool isDirectory(const std::string& path);

// The current directory as an absolute path ("" when it cannot be told).
std::string currentDirectory();

// True when both paths lead to one file (a link, another spelling of a folder).
bool isSameFile(const std::string& a, const std::string& b);

// Closes every file still open (a temporary file being written is removed).
void closeAllFiles();

} // namespace dos
