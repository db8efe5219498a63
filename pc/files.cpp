// DOS-style files on the host: opening, creating and replacing them, 128-byte records and
// text lines, every failure a DOS code. Names become host paths in filenames.cpp.
#include "pc/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/backend.h"
#include "pc/diagnostics.h"
#include "pc/filenames.h"

namespace dos {

namespace {

// The streams open now, so that closeAllFiles can end them even when their File is gone.
struct OpenStream {
    std::FILE* stream;
    platform::NewFile newFile; // of a file being written
};
// A File counts as open only while its stream is listed here. The list holds its own copy of
// newFile, so a file being written can be thrown away without its File.
std::vector<OpenStream> openStreams;

// The one place where host errors become DOS codes.
int dosCodeOfErrno(int error, int fallback) {
    // The fallback is the caller's choice for an error not listed: a failed open gives
    // AccessDenied, a failed fdopen TooManyOpenFiles.
    switch (error) {
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
        return PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
        return AccessDenied;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    default:
        return fallback;
    }
}

// Shared by the opens and creates: failed sets it, adopt clears it, and openOrFail and
// createOrFail put it in their messages.
std::string lastFailure;

int failed(int code, std::string why) {
    lastFailure = std::move(why);
    return code;
}

std::string kindOfSpecialFile(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "a directory, not a file";
    if (S_ISFIFO(info.st_mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device, not a regular file";
    if (S_ISSOCK(info.st_mode)) return "a socket, not a regular file";
    return "not a regular file";
}

void track(File& file) {
    openStreams.push_back({file.stream, file.newFile});
}

// The open succeeded: the file reads (or writes) the stream from now on.
int adopt(File& file, std::FILE* stream, FileMode mode, const std::string& hostPath,
          const platform::NewFile& newFile = {}) {
    file.stream = stream;
    file.mode = mode;
    file.hostPath = hostPath;
    file.newFile = newFile;
    track(file);
    lastFailure.clear();
    return 0;
}

// Closes an open stream; a file being written is thrown away.
void endStream(std::FILE* stream, platform::NewFile& newFile) {
    // A set newFile.stream marks a file being written. The NewFile owns that stream, so it is
    // ended through abandonNewFile and not by fclose as well.
    if (newFile.stream != nullptr)
        platform::abandonNewFile(newFile);
    else
        std::fclose(stream);
}

// Whatever else is asked for, even writeRecords, becomes readRecords, so a stream opened for
// reading never passes the output test in requireOpen.
FileMode readModeOf(FileMode mode) {
    return mode == FileMode::readText ? FileMode::readText : FileMode::readRecords;
}

// A stream closeAllFiles has ended is no longer the file's.
bool isTracked(const File& file) {
    // Only the pointer is compared, never followed, because the stream it names may have been
    // closed already.
    return std::any_of(openStreams.begin(), openStreams.end(),
                       [&](const OpenStream& open) { return open.stream == file.stream; });
}

void untrack(File& file) {
    std::erase_if(openStreams, [&](const OpenStream& open) { return open.stream == file.stream; });
}

[[noreturn]] void fail(int code, const std::string& what) {
    throw RunError(code, what);
}

// The open test comes first, so a closed file is reported as not open, whichever direction was
// wanted. Both read modes pass for input: records and lines can be read from either.
void requireOpen(const File& file, bool forInput) {
    if (file.mode == FileMode::closed || file.stream == nullptr || !isTracked(file))
        fail(FileNotOpen, "file not open");
    const bool readable = file.mode == FileMode::readRecords || file.mode == FileMode::readText;
    if (forInput && !readable) fail(FileNotOpenForInput, "file not open for input");
    if (!forInput && file.mode != FileMode::writeRecords)
        fail(FileNotOpenForOutput, "file not open for output");
}

} // namespace

std::string reasonOfErrno(int error) {
    switch (error) {
    case ENOENT:
        return "no such file";
    case ENOTDIR:
        return "no such directory";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "a read-only file system";
    case ENAMETOOLONG:
        return "a name longer than this system allows";
    case ENOSPC:
        return "the disk is full";
    case EFBIG:
        return "the file would outgrow the size limit";
    default:
        return std::strerror(error);
    }
}

int openRegularFile(const std::string& hostPath, std::FILE*& stream, std::string& why) {
    stream = nullptr;
    why.clear();
    // O_NONBLOCK keeps the open itself from waiting on a FIFO without a writer or on a device;
    // nothing is read before fstat has shown a regular file.
    const int descriptor = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        why = reasonOfErrno(errno);
        return dosCodeOfErrno(errno, AccessDenied);
    }
    struct stat info {};
    // The test is made on the descriptor, not the path, so the file examined is the very one
    // opened, even if the name has since come to mean another.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = ::fstat(descriptor, &info) != 0 ? reasonOfErrno(errno) : kindOfSpecialFile(info);
        ::close(descriptor);
        return AccessDenied;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    // Waiting was a danger only in the open itself; a file known to be regular goes back to
    // ordinary blocking reads.
    if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    stream = ::fdopen(descriptor, "rb");
    if (stream == nullptr) {
        why = reasonOfErrno(errno);
        ::close(descriptor);
        return dosCodeOfErrno(errno, TooManyOpenFiles);
    }
    return 0;
}

int openForReading(File& file, std::string_view name, FileMode mode) {
    // Where the name points, then, for a relative name, the user's folder and each data
    // directory in turn.
    std::vector<std::string> folders = {""};
    // An absolute name is looked for once only: resolveDirectory drops the base for it, so further
    // folders would lead to the same place.
    if (!splitName(name).isAbsolute) {
        // An empty user folder would mean the current directory, which is in the list already.
        if (!userFolder().empty()) folders.push_back(userFolder());
        folders.insert(folders.end(), dataPath().begin(), dataPath().end());
    }
    return openInFolders(file, name, mode, folders);
}

int openInFolders(File& file, std::string_view name, FileMode mode,
                  const std::vector<std::string>& bases) {
    // What the File held is given up before the search, so it ends closed even when nothing is
    // found.
    if (file.mode != FileMode::closed) abandonFile(file);
    const SplitName split = splitName(name);
    // A file found that cannot be opened (a FIFO, a directory, a dangling link, one not
    // readable) is passed over as if it were not there, and said so.
    struct PassedOver {
        std::string hostPath;
        int code;
        std::string why;
    };
    std::vector<PassedOver> passedOver;
    int code = FileNotFound;
    std::string hostPath;
    std::FILE* stream = nullptr;
    for (std::size_t i = 0; i < bases.size() && stream == nullptr; ++i) {
        const int found = resolveExisting(bases[i], split, hostPath);
        if (found != 0) {
            // Only the first folder decides between the two codes. For "SUB\A.DAT" with no SUB in
            // the first folder the result is PathNotFound, even if a later folder has SUB but no
            // A.DAT in it.
            if (i == 0) code = found;
            continue;
        }
        std::string why;
        if (const int openCode = openRegularFile(hostPath, stream, why)) {
            // Found in its directory, yet not there to open: a link that leads nowhere.
            if (openCode == FileNotFound) why = "a link to a file that is not there";
            passedOver.push_back({hostPath, openCode, why});
        }
    }
    // The lines wait until the search is over, because they name the file read instead. By then
    // hostPath is that of the opened file, as the loop stops at the first success.
    for (const PassedOver& skipped : passedOver)
        warn(skipped.hostPath,
             skipped.why + ": " + (stream != nullptr ? hostPath + " is read instead" : "not read"));
    // A file that was there but unusable outranks one not found: the caller gets the code and
    // reason of the first passed over.
    if (stream == nullptr && !passedOver.empty())
        return failed(passedOver.front().code, passedOver.front().why);
    if (stream == nullptr)
        return failed(code, code == PathNotFound ? "no such directory" : "no such file");
    return adopt(file, stream, readModeOf(mode), hostPath);
}

bool isWriteProtected(const std::string& hostPath) {
    return isWriteProtectedIn(AT_FDCWD, hostPath);
}

bool isWriteProtectedIn(int folder, const std::string& leaf) {
    struct stat info {};
    // A missing file is not protected, so a new name can be created.
    if (::fstatat(folder, leaf.c_str(), &info, 0) != 0) return false;
    // Root may write anything; a file that no one may write is still taken as protected.
    if (::geteuid() == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // AT_EACCESS asks for the effective user, whose rights a write would use; the plain check
    // takes the real one.
    return ::faccessat(folder, leaf.c_str(), W_OK, AT_EACCESS) != 0;
}

int createForWriting(File& file, std::string_view name) {
    if (file.mode != FileMode::closed) abandonFile(file);
    const SplitName split = splitName(name);
    // An empty leaf comes from a name such as "SUB\". The wild-card test covers the whole name,
    // directory part included.
    if (split.leaf.empty() || split.leaf == "." || split.leaf == ".." || hasWildCard(name))
        return failed(PathNotFound, "not a name a file can have");
    std::string directory;
    if (const int code = resolveDirectory("", split.directory, directory))
        return failed(code, "no such directory");
    std::string leaf = split.leaf;
    std::string found;
    // An existing entry keeps its spelling: creating "a.dat" beside "A.DAT" replaces "A.DAT" and
    // adds no second file.
    if (findEntry(directory, leaf, found)) leaf = found;
    return createHostFile(file, joinPath(directory, leaf));
}

int createHostFile(File& file, const std::string& hostPath) {
    const std::size_t slash = hostPath.rfind('/');
    // The slash stays on the directory, so "/A.DAT" gives "/" and not an empty name; "OUT/A.DAT"
    // gives "OUT/" and "A.DAT".
    const std::string directory = slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
    const int folder = platform::openFolder(directory);
    if (folder < 0) return failed(dosCodeOfErrno(errno, AccessDenied), reasonOfErrno(errno));
    const std::string leaf = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    const int code = createFileIn(file, folder, leaf, hostPath);
    ::close(folder);
    return code;
}

int createFileIn(File& file, int folder, const std::string& leaf, const std::string& hostPath) {
    if (file.mode != FileMode::closed) abandonFile(file);
    struct stat info {};
    if (::fstatat(folder, leaf.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode))
        return failed(AccessDenied, "a directory, not a file");
    // Tested here because the new file takes over the name without writing into the old one, so
    // the old file's own permission would not otherwise count. Both refusals come before anything
    // is made.
    if (isWriteProtectedIn(folder, leaf)) return failed(AccessDenied, "write-protected");
    platform::NewFile newFile;
    if (const int error = platform::createNewFile(folder, leaf, newFile))
        return failed(dosCodeOfErrno(error, AccessDenied), reasonOfErrno(error));
    return adopt(file, newFile.stream, FileMode::writeRecords, hostPath, newFile);
}

int openHostFile(File& file, const std::string& hostPath, FileMode mode) {
    if (file.mode != FileMode::closed) abandonFile(file);
    std::FILE* stream = nullptr;
    std::string why;
    if (const int code = openRegularFile(hostPath, stream, why)) return failed(code, why);
    return adopt(file, stream, readModeOf(mode), hostPath);
}

// The reference shows the one shared string, so the next open or create changes it; copy it to
// keep the reason.
const std::string& lastOpenFailure() {
    return lastFailure;
}

void openOrFail(File& file, std::string_view name, FileMode mode) {
    if (const int code = openForReading(file, name, mode))
        fail(code, std::string(name) + ": " + lastFailure);
}

void createOrFail(File& file, std::string_view name) {
    if (const int code = createForWriting(file, name))
        fail(code, std::string(name) + ": cannot create: " + lastFailure);
}

void readRecords(File& file, uint8_t* destination, int count) {
    // A long load is seen as it happens in the window.
    platform::pump();
    requireOpen(file, true);
    if (count <= 0) return;
    // Widened before multiplying: 20,000,000 records are 2,560,000,000 bytes, more than a 32-bit
    // int holds.
    const std::size_t bytes = static_cast<std::size_t>(count) * RecordBytes;
    // Anything short of the full count is a failure: three records ask for 384 bytes, and 300 left
    // raise the error. The destination may be partly filled by then, and must have room for all of
    // them.
    if (std::fread(destination, 1, bytes, file.stream) != bytes)
        fail(DiskReadError, file.hostPath + (std::ferror(file.stream)
                                                 ? ": cannot read: " + reasonOfErrno(errno)
                                                 : std::string(": ends before the records read")));
}

void writeRecords(File& file, const uint8_t* source, int count) {
    requireOpen(file, false);
    if (count <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(count) * RecordBytes;
    if (std::fwrite(source, 1, bytes, file.stream) != bytes)
        fail(DiskWriteError, file.hostPath + ": cannot write: " + reasonOfErrno(errno));
}

void seekRecord(File& file, long record) {
    if (file.mode == FileMode::closed || file.stream == nullptr || !isTracked(file))
        fail(FileNotOpen, "file not open");
    // A record equal to the count is allowed and stands at the end, where the next one would be
    // written. In a file of 1000 bytes, records 0 to 7 can be sought, 7 being byte 896.
    if (record < 0 || record > recordCount(file) ||
        std::fseek(file.stream, record * RecordBytes, SEEK_SET) != 0)
        fail(DiskReadError, "seek outside " + file.hostPath);
}

long recordCount(File& file) {
    // The division drops a last partial record: 1000 bytes count as 7 records, with 104 bytes
    // over.
    return byteCount(file) / RecordBytes;
}

long byteCount(File& file) {
    if (file.mode == FileMode::closed || file.stream == nullptr || !isTracked(file))
        fail(FileNotOpen, "file not open");
    // Bytes written may still be in the stream's buffer, where fstat does not see them.
    std::fflush(file.stream);
    struct stat info {};
    if (::fstat(::fileno(file.stream), &info) != 0) fail(DiskReadError, "cannot size a file");
    return static_cast<long>(info.st_size);
}

// A line ends at LF, CR or CR LF; Ctrl+Z (26) ends the text, as on DOS. A file is read by
// one thread only, so its characters are taken without locking the stream for each.
bool readLine(File& file, std::string& line, std::size_t maxLength) {
    platform::pump();
    requireOpen(file, true);
    line.clear();
    int c = getc_unlocked(file.stream);
    // The first character is tested apart from the loop to tell the end of the text from an empty
    // line: a lone LF returns true with an empty line, the end returns false.
    if (c == EOF || c == 26) {
        // Ctrl+Z goes back on the stream, so each later call, and isAtEnd, meets it again and the
        // text stays ended.
        if (c == 26) std::ungetc(c, file.stream);
        if (std::ferror(file.stream)) fail(DiskReadError, "cannot read " + file.hostPath);
        return false;
    }
    while (c != EOF && c != '\n' && c != 26) {
        if (c == '\r') {
            const int next = getc_unlocked(file.stream);
            // Only an LF belongs to the CR before it; another character is the start of the next
            // line and is put back.
            if (next != '\n' && next != EOF) std::ungetc(next, file.stream);
            break;
        }
        // Characters past maxLength are still read, just not kept: "ABCDEF" with a limit of 4
        // gives "ABCD", and the next call starts on the following line.
        if (line.size() < maxLength) line.push_back(static_cast<char>(c));
        c = getc_unlocked(file.stream);
    }
    // Text right before Ctrl+Z counts as a line without an ending: "AB" and Ctrl+Z give "AB" and
    // true, then false.
    if (c == 26) std::ungetc(c, file.stream);
    if (std::ferror(file.stream)) fail(DiskReadError, "cannot read " + file.hostPath);
    return true;
}

bool isAtEnd(File& file) {
    requireOpen(file, true);
    const int c = std::getc(file.stream);
    if (c == EOF) return true;
    std::ungetc(c, file.stream);
    return c == 26;
}

void closeFile(File& file) {
    // Closing twice, or after closeAllFiles, comes here: the old stream pointer is forgotten, not
    // used.
    if (file.mode == FileMode::closed || file.stream == nullptr || !isTracked(file)) {
        file = File{};
        return;
    }
    untrack(file);
    const std::string hostPath = file.hostPath;
    platform::NewFile newFile = file.newFile;
    std::FILE* stream = file.stream;
    const bool isWriting = file.mode == FileMode::writeRecords;
    // The File is emptied and untracked before completion, which can fail and throw. It is then
    // already closed, and closeAllFiles will not end the same stream again.
    file = File{};
    if (!isWriting) {
        std::fclose(stream);
        return;
    }
    if (const int error = platform::completeNewFile(newFile))
        fail(DiskWriteError, hostPath + ": cannot write: " + reasonOfErrno(error));
}

void abandonFile(File& file) {
    // A stream no longer tracked has been ended elsewhere, so only the File is reset. No failure
    // is raised here, unlike in closeFile.
    if (file.stream != nullptr && isTracked(file)) {
        untrack(file);
        endStream(file.stream, file.newFile);
    }
    file = File{};
}

void closeAllFiles() {
    // Files still being written are thrown away, not completed: one that closeFile did not reach
    // before the program ended leaves its target as it was. The File objects keep their old
    // pointers, which is why the other functions ask isTracked first.
    for (OpenStream& open : openStreams) endStream(open.stream, open.newFile);
    openStreams.clear();
}

} // namespace dos
