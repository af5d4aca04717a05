/*
 * Runs one play of the game from the parsed command line. It checks the data directory, the save
 * slot and the input file, reads the settings file, installs a windowed or headless backend and
 * then hands control to WinMain until the game ends. A hook set with SetAfterFramePass runs after
 * every frame pass: it writes the settings back when they change, takes screenshots and state
 * files at the asked passes, and closes the window once the frame limit is reached. TakeSnapshot
 * copies the game's globals into JSON and WriteState lays them out as the state file. LiveInput
 * feeds a headless run from a file that another program writes line by line.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <iterator>
#include <sstream>

#include <iconv.h>

#include <nlohmann/json.hpp>

#include "battle/battle_field.h"
#include "battle/battle_panel.h"
#include "battle/battle_setup.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "core/png.h"
#include "platform/memory_display.h"
#include "platform/player_keys.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "game/game_state.h"
#include "media/sound.h"
#include "game/modes.h"
#include "shell/config.h"
#include "shell/options.h"
#include "ui/base/interface.h"
#include "world/save_game.h"
#include "media/movie.h"
#include "shell/title.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/movement.h"
#include "world/story_flags.h"
#include "world/view.h"
#include "story/dialogue.h"
#include "story/interpreter.h"
#include "world/shop.h"
#include "world/talk.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;

void Complain(const std::string& text) { std::fprintf(stderr, "velqara: %s\n", text.c_str()); }

// A Big5 text of the game as UTF-8 for the state file; a byte the
// conversion cannot take becomes U+FFFD.
std::string Big5AsUtf8(std::string_view big5) {
  // CP950 is tried first and plain BIG5 when the iconv build lacks it; with neither, the bytes are
  // returned unconverted.
  iconv_t cd = iconv_open("UTF-8", "CP950");
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "BIG5");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(big5);
  std::string out;
  // Converts through a 256-byte buffer: each round appends what was produced and drops the
  // consumed input, so a long text just takes several rounds through the E2BIG case.
  while (!big5.empty()) {
    char buffer[256];
    char* src = const_cast<char*>(big5.data());
    std::size_t srcLeft = big5.size();
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    const std::size_t used = big5.size() - srcLeft;
    big5.remove_prefix(used);
    // Any other failure, an invalid or a cut-off sequence, puts U+FFFD in its place and skips the
    // bad character: two bytes when it starts with a byte of 0x81 or more and a second byte
    // exists, else one. The reset clears iconv's shift state before going on. Example: a lone 0x81
    // at the very end is replaced and dropped as one byte.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";
      big5.remove_prefix(std::min<std::size_t>(big5.size(), big5.size() >= 2 && static_cast<unsigned char>(big5[0]) >= 0x81 ? 2 : 1));
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// Reads a fixed game buffer up to its first NUL, or to its full capacity when it holds none.
std::string Big5AsUtf8(const u8* text, std::size_t capacity) {
  std::size_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return Big5AsUtf8(std::string_view(reinterpret_cast<const char*>(text), n));
}

// Saves the primary surface as a PNG and answers false when there is no surface or the write
// fails. Pixels are 16-bit, so the pitch halved is the row stride in pixels: for example, 1280
// bytes per row gives 640.
bool WriteScreenshot(const std::string& path) {
  const platform::MemorySurface* front = platform::CurrentPrimarySurface();
  if (front == nullptr) return false;
  const auto& f = front->Format();
  const auto rgba = Rgb16ToRgba(front->Pixels(), static_cast<std::size_t>(front->Pitch() / 2),
                                front->Width(), front->Height(), f.redMask, f.greenMask, f.blueMask);
  return WritePngRgba(path, front->Width(), front->Height(), rgba);
}

// The game's state after the last frame pass (shutdown frees the world
// before the state file is written).
struct StateSnapshot {
  // A snapshot never filled, because no pass ran, keeps these defaults: the state file then says
  // mode none, with null script and view.
  std::string mode = "none";
  std::optional<u16> map;
  nlohmann::json characters = nlohmann::json::array();  // every character on the map
  std::optional<u32> money;                             // the leader's purse
  nlohmann::json script;                                // the story script's state
  nlohmann::json view;                                  // the view's scroll
  u32 drawWorld = 0, showMapLabel = 0;
  std::vector<u32> storyFlags;                          // the set ones
  nlohmann::json talk;                                  // the dialogue's state, while a talk runs
  nlohmann::json shop;                                  // while a shop is open
  nlohmann::json party = nlohmann::json::array();       // the party's slots and what they carry
  nlohmann::json battle;                                // while a battle runs
  nlohmann::json form;                                  // the interface's forms
  u32 moveMode = 0;
  i32 companionSlot = -1;
  nlohmann::json settings;
  nlohmann::json sound;
  nlohmann::json title;                                 // while the title or the ending runs
};

// Builds the battle part of the state from the battle globals: the hand, then one entry per
// fighter slot. A fighter's position is null while its x is kNoPosition, and escapeAllowed is the
// top bit of escapeState.
nlohmann::json BattleState() {
  nlohmann::json handJson = nlohmann::json::array(), fighters = nlohmann::json::array();
  for (const HandCard& c : hand) handJson.push_back({{"card", c.card}, {"flash", c.flash}, {"inUse", c.inUse}});
  for (u32 k = 0; k < kFighterSlots; ++k) {
    const FighterStats& s = fighterStats[k];
    const FighterMotion& m = fighterMotion[k];
    nlohmann::json position = nullptr;
    if (m.x != kNoPosition) position = {m.x, m.y};
    fighters.push_back({{"slot", k},
                        {"character", battleParams[k]},
                        {"position", position},
                        {"hp", s.hp},
                        {"maxHp", s.maxHp},
                        {"ie", s.ie},
                        {"gauge", s.gauge},
                        {"ready", s.ready},
                        {"pose", m.pose},
                        {"frame", m.frame},
                        {"state", m.state},
                        {"command", m.command},
                        {"choice", m.choice},
                        {"target", m.target}});
  }
  return {{"setup", battleSetupAnswer},
          {"background", backgroundNumber},
          {"escapeAllowed", (escapeState & 0x80) != 0},
          {"deckPos", deckPos},
          {"hand", handJson},
          {"drops", drops},
          {"selectedSlot", selectedSlot},
          {"hover", hoverId},
          {"objectListOpen", itemListOpen != 0},
          {"moveListKey", moveListKey},
          {"chosenEntry", chosenEntry},
          {"views",
           {{"split", lastViews.split},
            {"partyCamera", {lastViews.partyX, lastViews.partyY}},
            {"opponentCamera", {lastViews.enemyX, lastViews.enemyY}},
            {"settle", settleCounters}}},
          {"fighters", fighters}};
}

StateSnapshot TakeSnapshot() {
  StateSnapshot s;
  s.mode = ModeName(frameCallback);
  if (currentMap) s.map = targetMap;
  if (currentMap) {
    // Lists only the records that are on the map, bounded both by the live count and by the array
    // size.
    for (u32 slot = 0; slot < characterCount && slot < kCharacterSlots; ++slot) {
      const CharacterRecord& r = characters[slot];
      if (!OnMap(r)) continue;
      s.characters.push_back({{"slot", slot},
                              {"shape", r.profile.shapeId},
                              {"cell", {r.cellX, r.cellY}},
                              {"pixel", {r.pixelX, r.pixelY}},
                              {"action", r.action},
                              {"facing", r.facing}});
    }
    // The modulo keeps a leader slot past the array from indexing out of it.
    s.money = characters[leaderSlot % kCharacterSlots].purse;
  }
  s.script = {{"running", scriptRunning},
              {"number", scriptNumber},
              {"index", commandIndex},
              {"opcode", currentOpcode},
              {"movingCount", movingCount}};
  s.view = {{"viewX", viewX}, {"viewY", viewY}, {"scrollX", scrollX}, {"scrollY", scrollY}};
  s.drawWorld = drawWorld;
  s.showMapLabel = showMapLabel;
  for (u32 f = 0; f < kStoryFlagCount; ++f)
    if (storyFlags[f]) s.storyFlags.push_back(f);
  // The talk section is written while a talk runs or while an object message is still held (its
  // first byte is not zero). The portrait number is given as 0 while the portrait is off.
  if (talkActive || objectMessage[0] != 0) {
    nlohmann::json lines = nlohmann::json::array();
    for (u32 k = 0; k < kTalkLines; ++k) lines.push_back(Big5AsUtf8(talkLines[k].data(), kTalkLineBytes));
    s.talk = {{"active", talkActive},
              {"wait", talkWait},
              {"pageFull", pageFull},
              {"line", talkLine},
              {"column", talkColumn},
              {"position", talkPos},
              {"lines", lines},
              {"textColour", textColour},
              {"portrait", portraitOn ? portraitNumber : 0},
              {"portraitSide", portraitSide},
              {"objectMessage", Big5AsUtf8(objectMessage.data(), objectMessage.size())},
              {"typingDelay", typingDelay}};
  }
  // Shop lines cover every entry slot, empty ones included, each with the cart count of the same
  // index.
  if (const Shop* shop = CurrentShop(); shop && shopOpen) {
    nlohmann::json lines = nlohmann::json::array();
    for (u32 k = 0; k < kShopEntries; ++k) {
      const ShopEntry& e = shop->entries[k];
      lines.push_back({{"object", e.id}, {"price", e.price}, {"count", e.count}, {"inCart", shop->cartCounts[k]}});
    }
    s.shop = {{"open", shopOpen}, {"cartTotal", shop->cartTotal}, {"purse", shop->shopPurse}, {"lines", lines}};
  }
  if (inBattle && battleAllocBits != 0) s.battle = BattleState();
  s.form = {{"active", activeForm ? nlohmann::json(activeForm->id) : nlohmann::json(nullptr)},
            {"behind", backForm ? nlohmann::json(backForm->id) : nlohmann::json(nullptr)}};
  s.moveMode = moveMode;
  s.companionSlot = companionSlot;
  s.settings = {{"musicLevel", MusicLevel},
                {"effectLevel", SoundLevel},
                {"textSpeed", textSpeed},
                {"walkingSpeed", walkingSpeed},
                {"battleSpeed", battleSpeed}};
  const auto track = LoadedMusicTrack();
  s.sound = {{"music", musicId},
             {"track", track ? nlohmann::json(*track) : nlohmann::json(nullptr)},
             {"musicLevel", MusicLevel},
             {"soundLevel", SoundLevel},
             {"musicVolume", GetSlotVolume(kMusicSlot)},
             {"effectVolume", GetSlotVolume(0)},
             {"device", SoundDeviceName()}};
  // The title section exists only in the four title and ending modes. Its movie is the first of
  // the three playing flags that is set (1, 2 or 3), or 0 when none is. Hot is the index of the
  // last button in the hot state, or null.
  if (frameCallback == &TitleFrame || frameCallback == &TitleInit || frameCallback == &EndingMovieWait ||
      frameCallback == &EndingCredits) {
    const u32 movie = moviePlaying1 ? 1 : moviePlaying2 ? 2 : moviePlaying3 ? 3 : 0;
    nlohmann::json hot = nullptr;
    for (std::size_t i = 0; i < titleButtons.size(); ++i)
      if (titleButtons[i].state == kButtonHot) hot = i;
    s.title = {{"menuVisible", titleMenuVisible}, {"ready", titleReady},   {"fading", titleFading},
               {"fadeLevel", titleFadeLevel},     {"movie", movie},        {"movieOpen", MovieOpen()},
               {"hot", hot},                      {"quitRequested", quitRequested},
               {"creditsScroll", creditsScroll},  {"movieDecoderLoaded", MovieDecoderLoaded()}};
  }
  // The party is the first kPartySlots character records; empty item slots and zero skills are
  // left out.
  if (currentMap) {
    for (u32 slot = 0; slot < kPartySlots; ++slot) {
      const CharacterRecord& r = characters[slot];
      nlohmann::json items = nlohmann::json::array();
      for (u32 k = 0; k < kItemSlots; ++k)
        if (r.itemIds[k] != 0) items.push_back({{"id", r.itemIds[k]}, {"count", r.itemCounts[k]}});
      nlohmann::json skills = nlohmann::json::array();
      for (u16 move : r.skills)
        if (move != 0) skills.push_back(move);
      const PersonRecord& p = r.profile;
      s.party.push_back({{"slot", slot},
                         {"items", items},
                         {"purse", r.purse},
                         {"equipment", r.equipment},
                         {"specialObject", p.specialObject},
                         {"level", p.level},
                         {"exp", p.exp},
                         {"expNext", p.expNext},
                         {"hp", p.hp},
                         {"maxHp", p.maxHp},
                         {"ie", p.ie},
                         {"maxIe", p.maxIe},
                         {"money", p.money},
                         {"skills", skills}});
    }
  }
  return s;
}

// Lays the snapshot out as the state file and adds the number of frame passes run. Map, characters
// and money appear only when a map was loaded, and the optional sections only when they were
// filled. Answers false when the file cannot be opened or written.
bool WriteState(const std::string& path, const StateSnapshot& snapshot) {
  nlohmann::json state;
  state["mode"] = snapshot.mode;
  state["framePasses"] = FramePassesRun();
  if (snapshot.map) state["map"] = *snapshot.map;
  if (snapshot.map) state["characters"] = snapshot.characters;
  if (snapshot.money) state["money"] = *snapshot.money;
  state["script"] = snapshot.script;
  state["view"] = snapshot.view;
  state["drawWorld"] = snapshot.drawWorld;
  state["showMapLabel"] = snapshot.showMapLabel;
  state["storyFlags"] = snapshot.storyFlags;
  if (!snapshot.party.empty()) state["party"] = snapshot.party;
  if (!snapshot.talk.is_null()) state["talk"] = snapshot.talk;
  if (!snapshot.shop.is_null()) state["shop"] = snapshot.shop;
  if (!snapshot.battle.is_null()) state["battle"] = snapshot.battle;
  state["form"] = snapshot.form;
  state["moveMode"] = snapshot.moveMode;
  state["companionSlot"] = snapshot.companionSlot;
  state["settings"] = snapshot.settings;
  if (!snapshot.sound.is_null()) state["sound"] = snapshot.sound;
  if (!snapshot.title.is_null()) state["title"] = snapshot.title;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << state.dump(2) << '\n';
  return static_cast<bool>(out);
}

// Input read as it comes, for a program that plays the game headless and
// decides what to do from the state it asks for: lines of the input file's
// form, in order, and "FRAME state PATH", which asks for the state after
// pass FRAME and promises that no more input comes for passes up to FRAME;
// "FRAME shot PATH.png" asks for a screenshot after pass FRAME.
// When the input ends (or a line makes no sense) the game closes.
class LiveInput {
 public:
  // The file is opened once here; open() tells whether that worked.
  explicit LiveInput(const std::string& path) : in_(path, std::ios::binary) {}
  bool open() const { return static_cast<bool>(in_); }

  // Appends the events up to `pass`, reading (and waiting) until a line
  // lies beyond it.
  void Feed(u32 pass, std::vector<platform::InputEvent>& more) {
    // Events read earlier for later passes are released first, in read order, once their pass has
    // come.
    while (!held_.empty() && held_.front().frame <= pass) {
      more.push_back(held_.front());
      held_.erase(held_.begin());
    }
    // Reading stops when a held event shows that the next input lies after this pass, or when
    // known_ reaches the pass. Example: at pass 10 a line for frame 12 is held and known_ becomes
    // 11. At pass 11 nothing is read and nothing is sent, since no later line may go back before
    // 12. At pass 12 the event is released.
    while (!ended_ && held_.empty() && known_ < pass) {
      std::string line;
      if (!std::getline(in_, line)) {
        End(pass, more);  // the player has gone: so does the game
        break;
      }
      std::istringstream words(line);
      u32 frame = 0;
      std::string word, path;
      // A state or shot line is stored for its pass. Only a state line moves known_, since only it
      // promises that no input comes up to FRAME.
      if (words >> frame >> word && (word == "state" || word == "shot") && words >> path) {
        (word == "state" ? states_ : shots_).push_back({frame, path});
        if (word == "state") known_ = std::max(known_, frame);
        continue;
      }
      const auto parsed = platform::ParseInputScript(line + "\n");
      if (!parsed.error.empty()) {
        Complain("live input: " + parsed.error + " in '" + line + "'");
        End(pass, more);
        break;
      }
      for (const auto& e : parsed.events) {
        // Events must come in non-decreasing frame order. This break leaves only the for-loop; the
        // while then stops because End set ended_.
        if (e.frame < last_) {
          Complain("live input goes back in time: '" + line + "'");
          End(pass, more);
          break;
        }
        last_ = e.frame;
        if (e.frame <= pass) more.push_back(e);
        else held_.push_back(e);
        // An event at frame F means no more input for the passes before F, so known_ becomes F-1;
        // the check keeps frame 0 from wrapping round.
        if (e.frame > 0) known_ = std::max(known_, e.frame - 1);
      }
    }
  }
  // The state files and screenshots asked for after `pass`.
  std::vector<std::string> StatesAfter(u32 pass) { return Take(states_, pass); }
  std::vector<std::string> ShotsAfter(u32 pass) { return Take(shots_, pass); }

 private:
  // Removes and answers the paths asked for exactly this pass, in the order they were read;
  // entries for other passes stay.
  static std::vector<std::string> Take(std::vector<std::pair<u32, std::string>>& from, u32 pass) {
    std::vector<std::string> paths;
    for (auto it = from.begin(); it != from.end();) {
      if (it->first == pass) {
        paths.push_back(it->second);
        it = from.erase(it);
      } else {
        ++it;
      }
    }
    return paths;
  }

  // Ends the input for good: held events are dropped, and a Quit at the current pass closes the
  // game.
  void End(u32 pass, std::vector<platform::InputEvent>& more) {
    ended_ = true;
    held_.clear();
    platform::InputEvent quit;
    quit.frame = pass;
    quit.kind = platform::InputKind::Quit;
    more.push_back(quit);
  }

  std::ifstream in_;
  std::vector<platform::InputEvent> held_;
  std::vector<std::pair<u32, std::string>> states_, shots_;
  u32 known_ = 0;  // every event up to this pass has been read
  // The frame of the latest event read, used for the order check.
  u32 last_ = 0;
  bool ended_ = false;
};

// A directory that holds the game's data: its people table is there.
bool LooksLikeGameData(const fs::path& dir) {
  // Resolve may answer no path; the error code keeps a failing file check from throwing.
  std::error_code ec;
  const auto people = datapath::Resolve(dir, "Tables\\People.dbc");
  return people && fs::is_regular_file(*people, ec);
}

}  // namespace

int RunGame(const GameOptions& o) {
  SetDebugEcho(o.verbose);

  std::error_code ec;
  // Without --data the working directory is used. Only when it holds no game data and the
  // installed demo does is the demo taken instead, and the save directory is told so. Otherwise
  // the working directory stays and is checked like any other.
  fs::path data = o.dataDir.empty() ? fs::current_path() : fs::path(o.dataDir);
  bool installedDemo = false;
  if (o.dataDir.empty() && !LooksLikeGameData(data)) {
    // Started from anywhere (a menu, a terminal elsewhere): the installed
    // demo game, when there is one.
    if (!o.installedDemo.empty() && LooksLikeGameData(o.installedDemo)) {
      data = o.installedDemo;
      installedDemo = true;
    }
  }
  if (!fs::exists(data, ec)) {
    Complain("data directory '" + data.string() + "' does not exist");
    return 2;
  }
  if (!fs::is_directory(data, ec)) {
    Complain("'" + data.string() + "' is not a directory (--data names the game's data directory)");
    return 2;
  }
  // The save directory is chosen from the absolute data directory. --load is checked against it
  // before any backend exists, so a missing slot leaves nothing to undo.
  datapath::SetDataDirectory(fs::absolute(data, ec));
  datapath::SetDiscDirectory(o.discDir ? std::optional<fs::path>(*o.discDir) : std::nullopt);
  ChooseSaveDirectory(o.saveDir, datapath::DataDirectory().string(), installedDemo);
  if (o.loadSlot && !SaveExists(static_cast<i32>(*o.loadSlot))) {
    Complain("no saved game in slot " + std::to_string(*o.loadSlot) + " (" + SavePath(SaveFileName(static_cast<i32>(*o.loadSlot))) + ")");
    return 2;
  }

  std::vector<platform::InputEvent> events;
  if (o.inputFile) {
    std::ifstream in(*o.inputFile, std::ios::binary);
    // An empty file is an input with no events.
    const std::string text = in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "";
    // A file that cannot be opened leaves the stream failed without eof, which is the case
    // reported here. Reading a file to its end through the buffer iterators leaves the stream
    // good.
    if (!in && !in.eof()) {
      Complain("cannot read input file '" + *o.inputFile + "'");
      return 2;
    }
    auto parsed = platform::ParseInputScript(text);
    if (!parsed.error.empty()) {
      Complain(*o.inputFile + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error);
      return 2;
    }
    events = std::move(parsed.events);
  }
  bool quits = false;
  for (const auto& e : events) quits |= e.kind == platform::InputKind::Quit;
  // A headless run must end by itself: through --frames, through a quit event in the input file,
  // or through the live input, which sends Quit when it ends.
  if (o.headless && o.frames == 0 && !quits && !o.liveInputFile) {
    Complain("a headless run needs --frames N (or an --input file that ends with quit)");
    return 2;
  }

  std::unique_ptr<LiveInput> live;
  if (o.liveInputFile) {
    live = std::make_unique<LiveInput>(*o.liveInputFile);
    if (!live->open()) {
      Complain("cannot read live input '" + *o.liveInputFile + "'");
      return 2;
    }
  }
  // The player's settings file: the command line overrides what it says.
  // Headless runs read none unless named, so that a replay repeats.
  std::filesystem::path configPath;
  if (o.configFile) configPath = *o.configFile;
  else if (!o.headless && !o.noConfig) configPath = DefaultConfigPath();
  PlayerConfig config;
  if (!configPath.empty()) config = ReadConfigFile(configPath);
  platform::DisplayOptions display = o.display;
  ApplyConfigToDisplay(config, o.displayGiven, display);

  std::unique_ptr<platform::Backend> backend;
  if (o.headless) {
    platform::HeadlessOptions h;
    h.display = display;
    h.msPerFrame = o.msPerFrame;
    h.events = std::move(events);
    // The callback holds live by reference. live stays valid because it is a local of RunGame, and
    // the backend is uninstalled on every path that returns after it is installed.
    if (live) h.liveInput = [&live](u32 pass, std::vector<platform::InputEvent>& more) { live->Feed(pass, more); };
    backend = platform::MakeHeadlessBackend(h);
  } else {
    std::string why;
    backend = platform::MakeSdlBackend(display, why, std::move(events));
    if (!backend) {
      Complain("cannot open a window (" + why + "); use --headless to run without a display");
      return 1;
    }
  }
  platform::InstallBackend(std::move(backend));

  std::ofstream record;
  if (o.recordFile) {
    record.open(*o.recordFile, std::ios::binary | std::ios::trunc);
    if (!record) {
      Complain("cannot write record file '" + *o.recordFile + "'");
      // The backend is already installed, so it is taken down before answering 2.
      platform::InstallBackend(nullptr);
      return 2;
    }
    record << "# velqara input: FRAME EVENT ARGS\n";
    // Each input message the backend passes on is recorded with the pass it will run in. Messages
    // for which FormatInputMessage answers nothing are left out.
    platform::SetInputObserver([&record](const platform::Message& m) {
      if (auto line = platform::FormatInputMessage(platform::UpcomingFramePass(), m.message,
                                                   m.wParam, m.lParam))
        record << *line << '\n';
    });
  }

  bool shotsFailed = false;
  StateSnapshot snapshot;
  // What the settings file says now; written again when the player changes
  // the game's settings or toggles full screen.
  bool wasFullscreen = platform::CurrentBackend()->Fullscreen();
  // Writes the settings file only when something changed: either the game set settingsChosen, or a
  // full-screen toggle differs from wasFullscreen. With no settings path nothing is written, and a
  // failed write is only logged.
  const auto keepConfig = [&] {
    bool changed = false;
    if (settingsChosen) {
      settingsChosen = 0;
      TakeSettingsIntoConfig(config);
      changed = true;
    }
    if (const bool full = platform::CurrentBackend()->Fullscreen(); full != wasFullscreen) {
      wasFullscreen = full;
      config.fullscreen = full;
      changed = true;
    }
    if (changed && !configPath.empty() && !WriteConfigFile(configPath, config))
      DebugPrint("cannot write the settings to %s\n", configPath.string().c_str());
  };
  // Runs after every frame pass, in this order: settings, a screenshot the game requested (its
  // directories made first), the end-of-run snapshot, live requests, --state-at, --shot, and last
  // the close at --frames. Example: with --frames 100 and a shot at pass 100, the shot is written
  // in pass 100 before the close is posted. Failed live requests are only reported; the others
  // make the exit code 1.
  SetAfterFramePass([&](u32 pass) {
    keepConfig();
    if (const auto path = platform::TakeScreenshotRequest()) {
      std::error_code made;
      std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), made);
      if (WriteScreenshot(*path)) DebugPrint("screenshot %s\n", path->c_str());
      else Complain("cannot write screenshot '" + *path + "'");
    }
    // Overwritten on each pass, so the one from the last pass is what gets written.
    if (o.stateOut) snapshot = TakeSnapshot();
    if (live) {
      for (const std::string& path : live->ShotsAfter(pass))
        if (!WriteScreenshot(path)) Complain("cannot write screenshot '" + path + "'");
      for (const std::string& path : live->StatesAfter(pass))
        if (!WriteState(path, TakeSnapshot())) Complain("cannot write state file '" + path + "'");
    }
    for (const auto& at : o.statesAt)
      if (at.frame == pass && !WriteState(at.path, TakeSnapshot())) {
        Complain("cannot write state file '" + at.path + "'");
        shotsFailed = true;
      }
    for (const auto& shot : o.shots)
      if (shot.frame == pass && !WriteScreenshot(shot.path)) {
        Complain("cannot write screenshot '" + shot.path + "'");
        shotsFailed = true;
      }
    if (o.frames != 0 && pass == o.frames) platform::PostMessage(mainWindow, platform::kMsgClose, 0, 0);
  });

  std::ofstream trace;
  if (o.traceScript) {
    trace.open(*o.traceScript, std::ios::binary | std::ios::trunc);
    if (!trace) {
      Complain("cannot write script trace '" + *o.traceScript + "'");
      platform::InstallBackend(nullptr);
      return 2;
    }
    // The pass being run is the one after the last finished.
    SetScriptTraceSink([&trace](const std::string& line) { trace << "pass " << FramePassesRun() + 1 << ' ' << line << '\n'; });
  }

  // A failure here unhooks everything set so far, including the trace sink and the pass hook that
  // hold this function's locals.
  if (o.soundLog && !OpenSoundLog(*o.soundLog)) {
    Complain("cannot write sound log '" + *o.soundLog + "'");
    SetScriptTraceSink(nullptr);
    SetAfterFramePass(nullptr);
    platform::SetInputObserver(nullptr);
    platform::InstallBackend(nullptr);
    return 2;
  }

  ApplyConfigToSettings(config);
  RegisterGameModeNames();
  // --map wins over --new-game, which wins over --load. The entry defaults to 0, and companion,
  // script and battle take effect only with --map. With none of them, SetFirstMode is not called.
  if (o.startMap) {
    SetStartMap(static_cast<u16>(*o.startMap), static_cast<u8>(o.startEntry.value_or(0)));
    if (o.startCompanion) SetStartCompanion(static_cast<i32>(*o.startCompanion));
    if (o.startScript) SetStartScript(*o.startScript);
    if (o.startBattle) SetStartBattle(*o.startBattle);
    SetFirstMode(&StartOnMap);
  } else if (o.newGame) {
    SetFirstMode(&StartOnMap);
  } else if (o.loadSlot) {
    SetStartLoadSlot(static_cast<i32>(*o.loadSlot));
    SetFirstMode(&StartFromSave);
  }
  CreateScreenObject();
  // WinMain runs the frame passes until the game ends; its answer becomes the exit code unless
  // something below failed.
  const int code = WinMain();
  SetScriptTraceSink(nullptr);
  CloseSoundLog();
  const bool failed = StartupFailed();
  const u32 passes = FramePassesRun();
  // The snapshot is the one taken after the last pass; if no pass ran, it is still the default.
  if (o.stateOut && !WriteState(*o.stateOut, snapshot)) {
    Complain("cannot write state file '" + *o.stateOut + "'");
    shotsFailed = true;
  }
  DestroyScreenObject();
  SetAfterFramePass(nullptr);
  platform::SetInputObserver(nullptr);
  platform::InstallBackend(nullptr);
  // A shot or state asked for a pass the run never reached counts as a failure. Example: --frames
  // 50 with a shot at pass 60 ends after 50 passes and reports that shot.
  for (const auto& shot : o.shots)
    if (shot.frame > passes) {
      Complain("no screenshot '" + shot.path + "': the run ended after " + std::to_string(passes) +
               " frame passes");
      shotsFailed = true;
    }
  for (const auto& at : o.statesAt)
    if (at.frame > passes) {
      Complain("no state file '" + at.path + "': the run ended after " + std::to_string(passes) + " frame passes");
      shotsFailed = true;
    }
  // A startup failure and failed outputs both map to 1, ahead of WinMain's own code.
  if (failed) return 1;
  if (shotsFailed) return 1;
  return code;
}

}  // namespace velqara
