// DOS-style files on the host: names resolved without regard to case, "\" as a separator,
// the data path, 128-byte records, text lines and the directory search.
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/exitchain.h"

namespace dos {

namespace {

std::vector<std::string> dataDirectories;
// An empty list is a valid setting that turns the path off, so this flag, not emptiness, tells
// dataPath whether the default still has to be worked out.
bool isDataPathSet = false;
// The streams open now, so that closeAllFiles can end them even when their File is gone.
struct OpenStream {
    std::FILE* stream;
    // Empty for a stream opened for reading; closeAllFiles removes a file on disk when this is
    // set.
    std::string tempPath;
};
std::vector<OpenStream> openStreams;

// The one place where host errors become DOS codes.
int dosCodeOfErrno(int error, int fallback) {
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
        // An error with no case above takes the caller's code; openForReading and createForWriting
        // both pass AccessDenied.
        return fallback;
    }
}

// The casts matter because toupper is undefined for negative values, which a plain char above 127
// can have.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The entry of directory whose name equals name without regard to case: the exact name when
// it exists, else the first such entry in byte order.
bool findEntry(const std::string& directory, const std::string& name, std::string& found) {
    // opendir and the joined path need a real name, so the empty string that stands for the
    // current directory becomes "." here.
    const std::string dir = directory.empty() ? "." : directory;
    if (name == "." || name == ".." || exists(joinPath(dir, name))) {
        found = name;
        return exists(joinPath(dir, name));
    }
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return false;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(stream))
        if (equalsIgnoringCase(entry->d_name, name)) candidates.emplace_back(entry->d_name);
    ::closedir(stream);
    if (candidates.empty()) return false;
    // readdir promises no order, so sorting makes the choice repeatable. With "Map.dat" and
    // "MAP.dat" on disk and "map.dat" asked for, "MAP.dat" is taken, as "A" sorts before "a".
    std::sort(candidates.begin(), candidates.end());
    found = candidates.front();
    return true;
}

// A DOS name in host form: "\" becomes "/", trailing dots of the last part are dropped.
struct SplitName {
    std::string directory; // "" for the current directory; ends without "/" (or is "/")
    std::string leaf;
    bool isAbsolute = false;
};

// "NEW\A.MAP" gives directory "NEW" and leaf "A.MAP". "\A.MAP" gives directory "/" and is
// absolute. "NEW\" gives an empty leaf, which callers must handle.
SplitName splitName(std::string_view name) {
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    SplitName split;
    split.isAbsolute = !path.empty() && path.front() == '/';
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        split.leaf = path;
    } else {
        split.directory = slash == 0 ? "/" : path.substr(0, slash);
        split.leaf = path.substr(slash + 1);
    }
    // "README." becomes "README". The names "." and ".." are left whole because they stand for
    // directories, not for a name with an empty extension.
    while (!split.leaf.empty() && split.leaf.back() == '.' && split.leaf != "." &&
           split.leaf != "..")
        split.leaf.pop_back();
    return split;
}

// Resolves a directory part component by component without regard to case, under base.
// Returns 0 or PathNotFound.
int resolveDirectory(const std::string& base, const std::string& directory, std::string& resolved) {
    // An empty directory part leaves base as the answer, and an empty base means the current
    // directory. A leading "/" below drops base altogether.
    resolved = base;
    if (directory.empty()) return 0;
    std::size_t start = 0;
    if (directory.front() == '/') {
        resolved = "/";
        start = 1;
    }
    while (start <= directory.size()) {
        std::size_t end = directory.find('/', start);
        if (end == std::string::npos) end = directory.size();
        const std::string part = directory.substr(start, end - start);
        start = end + 1;
        // Doubled separators, and the one at the end of a base-like name such as "A//B", give
        // empty parts that do not change the path.
        if (part.empty()) continue;
        std::string found;
        if (!findEntry(resolved, part, found)) return PathNotFound;
        // The path grows by the host's spelling, not the caller's, so the next lookup opens the
        // right directory: for "Game/maps", "" becomes "game" and then "game/MAPS" if those are
        // the stored names.
        resolved = joinPath(resolved, found);
        if (!isDirectory(resolved)) return PathNotFound;
    }
    return 0;
}

// Finds an existing file (or directory) named name under base. 0, FileNotFound or PathNotFound.
int resolveExisting(const std::string& base, const SplitName& split, std::string& hostPath) {
    std::string directory;
    if (const int code = resolveDirectory(base, split.directory, directory)) return code;
    // The leaf is empty when the name is empty or ends in a separator. hostPath is written on
    // success alone, so a caller can try several bases with the same string.
    if (split.leaf.empty()) return FileNotFound;
    std::string found;
    if (!findEntry(directory, split.leaf, found)) return FileNotFound;
    hostPath = joinPath(directory, found);
    return 0;
}

bool hasWildCard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// The temporary path is copied beside the stream, so the clean-up does not depend on the File
// still existing.
void track(File& file) {
    openStreams.push_back({file.stream, file.tempPath});
}

// A stream closeAllFiles has ended is no longer the file's.
bool isTracked(const File& file) {
    return std::any_of(openStreams.begin(), openStreams.end(),
                       [&](const OpenStream& open) { return open.stream == file.stream; });
}

void untrack(File& file) {
    std::erase_if(openStreams, [&](const OpenStream& open) { return open.stream == file.stream; });
}

[[noreturn]] void fail(int code, const std::string& what) {
    throw RunError(code, what);
}

// The open check comes first, so a closed file gives 103 whatever the direction; a file open the
// wrong way gives 104 for input or 105 for output. Text and record reading both count as input.
void requireOpen(const File& file, bool forInput) {
    if (file.mode == FileMode::closed || file.stream == nullptr || !isTracked(file))
        fail(FileNotOpen, "file not open");
    const bool readable = file.mode == FileMode::readRecords || file.mode == FileMode::readText;
    if (forInput && !readable) fail(FileNotOpenForInput, "file not open for input");
    if (!forInput && file.mode != FileMode::writeRecords)
        fail(FileNotOpenForOutput, "file not open for output");
}

std::vector<std::string> defaultDataPath() {
    if (const char* variable = std::getenv("QUIVENAL_DATA")) {
        std::vector<std::string> directories;
        std::string list = variable;
        std::size_t start = 0;
        // Empty entries are dropped: "a::b" gives two directories and "" gives none. Returning
        // after the loop keeps the bundled directories out whenever the variable is set.
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) directories.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return directories;
    }
    // An installed program finds the data installed beside it (PREFIX/bin and
    // PREFIX/share/quivenal), wherever the prefix was moved; a program run from its build
    // tree finds the source tree's data/.
    std::vector<std::string> directories;
    char executable[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0) {
        std::string beside(executable, static_cast<std::size_t>(length));
        // The cut keeps the last "/", so "/opt/bin/game" gives "/opt/bin/../share/quivenal". It is
        // added only if it is a directory now.
        beside = beside.substr(0, beside.find_last_of('/') + 1) + "../share/quivenal";
        struct stat info {};
        if (stat(beside.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            directories.push_back(beside);
    }
#ifdef QUIVENAL_SOURCE_DATA_DIR
    // Order is precedence, since a file is taken from the first directory that has it. These two
    // are added without a test; a missing directory just fails its lookup and the search moves on.
    directories.emplace_back(QUIVENAL_SOURCE_DATA_DIR);
#endif
#ifdef QUIVENAL_INSTALL_DATA_DIR
    directories.emplace_back(QUIVENAL_INSTALL_DATA_DIR);
#endif
    return directories;
}

} // namespace

int openForReading(File& file, std::string_view name, FileMode mode) {
    // A File that is still open is given up first. If it was being written, its temporary file is
    // removed and its target is left alone; call closeFile before reuse to keep the data.
    if (file.mode != FileMode::closed) abandonFile(file);
    const SplitName split = splitName(name);
    std::string hostPath;
    int code = resolveExisting("", split, hostPath);
    // The place named by the caller wins over the data path, and an absolute name does not use the
    // path. If no directory helps, the code from the first attempt is returned, so a missing
    // directory still reports PathNotFound.
    if (code != 0 && !split.isAbsolute) {
        for (const std::string& directory : dataPath()) {
            if (resolveExisting(directory, split, hostPath) == 0) {
                code = 0;
                break;
            }
        }
    }
    if (code != 0) return code;
    // fopen can open a directory for reading on Linux and fail later at the first read, so
    // directories are turned away here.
    if (isDirectory(hostPath)) return AccessDenied;
    std::FILE* stream = std::fopen(hostPath.c_str(), "rb");
    if (stream == nullptr) return dosCodeOfErrno(errno, AccessDenied);
    file.stream = stream;
    // Whatever mode is passed, the file ends up open for reading: anything but readText is taken
    // as record reading.
    file.mode = mode == FileMode::readText ? FileMode::readText : FileMode::readRecords;
    file.hostPath = hostPath;
    file.tempPath.clear();
    track(file);
    return 0;
}

int createForWriting(File& file, std::string_view name) {
    if (file.mode != FileMode::closed) abandonFile(file);
    const SplitName split = splitName(name);
    // The wild-card test covers the whole name, directory part included, because creation expands
    // no patterns.
    if (split.leaf.empty() || split.leaf == "." || split.leaf == ".." || hasWildCard(name))
        return PathNotFound;
    std::string directory;
    if (const int code = resolveDirectory("", split.directory, directory)) return code;
    std::string leaf = split.leaf;
    std::string found;
    // Creating "SAVE.DAT" where "Save.dat" exists replaces that file under its stored spelling,
    // rather than leaving two names that differ in case alone.
    if (findEntry(directory, leaf, found)) leaf = found;
    const std::string hostPath = joinPath(directory, leaf);
    if (isDirectory(hostPath)) return AccessDenied;
    // The temporary file sits in the target's directory so that the later rename stays on one file
    // system and can replace the target in one step. For "A.MAP" the template is ".A.MAP.XXXXXX";
    // the leading dot also keeps it out of searches that do not ask for hidden files.
    std::string temp = joinPath(directory.empty() ? "." : directory, "." + leaf + ".XXXXXX");
    // mkstemp writes the name it chose back into temp, and that name is what gets stored and later
    // renamed.
    const int descriptor = ::mkstemp(temp.data());
    if (descriptor < 0) return dosCodeOfErrno(errno, AccessDenied);
    // Keep the permissions a newly created file would get, not mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        ::close(descriptor);
        ::unlink(temp.c_str());
        return dosCodeOfErrno(errno, AccessDenied);
    }
    file.stream = stream;
    file.mode = FileMode::writeRecords;
    file.hostPath = hostPath;
    // From here the data goes to the temporary file; nothing changes at hostPath until closeFile.
    file.tempPath = temp;
    track(file);
    return 0;
}

void openOrFail(File& file, std::string_view name, FileMode mode) {
    if (const int code = openForReading(file, name, mode))
        fail(code, "cannot open " + std::string(name));
}

void createOrFail(File& file, std::string_view name) {
    if (const int code = createForWriting(file, name))
        fail(code, "cannot create " + std::string(name));
}

void readRecords(File& file, uint8_t* destination, int count) {
    // A long load is seen as it happens in the window.
    platform::pump();
    requireOpen(file, true);
    if (count <= 0) return;
    // The cast comes before the multiplication so the product is formed in size_t rather than int.
    const std::size_t bytes = static_cast<std::size_t>(count) * RecordBytes;
    // A short read is an error even when some bytes arrived: asking for 3 records (384 bytes) of a
    // 300-byte file raises 100, with part of destination already overwritten.
    if (std::fread(destination, 1, bytes, file.stream) != bytes)
        fail(DiskReadError, "read past the end of " + file.hostPath);
}

void writeRecords(File& file, const uint8_t* source, int count) {
    requireOpen(file, false);
    if (count <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(count) * RecordBytes;
    // Success means the stream took the bytes, possibly into its buffer. A full disk may show up
    // only when closeFile flushes.
    if (std::fwrite(source, 1, bytes, file.stream) != bytes)
        fail(DiskWriteError, "cannot write " + file.hostPath);
}

void seekRecord(File& file, long record) {
    if (file.mode == FileMode::closed || file.stream == nullptr || !isTracked(file))
        fail(FileNotOpen, "file not open");
    // The position just after the last whole record is allowed, so writing can go on from there: a
    // 384-byte file holds 3 records and accepts 0 to 3. The range is tested before the
    // multiplication.
    if (record < 0 || record > recordCount(file) ||
        std::fseek(file.stream, record * RecordBytes, SEEK_SET) != 0)
        fail(DiskReadError, "seek outside " + file.hostPath);
}

long recordCount(File& file) {
    if (file.mode == FileMode::closed || file.stream == nullptr || !isTracked(file))
        fail(FileNotOpen, "file not open");
    // fstat sees what the host has received, so records still in the stream's buffer would be
    // missed without this flush.
    std::fflush(file.stream);
    struct stat info {};
    if (::fstat(::fileno(file.stream), &info) != 0) fail(DiskReadError, "cannot size a file");
    // The division drops a partial record at the end: 300 bytes count as 2 records.
    return static_cast<long>(info.st_size / RecordBytes);
}

// A line ends at LF, CR or CR LF; Ctrl+Z (26) ends the text, as on DOS.
bool readLine(File& file, std::string& line, std::size_t maxLength) {
    platform::pump();
    requireOpen(file, true);
    line.clear();
    int c = std::getc(file.stream);
    if (c == EOF || c == 26) {
        // Putting Ctrl+Z back makes the end stick: the next readLine or isAtEnd meets it again
        // instead of reading the bytes behind it.
        if (c == 26) std::ungetc(c, file.stream);
        if (std::ferror(file.stream)) fail(DiskReadError, "cannot read " + file.hostPath);
        return false;
    }
    while (c != EOF && c != '\n' && c != 26) {
        if (c == '\r') {
            // After CR, an LF belongs to the same line end and is swallowed; another character
            // starts the next line and goes back. "A\rB" therefore reads as "A" and then "B".
            const int next = std::getc(file.stream);
            if (next != '\n' && next != EOF) std::ungetc(next, file.stream);
            break;
        }
        // Characters past the limit are still read, so the next call starts on the next line: with
        // maxLength 3, "HELLO\nHI" gives "HEL" and then "HI".
        if (line.size() < maxLength) line.push_back(static_cast<char>(c));
        c = std::getc(file.stream);
    }
    // Text that stops at Ctrl+Z without a line end is still returned as a line; the call after it
    // returns false.
    if (c == 26) std::ungetc(c, file.stream);
    // getc gives EOF for a read error as well as for the end of the file, so ferror has to tell
    // them apart.
    if (std::ferror(file.stream)) fail(DiskReadError, "cannot read " + file.hostPath);
    return true;
}

bool isAtEnd(File& file) {
    requireOpen(file, true);
    const int c = std::getc(file.stream);
    if (c == EOF) return true;
    // The character goes back, so asking does not move the read position.
    std::ungetc(c, file.stream);
    return c == 26;
}

void closeFile(File& file) {
    // Closing a file that is not open, or that closeAllFiles has already ended, just resets the
    // File and raises nothing.
    if (file.mode == FileMode::closed || file.stream == nullptr || !isTracked(file)) {
        file = File{};
        return;
    }
    // The entry goes before the stream is closed, so a closeAllFiles that runs after a failure
    // below does not close it a second time.
    untrack(file);
    const bool writing = file.mode == FileMode::writeRecords;
    // A file that replaces another is on disk before the rename puts it in the old one's
    // place, so a crash leaves one of the two whole; a new file needs no such wait.
    struct stat target {};
    const bool replacing = writing && ::stat(file.hostPath.c_str(), &target) == 0;
    // fflush must come before fsync: the first hands the stream's buffer to the host, the second
    // puts what the host holds on disk. A failed flush skips the fsync.
    const bool flushed = !writing || (std::fflush(file.stream) == 0 &&
                                      (!replacing || ::fsync(::fileno(file.stream)) == 0));
    // The stream is closed even when the flush failed, and its result counts because closing can
    // report a write error too.
    const bool closed = std::fclose(file.stream) == 0;
    // The reset below clears both paths, so they are copied first. The File is thus already closed
    // when a failure is raised.
    const std::string hostPath = file.hostPath;
    const std::string tempPath = file.tempPath;
    file = File{};
    if (!writing) return;
    // The rename is tried only after a good flush and close, so incomplete data does not reach the
    // target. On failure the temporary file is removed and the old target stays.
    if (!flushed || !closed || std::rename(tempPath.c_str(), hostPath.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        fail(DiskWriteError, "cannot write " + hostPath);
    }
}

// Results of closing and removing are ignored, since the data is unwanted, and no error is raised.
// A closed File is simply reset.
void abandonFile(File& file) {
    if (file.stream != nullptr && isTracked(file)) {
        untrack(file);
        std::fclose(file.stream);
        if (file.mode == FileMode::writeRecords && !file.tempPath.empty())
            ::unlink(file.tempPath.c_str());
    }
    file = File{};
}

// DOS matching: the name part and the extension (after the last dot) are matched separately;
// "*" takes the rest of its part, "?" one character or the end of the part.
namespace {

// i counts the characters of part used so far, and a match must use them all. "MAP?" matches "MAP"
// and "MAP1", but against "MAP12" it stops at 4 of 5 characters and fails.
bool matchesPart(std::string_view pattern, std::string_view part) {
    std::size_t i = 0;
    for (const char p : pattern) {
        // Nothing after the star is looked at, so "A*B" accepts "AXC" too.
        if (p == '*') return true;
        if (p == '?') {
            if (i < part.size()) ++i;
            continue;
        }
        if (i >= part.size() || std::toupper(static_cast<unsigned char>(p)) !=
                                    std::toupper(static_cast<unsigned char>(part[i])))
            return false;
        ++i;
    }
    return i == part.size();
}

void splitExtension(std::string_view name, std::string_view& base, std::string_view& extension) {
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a base name, not an extension: ".profile" has base ".profile" and no
    // extension, while "A.B.C" splits into "A.B" and "C".
    if (dot == std::string_view::npos || dot == 0) {
        base = name;
        extension = {};
    } else {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1);
    }
}

uint8_t attributesOf(const std::string& path, const std::string& name, uint32_t& size) {
    struct stat info {};
    size = 0;
    // An entry that cannot be examined, such as a link to nothing, gets no attributes and size 0,
    // so searchDirectory treats it as a normal file.
    if (::stat(path.c_str(), &info) != 0) return 0;
    uint8_t attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= DirectoryAttribute;
    } else {
        attributes |= ArchiveAttribute;
        // Sizes past 32 bits are reported as the largest value the field holds instead of wrapping
        // to a small one.
        size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
    }
    if (::access(path.c_str(), W_OK) != 0) attributes |= ReadOnlyAttribute;
    if (!name.empty() && name.front() == '.') attributes |= HiddenAttribute;
    return attributes;
}

// The matches of leafPattern in directory (already resolved); 0 or PathNotFound.
int searchDirectory(const std::string& directory, const std::string& leafPattern,
                    uint8_t attributes, std::vector<SearchEntry>& matches) {
    DIR* stream = ::opendir(directory.empty() ? "." : directory.c_str());
    if (stream == nullptr) return PathNotFound;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!matchesPattern(leafPattern, name)) continue;
        SearchEntry found;
        found.name = name;
        found.attributes =
            attributesOf(joinPath(directory.empty() ? "." : directory, name), name, found.size);
        // Normal files always match; hidden and system files and directories only when asked.
        const uint8_t special =
            found.attributes & (HiddenAttribute | SystemAttribute | DirectoryAttribute);
        // The bits left over are those the caller did not ask for. A hidden directory is 0x12:
        // mask 0x10 leaves 0x02 and skips it, mask 0x12 leaves nothing and keeps it. Archive and
        // read-only bits do not affect the choice.
        if ((special & ~attributes) != 0) continue;
        matches.push_back(found);
    }
    ::closedir(stream);
    // Callers get the names in byte order, whatever order the host's directory gives them in.
    std::sort(matches.begin(), matches.end(),
              [](const SearchEntry& a, const SearchEntry& b) { return a.name < b.name; });
    return 0;
}

} // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
    std::string_view patternBase, patternExtension, nameBase, nameExtension;
    const std::size_t dot = pattern.rfind('.');
    // A pattern without a dot asks for an empty extension: "*" matches "README" but not "A.MAP".
    // "*.*" matches both, since a star also accepts an empty part.
    if (dot == std::string_view::npos) {
        patternBase = pattern;
        patternExtension = {};
    } else {
        patternBase = pattern.substr(0, dot);
        patternExtension = pattern.substr(dot + 1);
    }
    splitExtension(name, nameBase, nameExtension);
    return matchesPart(patternBase, nameBase) && matchesPart(patternExtension, nameExtension);
}

int findFirst(Search& search, std::string_view pattern, uint8_t attributes, SearchEntry& entry) {
    search = Search{};
    SplitName split = splitName(pattern);
    // A pattern that ends in a separator, or is empty, lists the whole directory.
    if (split.leaf.empty()) split.leaf = "*.*";
    std::string directory;
    int code = resolveDirectory("", split.directory, directory);
    if (code == 0) code = searchDirectory(directory, split.leaf, attributes, search.matches);
    // The data path is searched when nothing matched, even if the named directory exists. The
    // first data directory with a match supplies the whole result; matches from several
    // directories are not merged.
    if (search.matches.empty() && !split.isAbsolute) {
        for (const std::string& base : dataPath()) {
            std::string dataDirectory;
            if (resolveDirectory(base, split.directory, dataDirectory) != 0) continue;
            if (searchDirectory(dataDirectory, split.leaf, attributes, search.matches) != 0)
                continue;
            if (!search.matches.empty()) {
                code = 0;
                break;
            }
        }
    }
    // A missing directory with no match elsewhere gives 3. A directory that exists but holds no
    // match keeps code 0, and findNext then turns the empty list into 18.
    if (code != 0) return code;
    return findNext(search, entry);
}

int findNext(Search& search, SearchEntry& entry) {
    // The matches were gathered by findFirst, so files made or removed since do not show. Past the
    // end, next stays put and entry is left unchanged, so further calls give 18 again.
    if (search.next >= search.matches.size()) return NoMoreFiles;
    entry = search.matches[search.next++];
    return 0;
}

void setDataPath(std::vector<std::string> directories) {
    dataDirectories = std::move(directories);
    isDataPathSet = true;
}

const std::vector<std::string>& dataPath() {
    // The default is worked out at the first use and then kept, so a later change to the
    // environment has no effect until resetDataPath.
    if (!isDataPathSet) setDataPath(defaultDataPath());
    return dataDirectories;
}

void resetDataPath() {
    dataDirectories.clear();
    isDataPathSet = false;
}

// Files being written are dropped, not put in place. File objects are not touched; once the list
// is empty, isTracked rejects them and closeFile merely resets them.
void closeAllFiles() {
    for (const OpenStream& open : openStreams) {
        std::fclose(open.stream);
        if (!open.tempPath.empty()) ::unlink(open.tempPath.c_str());
    }
    openStreams.clear();
}

} // namespace dos
