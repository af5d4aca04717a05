#pragma once
// The command line of the game.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/types.h"
#include "platform/backends.h"

namespace velqara {

struct Screenshot {
  u32 frame = 0;
  std::string path;
};

// Which display options the command line gave: those override the
// settings file.
struct DisplayGiven {
  bool scale = false, fullscreen = false, vsync = false, layout = false;
};

struct GameOptions {
  std::string dataDir;  // empty: the working directory
  // The installed demo game, played without --data when the working
  // directory holds no game (empty: none installed).
  std::string installedDemo;
  std::optional<std::string> discDir;
  bool headless = false;
  u32 frames = 0;  // 0: until the window closes
  u32 msPerFrame = 16;
  std::optional<std::string> inputFile;
  std::optional<std::string> liveInputFile;  // --input-live FILE (headless)
  std::optional<std::string> recordFile;
  std::vector<Screenshot> shots;
  std::optional<std::string> stateOut;
  std::vector<Screenshot> statesAt;  // --state-at FRAME:FILE.json, the state after pass FRAME
  bool newGame = false;                    // --new-game
  std::optional<u32> startMap;
  std::optional<u32> startEntry;
  std::optional<u32> startCompanion;
  std::optional<u32> startScript;         // --script N
  // --battle P1,P2,E1,E2[,EXTRA[,CLOSEUP]]: the six battle parameters.
  std::optional<std::array<u8, 6>> startBattle;
  std::optional<std::string> traceScript;  // --trace-script FILE
  std::optional<std::string> soundLog;     // --sound-log FILE
  std::string saveDir;                     // --save-dir DIR (empty: chosen at start)
  std::optional<u32> loadSlot;             // --load N
  platform::DisplayOptions display;
  DisplayGiven displayGiven;
  std::optional<std::string> configFile;  // --config FILE
  bool noConfig = false;                  // --no-config
  bool verbose = false;
  bool help = false;
  bool version = false;
};

struct ParseOutcome {
  GameOptions options;
  std::string error;  // empty when the command line is good
};

ParseOutcome ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// Runs the game as the options say; answers the process exit code: 0 after
// a normal end, 1 when the window or the video could not be set up, 2 for a
// bad command line, data directory or input file.
int RunGame(const GameOptions& options);

}  // namespace velqara
