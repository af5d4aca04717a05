/*
 * Reads, writes and applies the player's settings file, a line-based list of "key = value" pairs.
 * ParseConfig fills only the fields whose lines are well formed and logs each line it skips, and
 * FormatConfig writes back only the fields that are set, so a parsed file can be written out again
 * without inventing values. The display fields merge into the display options only where the
 * command line gave nothing, while the five game settings are copied both ways between the
 * configuration and the game's globals.
 */
#include "shell/config.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "core/atomic_file.h"
#include "core/debug.h"
#include "core/user_dirs.h"
#include "media/sound.h"
#include "world/characters.h"

namespace velqara {
namespace fs = std::filesystem;

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<int> Number(std::string_view v, int lo, int hi) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be a number inside [lo, hi]: "12x", an empty value, a leading '+' and a
  // scale of 17 are all rejected.
  if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) return std::nullopt;
  return n;
}

std::optional<bool> YesNo(std::string_view v) {
  // Only these lower-case words are accepted; "Yes" counts as invalid.
  if (v == "yes" || v == "true" || v == "1" || v == "on") return true;
  if (v == "no" || v == "false" || v == "0" || v == "off") return false;
  return std::nullopt;
}

// The five settings' keys and their places in a configuration.
struct SettingKey {
  const char* key;
  // A pointer to the PlayerConfig member that holds this setting, so one loop can handle parsing
  // and formatting for all five.
  std::optional<i8> PlayerConfig::*field;
};
constexpr SettingKey kSettings[] = {
    {"music", &PlayerConfig::music},
    {"effects", &PlayerConfig::effects},
    {"text-speed", &PlayerConfig::textSpeed},
    {"walking-speed", &PlayerConfig::walkingSpeed},
    {"battle-speed", &PlayerConfig::battleSpeed},
};
// Upper bound of the five settings, which accept 0 to 10 inclusive.
constexpr int kMaxSetting = 10;

}  // namespace

PlayerConfig ParseConfig(std::string_view text) {
  PlayerConfig c;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view raw = text.substr(0, nl);
    // A last line without a newline is still read; afterwards the text becomes empty and the loop
    // ends.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // The count covers blank and comment lines, so the logged number matches the line's place in
    // the file.
    ++lineNumber;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(eq + 1));
    bool taken = false;
    // A line without '=' is never accepted and gets logged as skipped.
    if (eq == std::string_view::npos) {
    } else if (key == "scale") {
      // Example: "scale = 3" stores 3. A key that appears again on a later line overwrites the
      // earlier value.
      if (auto n = Number(value, 0, 16)) c.scale = *n, taken = true;
    } else if (key == "fullscreen") {
      if (auto b = YesNo(value)) c.fullscreen = *b, taken = true;
    } else if (key == "vsync") {
      if (auto b = YesNo(value)) c.vsync = *b, taken = true;
    } else if (key == "pixel-layout") {
      if (value == "565") c.layout = platform::PixelLayoutChoice::Rgb565, taken = true;
      else if (value == "555") c.layout = platform::PixelLayoutChoice::Rgb555, taken = true;
    } else {
      for (const SettingKey& s : kSettings)
        if (key == s.key)
          if (auto n = Number(value, 0, kMaxSetting)) c.*s.field = static_cast<i8>(*n), taken = true;
    }
    // Unknown keys and out-of-range or malformed values end up here and leave their fields unset.
    if (!taken) DebugPrint("velqara.conf line %d skipped: %.*s\n", static_cast<int>(lineNumber),
                           static_cast<int>(line.size()), line.data());
  }
  return c;
}

std::string FormatConfig(const PlayerConfig& c) {
  std::ostringstream out;
  out << "# Velqara's settings, written by the game when they change in it.\n"
         "# The command line overrides them (velqara --help).\n";
  // Unset fields are left out, so reading the file back gives the same set of fields.
  if (c.scale) out << "scale = " << *c.scale << "\n";
  if (c.fullscreen) out << "fullscreen = " << (*c.fullscreen ? "yes" : "no") << "\n";
  if (c.vsync) out << "vsync = " << (*c.vsync ? "yes" : "no") << "\n";
  if (c.layout) out << "pixel-layout = " << (*c.layout == platform::PixelLayoutChoice::Rgb555 ? "555" : "565") << "\n";
  for (const SettingKey& s : kSettings)
    if (c.*s.field) out << s.key << " = " << static_cast<int>(*(c.*s.field)) << "\n";
  return out.str();
}

fs::path DefaultConfigPath() {
  const fs::path dir = UserConfigDirectory();
  // With no config directory, the path is empty.
  return dir.empty() ? fs::path() : dir / "velqara.conf";
}

PlayerConfig ReadConfigFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives a configuration with every field unset.
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return ParseConfig(text.str());
}

bool WriteConfigFile(const fs::path& path, const PlayerConfig& config) {
  const std::string text = FormatConfig(config);
  return WriteFileAtomically(path, std::span<const u8>(reinterpret_cast<const u8*>(text.data()), text.size()));
}

void ApplyConfigToDisplay(const PlayerConfig& c, const DisplayGiven& given, platform::DisplayOptions& d) {
  // Each field is applied only when the file set it and the command line did not.
  if (c.scale && !given.scale) d.scale = *c.scale;
  if (c.fullscreen && !given.fullscreen) d.fullscreen = *c.fullscreen;
  if (c.vsync && !given.vsync) d.vsync = *c.vsync;
  if (c.layout && !given.layout) d.layout = *c.layout;
}

void ApplyConfigToSettings(const PlayerConfig& c) {
  if (c.music) MusicLevel = *c.music;
  if (c.effects) SoundLevel = *c.effects;
  if (c.textSpeed) textSpeed = *c.textSpeed;
  if (c.walkingSpeed) walkingSpeed = *c.walkingSpeed;
  if (c.battleSpeed) battleSpeed = *c.battleSpeed;
}

// All five game settings are overwritten; the display fields of the configuration keep their
// values.
void TakeSettingsIntoConfig(PlayerConfig& c) {
  c.music = MusicLevel;
  c.effects = SoundLevel;
  c.textSpeed = textSpeed;
  c.walkingSpeed = walkingSpeed;
  c.battleSpeed = battleSpeed;
}

}  // namespace velqara
