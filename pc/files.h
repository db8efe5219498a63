// DOS-style files on the host: 128-byte record files and text files, opened, created and
// replaced, every failure a DOS error code. It brings what its callers need beside it: how
// names become host paths (filenames), the directory search (search), and the user's folder
// and the data path that find the user's own and the bundled files (searchpath).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pc/filenames.h"
#include "pc/newfile.h"
#include "pc/search.h"
#include "pc/searchpath.h"
#include "pc/types.h"

namespace dos {

constexpr int RecordBytes = 128;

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

// Closes every file still open (a temporary file being written is removed).
void closeAllFiles();

} // namespace dos
