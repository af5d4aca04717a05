/*
 * Turns the program's argument list into GameOptions and holds the usage text printed for --help.
 * ParseCommandLine reads the arguments once from left to right, and each option sets its own field
 * of out.options. A display option also marks its displayGiven flag, so that ApplyConfigToDisplay
 * lets the command line win over the settings file. The first bad argument ends the parse with
 * out.error set. Rules that join two options are checked only after the loop, so the order in
 * which those options come does not matter.
 */
#include "shell/options.h"

#include "core/parse.h"

namespace velqara {

// One raw string literal returned whole, so its line breaks and indentation reach the output
// exactly as written here; a new option needs its line added here by hand.
std::string UsageText() {
  return R"(Usage: velqara [options]

Plays the game whose data files are in the data directory: --data, else the
working directory, else (when that holds no game) the installed demo game.

Display:
  --data DIR              data directory (default: the working directory, or the
                          installed demo when it holds no game)
  --disc DIR              where the game disc is mounted: its root holds Qrn.cd,
                          its files are in its folder Qrn
  --fullscreen            start in full screen (Alt+Enter toggles)
  --windowed              start in a window
  --scale N               window scale, 1..16 (default: the largest that fits the
                          desktop)
  --pixel-layout 565|555  the display's 16-bit pixel layout (default 565)
  --vsync                 wait for vertical sync (the default; at most 60
                          pictures a second)
  --no-vsync              present as fast as possible (for benchmarks)

Settings:
  --config FILE           read and write the settings in FILE instead of
                          $XDG_CONFIG_HOME/velqara/velqara.conf
                          (~/.config/velqara/velqara.conf); it keeps the scale,
                          full screen, pixel layout, vertical sync and the
                          five game settings, is written when they change in
                          the game, and the options above override it. Runs
                          with --headless read no settings file unless
                          --config names one, so that replays repeat.
  --no-config             neither read nor write a settings file

Keys and controller:
  Alt+Enter               full screen on and off
  Print Screen or Alt+P   a screenshot (PNG) into the pictures directory
                          ($XDG_PICTURES_DIR, else ~/Pictures)
  A game controller       the left stick moves the pointer, A clicks (skips a
                          movie, turns a talk's pages), B is the right button
                          (the menu), X is Enter, Y is Space, Start is Esc,
                          the pad is the arrow keys

Headless runs and replays:
  --headless              no window; the clock advances a fixed step per frame
  --frames N              stop after N frame passes
  --ms-per-frame N        virtual milliseconds per frame in headless runs (default 16)
  --input FILE            replay the input events of FILE (in a window, on top
                          of the player's own)
  --record FILE           record the input events of this run into FILE
  --input-live FILE       headless: read input events from FILE (a pipe) as they
                          come, the game waiting for them; a line "FRAME state
                          PATH" asks for the state after pass FRAME in PATH,
                          "FRAME shot PATH.png" for a screenshot
  --shot FRAME:FILE.png   write the screen after frame pass FRAME (repeatable)
  --state-out FILE.json   write the game's state at exit
  --state-at FRAME:FILE.json
                          write the game's state after frame pass FRAME
                          (repeatable)
  --new-game              start a new game at once, as the title's New game does:
                          the opening scene (story script 1), then the village
  --start-map M --entry E start a game on map M at entry point E (default 0)
  --companion N           with --start-map: party member N (1..4) travels with
                          the leader from the start
  --script N              with --start-map: start story script N right after
                          the game start, as a map event would
  --battle P1,P2,E1,E2[,EXTRA[,CLOSEUP]]
                          with --start-map: start a battle right after the game
                          start; character slots of the party's and the
                          opponents' places (255 for none), the automatic and
                          the close-up flag (default 0)
  --load N                start by loading saved game N (0..9), as the title's
                          load does
  --save-dir DIR          where saved games go (default: the data directory
                          when it can be written, else ~/.local/share/velqara)
  --trace-script FILE     write a line to FILE for every script command that
                          starts, every advance (and what made it) and stop
  --sound-log FILE        write a line to FILE for every sound the game loads,
                          plays, loops, stops, releases or sets the volume of

Other:
  --verbose               debug output on stderr (also VELQARA_DEBUG=1)
  --help, --version
)";
}

// Flags such as --help only set a field and parsing goes on, so "--help --bogus" still fails on
// the unknown option.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
  ParseOutcome out;
  GameOptions& o = out.options;
  // Records the reason and returns a copy of out, including any options parsed before the failure;
  // every error path returns through it at once.
  auto fail = [&](const std::string& why) {
    out.error = why;
    return out;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop's ++i then
    // skips it: for {"--scale", "3"}, i goes 0 → 1 here and then to 2. It returns false when the
    // option is the last argument, and each caller turns that into its own message.
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    // Fresh for every argument, so a value never carries over to the next option.
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen" || a == "--windowed") {
      // Both spellings share one branch and each sets the field again, so the later one wins:
      // "--windowed --fullscreen" starts in full screen.
      o.display.fullscreen = a == "--fullscreen";
      o.displayGiven.fullscreen = true;
    } else if (a == "--vsync" || a == "--no-vsync") {
      o.display.vsync = a == "--vsync";
      o.displayGiven.vsync = true;
    } else if (a == "--config") {
      // An empty value ("--config ''") is refused like a missing one.
      if (!value(v) || v.empty()) return fail("--config needs a file");
      o.configFile = v;
    } else if (a == "--no-config") {
      o.noConfig = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--data") {
      if (!value(v) || v.empty()) return fail("--data needs a directory");
      o.dataDir = v;
    } else if (a == "--disc") {
      if (!value(v) || v.empty()) return fail("--disc needs a directory");
      o.discDir = v;
    } else if (a == "--frames") {
      // A frame count of 0 is refused here, on top of the bound passed to ParseDecimal.
      if (!value(v) || !ParseDecimal(v, 0x7FFFFFFF, o.frames) || o.frames == 0)
        return fail("--frames needs a number of frame passes (1 or more)");
    } else if (a == "--ms-per-frame") {
      if (!value(v) || !ParseDecimal(v, 10000, o.msPerFrame) || o.msPerFrame == 0)
        return fail("--ms-per-frame needs a number of milliseconds (1..10000)");
    } else if (a == "--scale") {
      u32 s = 0;
      // The bound 16 and the zero check together give the 1..16 range the message names; 0 ("the
      // largest that fits") stays a settings-file value only.
      if (!value(v) || !ParseDecimal(v, 16, s) || s == 0) return fail("--scale needs a number (1..16)");
      o.display.scale = static_cast<int>(s);
      o.displayGiven.scale = true;
    } else if (a == "--pixel-layout") {
      // A missing value and a wrong one get separate messages; only the exact texts "565" and
      // "555" are accepted.
      if (!value(v)) return fail("--pixel-layout needs 565 or 555");
      if (v == "565") o.display.layout = platform::PixelLayoutChoice::Rgb565;
      else if (v == "555") o.display.layout = platform::PixelLayoutChoice::Rgb555;
      else return fail("--pixel-layout needs 565 or 555, not '" + v + "'");
      o.displayGiven.layout = true;
    } else if (a == "--input") {
      if (!value(v) || v.empty()) return fail("--input needs a file");
      o.inputFile = v;
    } else if (a == "--input-live") {
      if (!value(v) || v.empty()) return fail("--input-live needs a file");
      o.liveInputFile = v;
    } else if (a == "--record") {
      if (!value(v) || v.empty()) return fail("--record needs a file");
      o.recordFile = v;
    } else if (a == "--state-out") {
      if (!value(v) || v.empty()) return fail("--state-out needs a file");
      o.stateOut = v;
    } else if (a == "--shot") {
      if (!value(v)) return fail("--shot needs FRAME:FILE.png");
      // Splits at the first colon, so the path may hold more colons: "120:a:b.png" gives frame 120
      // and path "a:b.png". "120:" is refused because nothing follows the colon.
      const auto colon = v.find(':');
      Screenshot s;
      if (colon == std::string::npos || colon + 1 >= v.size() ||
          !ParseDecimal(v.substr(0, colon), 0x7FFFFFFF, s.frame) || s.frame == 0)
        return fail("--shot needs FRAME:FILE.png with FRAME 1 or more, not '" + v + "'");
      s.path = v.substr(colon + 1);
      o.shots.push_back(s);
    } else if (a == "--state-at") {
      if (!value(v)) return fail("--state-at needs FRAME:FILE.json");
      const auto colon = v.find(':');
      // Reuses the frame-and-path pair of --shot; the parse is the same, only the list it joins
      // differs.
      Screenshot s;
      if (colon == std::string::npos || colon + 1 >= v.size() ||
          !ParseDecimal(v.substr(0, colon), 0x7FFFFFFF, s.frame) || s.frame == 0)
        return fail("--state-at needs FRAME:FILE.json with FRAME 1 or more, not '" + v + "'");
      s.path = v.substr(colon + 1);
      o.statesAt.push_back(s);
    } else if (a == "--new-game") {
      o.newGame = true;
    } else if (a == "--start-map") {
      u32 m = 0;
      if (!value(v) || !ParseDecimal(v, 65535, m)) return fail("--start-map needs a map number (0..65535)");
      o.startMap = m;
    } else if (a == "--entry") {
      u32 e = 0;
      // Entry points are bounded at 49 here; the map's own entries are not consulted.
      if (!value(v) || !ParseDecimal(v, 49, e)) return fail("--entry needs an entry point (0..49)");
      o.startEntry = e;
    } else if (a == "--companion") {
      u32 c = 0;
      if (!value(v) || !ParseDecimal(v, 4, c) || c == 0) return fail("--companion needs a party slot (1..4)");
      o.startCompanion = c;
    } else if (a == "--script") {
      u32 n = 0;
      if (!value(v) || !ParseDecimal(v, 65535, n)) return fail("--script needs a script number (0..65535)");
      o.startScript = n;
    } else if (a == "--battle") {
      // The same message serves every way the list can be wrong, with the offending text added.
      const std::string bad = "--battle needs P1,P2,E1,E2[,EXTRA[,CLOSEUP]] of numbers 0..255";
      if (!value(v)) return fail(bad);
      std::array<u8, 6> p{0, 0, 0, 0, 0, 0};
      // count is the number of parts stored so far and from is where the next part starts in v.
      std::size_t count = 0, from = 0;
      while (true) {
        const std::size_t comma = v.find(',', from);
        // With no further comma the length npos takes the rest of v as the last part.
        const std::string part = v.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        u32 n = 0;
        // The count check comes before the write, so a seventh part is refused without writing
        // past p's six slots.
        if (count == p.size() || !ParseDecimal(part, 255, n)) return fail(bad + ", not '" + v + "'");
        p[count++] = static_cast<u8>(n);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      // Fewer than four parts fail; a fifth and sixth left out stay 0 from the initialiser. For
      // example, "1,2,255,255" gives {1, 2, 255, 255, 0, 0}.
      if (count < 4) return fail(bad + ", not '" + v + "'");
      o.startBattle = p;
    } else if (a == "--load") {
      u32 n = 0;
      if (!value(v) || !ParseDecimal(v, 9, n)) return fail("--load needs a save slot (0..9)");
      o.loadSlot = n;
    } else if (a == "--save-dir") {
      if (!value(v) || v.empty()) return fail("--save-dir needs a directory");
      o.saveDir = v;
    } else if (a == "--trace-script") {
      if (!value(v) || v.empty()) return fail("--trace-script needs a file");
      o.traceScript = v;
    } else if (a == "--sound-log") {
      if (!value(v) || v.empty()) return fail("--sound-log needs a file");
      o.soundLog = v;
    } else {
      // Anything that is not a known option, a stray value included, ends the parse.
      return fail("unknown option '" + a + "'");
    }
  }
  // These checks run after every argument has been read, so "--entry 2 --start-map 10" is accepted
  // as well as the reverse order.
  if (o.newGame && o.startMap) return fail("--new-game and --start-map do not go together");
  if (o.loadSlot && (o.newGame || o.startMap)) return fail("--load goes with neither --new-game nor --start-map");
  // --companion, --script and --battle below follow the same rule: each only means something for a
  // game started on a map.
  if (o.startEntry && !o.startMap) return fail("--entry needs --start-map");
  if (o.startCompanion && !o.startMap) return fail("--companion needs --start-map");
  if (o.startScript && !o.startMap) return fail("--script needs --start-map");
  if (o.startBattle && !o.startMap) return fail("--battle needs --start-map");
  // Naming a settings file and refusing all settings files contradict each other, so the pair
  // fails instead of one silently winning.
  if (o.configFile && o.noConfig) return fail("--config and --no-config do not go together");
  // A live input pipe feeds a headless run and cannot be mixed with a replay file.
  if (o.liveInputFile && (!o.headless || o.inputFile)) return fail("--input-live goes with --headless and without --input");
  return out;
}

}  // namespace velqara
