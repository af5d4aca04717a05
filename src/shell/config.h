#pragma once
// The player's configuration file (velqara.conf in the user's config
// directory): the window's scale, full screen, the pixel layout, vertical
// sync and the five game settings. The game reads it at start (the command
// line overrides it) and writes it when the player changes one of them in
// the game: the settings form, Alt+Enter.
//
// One "key = value" a line; '#' starts a comment line. Keys: scale (0 for
// the largest that fits, 1..16), fullscreen, vsync (yes/no), pixel-layout
// (565/555), music, effects, text-speed, walking-speed, battle-speed (0..10).
// A line that cannot be read is skipped with a debug line; the rest holds.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/types.h"
#include "platform/backends.h"
#include "shell/options.h"

namespace velqara {

struct PlayerConfig {
  std::optional<int> scale;
  std::optional<bool> fullscreen;
  std::optional<bool> vsync;
  std::optional<platform::PixelLayoutChoice> layout;
  std::optional<i8> music, effects, textSpeed, walkingSpeed, battleSpeed;
  bool operator==(const PlayerConfig&) const = default;
};

// Reads the text of a configuration file.
PlayerConfig ParseConfig(std::string_view text);
// The text that ParseConfig reads back as `config` (only the values it has).
std::string FormatConfig(const PlayerConfig& config);

// UserConfigDirectory()/velqara.conf; empty when there is no config home.
std::filesystem::path DefaultConfigPath();
// The file's configuration; an empty one when the file is missing or
// cannot be read.
PlayerConfig ReadConfigFile(const std::filesystem::path& path);
bool WriteConfigFile(const std::filesystem::path& path, const PlayerConfig& config);

// The display options where the command line (`given`) left them to the file.
void ApplyConfigToDisplay(const PlayerConfig& config, const DisplayGiven& given, platform::DisplayOptions& display);
// The five game settings from the file (those it has) into the game.
void ApplyConfigToSettings(const PlayerConfig& config);
// The five game settings as the game has them now.
void TakeSettingsIntoConfig(PlayerConfig& config);

}  // namespace velqara
