// DOS-style files on the host: 128-byte record files and text files, directory search by
// wild-card pattern, names resolved without regard to case, "\" as a separator, and the data
// path that finds the bundled files. Every failure is a DOS error code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

constexpr int RecordBytes = 128;

// DOS error codes the file layer reports.
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int NoMoreFiles = 18;
constexpr int DiskReadError = 100;
constexpr int DiskWriteError = 101;
constexpr int FileNotOpen = 103;
constexpr int FileNotOpenForInput = 104;
constexpr int FileNotOpenForOutput = 105;

// Directory entry attributes.
constexpr uint8_t ReadOnlyAttribute = 0x01;
constexpr uint8_t HiddenAttribute = 0x02;
constexpr uint8_t SystemAttribute = 0x04;
constexpr uint8_t VolumeIdAttribute = 0x08;
constexpr uint8_t DirectoryAttribute = 0x10;
constexpr uint8_t ArchiveAttribute = 0x20;
constexpr uint8_t AnyFileAttributes = 0x3F;

enum class FileMode { closed, readRecords, writeRecords, readText };

// One open file. A file created for writing is written to a temporary name beside its
// target and put in place by closeFile, so a failed run never leaves half a file.
struct File {
    std::FILE* stream = nullptr;
    FileMode mode = FileMode::closed;
    std::string hostPath; // the resolved host path of the file
    std::string tempPath; // for writing: the temporary file renamed over hostPath on close
};

// Opening tests its own result: 0 when the file is open, else the DOS error code.
int openForReading(File& file, std::string_view name, FileMode mode);
int createForWriting(File& file, std::string_view name);

// The same, raising the DOS error code as a run-time error (for callers that do not test).
void openOrFail(File& file, std::string_view name, FileMode mode);
void createOrFail(File& file, std::string_view name);

// Record files: each fails with run-time error 100 (read) or 101 (write).
void readRecords(File& file, uint8_t* destination, int count);
void writeRecords(File& file, const uint8_t* source, int count);
void seekRecord(File& file, long record);
long recordCount(File& file); // whole records in the file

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
};
struct Search {
    std::vector<SearchEntry> matches;
    std::size_t next = 0;
};
// 0 and the first entry, or a DOS code (18 no more files, 3 path not found).
int findFirst(Search& search, std::string_view pattern, uint8_t attributes, SearchEntry& entry);
int findNext(Search& search, SearchEntry& entry);

// True when a DOS pattern with "*" and "?" matches a name (without regard to case).
bool matchesPattern(std::string_view pattern, std::string_view name);

// The data path: directories searched, in order, for a file opened for reading that is not
// found where it is named. An empty list turns the path off.
// By default the path is QUIVENAL_DATA (directories separated by ":"; set but empty turns it
// off) or else the bundled data directories; --data=DIR replaces it.
void setDataPath(std::vector<std::string> directories);
const std::vector<std::string>& dataPath();
void resetDataPath(); // back to the default (for tests)

// Closes every file still open (a temporary file being written is removed).
void closeAllFiles();

} // namespace dos
