#pragma once
// The user's own directories, as the freedesktop base-directory and
// user-directory conventions name them: where settings, saves and pictures
// belong. Each answers an empty path when neither the variable nor HOME
// gives an absolute one.
#include <filesystem>

namespace velqara {

// $XDG_CONFIG_HOME/velqara, else ~/.config/velqara.
std::filesystem::path UserConfigDirectory();
// $XDG_DATA_HOME/velqara, else ~/.local/share/velqara.
std::filesystem::path UserDataDirectory();
// The pictures directory: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line
// of user-dirs.dirs in the config home ("$HOME/..." or an absolute path),
// else ~/Pictures.
std::filesystem::path UserPicturesDirectory();

}  // namespace velqara
