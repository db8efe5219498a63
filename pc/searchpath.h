// Where files not found where they are named are looked for: the user's own folder, then the
// data path. The PC knows neither by name: the host gives the data path's default (the
// environment variable that overrides it and the bundled folders) and the user's folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The data path: directories searched, in order, for a file opened for reading that is not
// found where it is named. An empty list turns the path off.
void setDataPath(std::vector<std::string> directories);
const std::vector<std::string>& dataPath();
void resetDataPath(); // back to the default (for tests)

// The data path until setDataPath names one: the directories in the environment variable
// (separated by ":"; set but empty turns the path off) when it is set, else the folders given.
// The variable is read when the path is first used after this. Until the host sets a default
// the data path is off.
void setDataPathDefault(std::string variable, std::vector<std::string> folders);

// The user's own folder, searched after the current directory and before the data path, by
// opens for reading and by directory searches alike; it is only ever read. "" (the default)
// for none: a program that keeps no files of the user's sets none.
void setUserFolder(std::string directory);
const std::string& userFolder();

// Where a program keeps its user's files: $XDG_CONFIG_HOME/NAME, else (the variable unset,
// empty or relative) $HOME/.config/NAME; "" when HOME is no absolute path either.
std::string userConfigFolder(std::string_view programName);

} // namespace dos
