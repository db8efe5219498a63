/*
 * Finds the quconfig.dat of each layer by opening it and closing it again, and prints the result
 * as a two-column list. configLayers runs findLayer over the data path, the user's folder and the
 * current directory, then strikes out a file met twice. listSettings puts those results between
 * the built-in keyword and the command line, followed by the folders searched for data.
 */
#include "quivenal/layers.h"

#include "pc/files.h"
#include "pc/pc.h"
#include "quivenal/state.h"

namespace quivenal {

namespace {

constexpr const char* ConfigName = "quconfig.dat";
constexpr std::size_t TitleWidth = 20;
constexpr const char* NoDataFolder = "no data folder: the data path is off";
constexpr const char* NoUserFolder = "no folder: HOME is not an absolute path";

// An empty folder gives the bare name, which opens relative to the current directory; a folder
// ending in a slash, such as the root, does not get a second one.
std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The layer's file from the first of the folders that has one that can be read; where it was
// looked for, and why it is not read, when none has.
ConfigLayer findLayer(const char* title, const std::vector<std::string>& folders,
                      const char* noFolders) {
    ConfigLayer layer;
    layer.title = title;
    // The first folder's path stands in until a file is opened, so a failed search can still show
    // where it looked. The current directory comes as a list holding one empty name, which is not
    // the same as an empty list: only the latter leaves the path empty.
    if (!folders.empty()) layer.path = inFolder(folders.front(), ConfigName);
    if (folders.empty()) {
        layer.note = noFolders;
        return layer;
    }
    dos::File file;
    if (dos::openInFolders(file, ConfigName, dos::FileMode::readText, folders) != 0) {
        layer.note = dos::lastOpenFailure();
        return layer;
    }
    layer.path = file.hostPath;
    layer.isRead = true;
    dos::closeFile(file);
    return layer;
}

// A folder as the user knows it: the current directory by its absolute path.
std::string shownPath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    return inFolder(dos::currentDirectory(), path);
}

std::string row(const std::string& title, const std::string& text) {
    // Text starts in column 22: two spaces and a title padded to 20. A longer title would be cut
    // by the resize and run into the text.
    std::string line = "  " + title;
    line.resize(2 + TitleWidth, ' ');
    return line + text + "\n";
}

std::string folderRow(const std::string& title, const std::string& folder) {
    return row(title, folder + (dos::isDirectory(folder) ? "" : " (no such folder)"));
}

std::string commandLine() {
    std::string text;
    for (int index = 1; index <= dos::paramCount(); ++index)
        text += (index > 1 ? " " : "") + dos::paramStr(index);
    return text.empty() ? "(no keywords)" : text;
}

} // namespace

std::vector<ConfigLayer> configLayers() {
    const std::string& user = dos::userFolder();
    std::vector<ConfigLayer> layers = {
        findLayer("bundled", dos::dataPath(), NoDataFolder),
        findLayer("your own", user.empty() ? std::vector<std::string>{} : std::vector{user},
                  NoUserFolder),
        findLayer("current directory", {""}, ""),
    };
    // The clock may be started in the data folder or in the user's: a file is read once.
    for (std::size_t later = 1; later < layers.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier)
            if (layers[later].isRead && layers[earlier].isRead &&
                dos::isSameFile(layers[later].path, layers[earlier].path)) {
                // The earlier layer keeps the file. Started in the user's folder, entry 2 matches
                // entry 1 and is marked unread, which also drops it from later comparisons.
                layers[later].isRead = false;
                layers[later].note = "the same file as above: read once";
            }
    return layers;
}

void listSettings() {
    std::string text = "Settings, each layer applied over the ones before it:\n";
    // Shows paramBuffer as it stands. Applying a keyword overwrites that buffer, so the list has
    // to be made before any keyword is applied.
    text += row("built in", paramBuffer);
    for (const ConfigLayer& layer : configLayers())
        text += row(layer.title, layer.path.empty() ? layer.note
                                 : layer.note.empty()
                                     ? shownPath(layer.path)
                                     : shownPath(layer.path) + " (" + layer.note + ")");
    text += row("command line", commandLine());
    text += row("P key", "the lines typed while the clock runs");
    text += "Place files, maps and fonts, looked for nearest first:\n";
    text += row("current directory", dos::currentDirectory());
    const std::string& user = dos::userFolder();
    text += user.empty() ? row("your own", NoUserFolder) : folderRow("your own", user);
    for (const std::string& folder : dos::dataPath()) text += folderRow("bundled", folder);
    if (dos::dataPath().empty()) text += row("bundled", NoDataFolder);
    dos::writeStandardOutput(text);
}

} // namespace quivenal
