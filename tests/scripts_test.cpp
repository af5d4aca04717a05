// Story scripts: the script file and its loader, the interpreter's two-phase
// rule, each command on a small scripted world, the waits, fades, caption,
// flashes, shake and pictures, the completions from talks, battles, actions
// and walks, and the toolkit's text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/script_files.h"
#include "core/clock.h"
#include "core/debug.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/handoffs.h"
#include "game/modes.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "gfx/sprite.h"
#include "ui/data/fonts.h"
#include "story/interpreter.h"
#include "story/script_file.h"
#include "story/story_picture.h"
#include "story/story_seams.h"
#include "test_support.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/movement.h"
#include "world/path_finding.h"
#include "world/story_flags.h"
#include "story/dialogue.h"
#include "world/talk.h"
#include "world/view.h"
#include "world/world_seams.h"
#include <functional>

namespace velqara {
namespace {

using content::CaptionCommand;
using content::Command;
using content::Bytes;

// Fixture for the script tests: each test runs on the virtual clock from 1000 ms, with scripts,
// characters, movement, game state, talk, map events, story flags, random numbers and debug lines
// reset, on a fresh all-zero map.
class Scripts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Remember whether the virtual clock was already on, so TearDown only returns to the real
    // clock when this fixture switched it.
    wasVirtual_ = VirtualClockActive();
    UseVirtualClock(1000);
    ResetScripts();
    ResetCharacters();
    ResetMovement();
    ResetGameState();
    ResetTalk();
    ResetMapEvents();
    ResetStoryFlags();
    ResetRandom();
    ClearDebugLines();
    frameCallback = nullptr;
    currentMap = std::make_unique<MapRecord>();
    currentMap->cells.assign(kCellDataBytes, 0);
    // Both scroll limits are the largest i32, so the view's limits stay far beyond anything these
    // tests scroll to.
    currentMap->scrollMaxX = currentMap->scrollMaxY = 0x7FFFFFFF;
    // A 512 by 512 cost grid of 1s, with only its first 128 entries set to kBlockedCost.
    pathCost.assign(512 * 512, 1);
    std::fill(pathCost.begin(), pathCost.begin() + 128, kBlockedCost);
    // With 100 characters in the table, slots 100 and 120 are the "past the table" slots the cases
    // below use.
    characterCount = 100;
    viewX = viewY = 0;
    scrollX = scrollY = 0;
  }
  void TearDown() override {
    // Clearing the sink first matters: a sink may capture a test's local vector by reference and
    // must not outlive it.
    SetScriptTraceSink(nullptr);
    ResetScripts();
    currentMap.reset();
    pathCost.clear();
    ResetCharacters();
    ResetMovement();
    ResetGameState();
    frameCallback = nullptr;
    // Only undo the virtual clock if SetUp found it off.
    if (!wasVirtual_) UseRealClock();
  }

  // Loads the commands into the script and starts it.
  static void Run(std::vector<ScriptCommand> commands) {
    // The whole script is reset before copying, so every command past the given ones is the
    // all-zero command. At most kScriptCommands commands may be passed, since the copy writes into
    // the fixed array.
    storyScript = StoryScript{};
    std::copy(commands.begin(), commands.end(), storyScript.commands.begin());
    StartScript();
  }
  // One world frame as far as the script sees it: its step, the scripted
  // world update, its continuation; then 16 ms pass.
  static void Frame() {
    ScriptStep();
    if (scriptRunning) ScriptedWorldUpdate();
    ScriptContinue();
    // The clock moves only after ScriptContinue, so waits measured with TimeGetTime grow in 16 ms
    // steps.
    AdvanceVirtualClock(16);
  }
  // Frames until the command index leaves `index` (at most `limit`): how many.
  static u32 FramesOn(u8 index, u32 limit = 10000) {
    // Counting starts at 1: a command that moves on in the very first frame gives 1, and limit + 1
    // means it never left.
    for (u32 n = 1; n <= limit; ++n) {
      Frame();
      // A script that stops also counts as leaving the index.
      if (commandIndex != index || !scriptRunning) return n;
    }
    return limit + 1;
  }
  // Places a character on a cell and makes its target its own pixel, so it stands still. Party
  // slots keep their slot as the record tag and all others get 1; the six action frame counts and
  // the 10 ms frame times, both below one 16 ms frame, are what the action and walk tests rely on.
  static CharacterRecord& Place(u32 slot, u32 cx, u32 cy) {
    CharacterRecord& c = characters[slot];
    const MapPixel p = CellToPixel(cx, cy);
    PlaceAtPixel(c, p.x, p.y);
    SaveCurrentPosition(c);
    c.targetPixelX = c.pixelX;
    c.targetPixelY = c.pixelY;
    c.recordTag = slot < kPartySlots ? slot : 1;
    c.actionFrames = {12, 1, 4, 4, 3, 2};
    c.walkFrameMs = 10;
    c.runFrameMs = 10;
    return c;
  }
  // Marks one cell by writing 1 into the map's cell data at this offset; the walk test uses it as
  // a wall at cell (203, 200).
  static void Block(u32 x, u32 y) { currentMap->cells[4 + 4 * kLayerBytes + (y * 512 + x) * 2] = 1; }

 private:
  bool wasVirtual_ = false;
};

// --- the file and the loader

TEST_F(Scripts, FileNamesHaveAtLeastTwoDigits) {
  EXPECT_EQ(ScriptFileName(5), "ReHearse\\Script05.db");
  EXPECT_EQ(ScriptFileName(27), "ReHearse\\Script27.db");
  EXPECT_EQ(ScriptFileName(123), "ReHearse\\Script123.db");
  // 65543 taken as a u16 is 7, which then pads to "07".
  EXPECT_EQ(ScriptFileName(65536 + 7), "ReHearse\\Script07.db") << "the number is taken as a u16";
}

TEST_F(Scripts, LoaderSkipsTheHeaderAndKeepsAll21CaptionBytes) {
  testing::ScratchDataDir dir("scripts-load");
  // The fifth argument is set apart from the rest to check that it survives the encode and load.
  ScriptCommand walk = Command(2, 3, -40, 50, 1);
  walk.arg5 = 77;
  ScriptCommand caption = CaptionCommand("ABCDEFGHIJKLMNOPQRSTU");  // 21 bytes, no terminator
  // The four header bytes are all non-zero, so a loader that read them as part of command 0 would
  // fail the comparison.
  dir.Write("ReHearse/Script05.db", content::EncodeScriptFile(std::vector{walk, caption}, {0xFF, 0xFE, 0xFD, 0xFC}));
  // LoadScript gives 1 when the file was read.
  ASSERT_EQ(LoadScript(5), 1u);
  EXPECT_EQ(storyScript.commands[0], walk);
  EXPECT_EQ(storyScript.commands[1], caption);
  EXPECT_EQ(storyScript.commands[1].text[20], 'U');
  EXPECT_EQ(scriptRunning, 0u) << "loading does not start";
}

TEST_F(Scripts, ShortFileReadsAsZerosAndMissingFileStartsNothing) {
  testing::ScratchDataDir dir("scripts-short");
  Bytes file = content::EncodeScriptFile(std::vector{Command(15, 9), Command(15, 10)});
  // Four header bytes, the whole 42-byte record of command 0, then only 20 bytes of command 1.
  file.resize(4 + 42 + 20);  // command 1 cut inside its arg4
  // Prefilling with opcode 9 shows that the loader zeroes every command the file does not reach
  // instead of leaving old ones.
  storyScript.commands.fill(Command(9));
  dir.Write("ReHearse/Script02.db", file);
  ASSERT_EQ(LoadScript(2), 1u);
  EXPECT_EQ(storyScript.commands[0], Command(15, 9));
  // Command 1's cut-off arguments are zero anyway, so the partial record still compares equal.
  EXPECT_EQ(storyScript.commands[1], Command(15, 10)) << "what the record holds is kept";
  for (u32 i = 2; i < kScriptCommands; ++i) ASSERT_EQ(storyScript.commands[i], ScriptCommand{}) << i;

  storyScript.commands.fill(Command(9));
  // Script 3 is not in the scratch directory.
  StartStoryScript(3);
  EXPECT_TRUE(DebugHasLine("Open ReHearse File failed !"));
  EXPECT_EQ(scriptRunning, 0u);
  EXPECT_EQ(storyScript.commands[0], ScriptCommand{}) << "the missing script leaves nothing behind";
}

TEST_F(Scripts, StartedScriptRunsFromCommandZero) {
  testing::ScratchDataDir dir("scripts-start");
  dir.Write("ReHearse/Script01.db", content::EncodeScriptFile(std::vector{Command(15, 40), Command(9)}));
  // The scroll is set before the start to show that the shake base is copied from it then.
  scrollX = -7;
  scrollY = -3;
  StartStoryScript(1);
  EXPECT_EQ(scriptRunning, 1u);
  EXPECT_EQ(commandIndex, 0);
  // 255 before any command has started; the quick-command cases see 0 once command 0 has run.
  EXPECT_EQ(lastStarted, 255);
  EXPECT_EQ(shakeBaseX, -7);
  EXPECT_EQ(shakeBaseY, -3);
  Frame();
  EXPECT_EQ(StoryFlag(40), 1) << "command 0 starts on the first step";
}

// --- the two-phase rule

TEST_F(Scripts, EveryCommandTakesAFrameAndTheNextStartsInTheNext) {
  std::vector<std::string> trace;
  SetScriptTraceSink([&](const std::string& line) { trace.push_back(line); });
  // Opcode 15 sets the flag in its first argument, 7 pauses for its frame and 9 ends the script.
  Run({Command(15, 1), Command(15, 2), Command(7), Command(15, 3), Command(9)});
  Frame();
  EXPECT_EQ(StoryFlag(1), 1);
  EXPECT_EQ(StoryFlag(2), 0) << "the second command waits for the next frame";
  EXPECT_EQ(commandIndex, 1);
  Frame();
  EXPECT_EQ(StoryFlag(2), 1);
  Frame();  // Pause: starts, and moves on at the frame's end
  EXPECT_EQ(commandIndex, 3);
  EXPECT_EQ(StoryFlag(3), 0);
  Frame();
  EXPECT_EQ(StoryFlag(3), 1);
  Frame();
  EXPECT_EQ(scriptRunning, 0u);
  // Ending the script requests the automatic map events once.
  EXPECT_EQ(autoEventsRequested, 1u);
  ASSERT_GE(trace.size(), 4u);
  // A start line carries the index, the opcode, its name and four arguments.
  EXPECT_EQ(trace[0], "start 0 15 SetFlag 1 0 0 0");
  EXPECT_EQ(trace[1], "advance 0 -> 1 by command");
  // Even the end command advances, from 4 to 5, after its stop line.
  EXPECT_EQ(trace.back(), "advance 4 -> 5 by command");
  EXPECT_EQ(trace[trace.size() - 2], "stop 4 (end command)");
}

TEST_F(Scripts, ScriptThatRunsPastItsLastCommandStops) {
  // Every one of the commands is opcode 8, which moves on in its frame, so only running off the
  // table ends the script.
  storyScript.commands.fill(Command(8));
  StartScript();
  // Set so that the stop at the table's end is seen to clear it.
  battleExtra = 3;
  for (int i = 0; i < 149; ++i) Frame();
  EXPECT_EQ(scriptRunning, 1u);
  Frame();
  EXPECT_EQ(scriptRunning, 0u);
  EXPECT_EQ(battleExtra, 0);
  // 150 frames for 150 commands, one each, then the index rests one past the last.
  EXPECT_EQ(commandIndex, 150);
}

TEST_F(Scripts, CommandsWithoutAnActionMoveOn) {
  // 17 places its character and moves on; 23, 33, 34 and any opcode above
  // 62 do nothing but leave their debug line.
  Place(7, 100, 100);
  // Opcode 17's second and third arguments are taken as pixels, not cells.
  Run({Command(17, 7, 6400, 16000), Command(23), Command(33), Command(34), Command(63), Command(255), Command(9)});
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(scriptRunning, 0u);
  EXPECT_EQ(characters[7].pixelX, 6400u);
  EXPECT_EQ(characters[7].pixelY, 16000u);
  EXPECT_TRUE(DebugHasLine("Script command 63 has no action\n"));
  EXPECT_TRUE(DebugHasLine("Script command 23 has no action\n"));
}

// --- one command at a time on a small world

struct OneCommand {
  const char* what;
  ScriptCommand command;
  std::function<void()> before;
  std::function<void()> check;
};

TEST_F(Scripts, EachQuickCommandDoesItsWorkAndMovesOn) {
  const std::vector<OneCommand> cases = {
      {"show", Command(5, 6), [] { characters[6].homePixelX = 640, characters[6].homePixelY = 320; },
       [] { EXPECT_EQ(characters[6].pixelX, 640u); }},
      {"hide", Command(6, 6), [] { Place(6, 100, 100); },
       [] {
         EXPECT_FALSE(OnMap(characters[6]));
         EXPECT_EQ(characters[6].homePixelX, CellToPixel(100, 100).x);
       }},
      {"change map", Command(3, 70000, 2), nullptr,
       [] {
         // 70000 & 0xFFFF is 4464: the map number is kept as a u16.
         EXPECT_EQ(targetMap, 70000 & 0xFFFF);
         EXPECT_EQ(targetEntry, 2);
         EXPECT_EQ(mapChangePending, 1u);
         // A map change also posts an event message of type 0 and marks events busy.
         EXPECT_EQ(eventMessagePending, 1u);
         EXPECT_EQ(currentEventType, 0);
         EXPECT_EQ(eventBusy, 1u);
         EXPECT_EQ(scriptRunning, 1u) << "the script goes on on the new map";
       }},
      {"set flag", Command(15, 8191), nullptr, [] { EXPECT_EQ(StoryFlag(8191), 1); }},
      {"clear flag", Command(16, 12), [] { SetStoryFlag(12, 1); }, [] { EXPECT_EQ(StoryFlag(12), 0); }},
      {"flag 0 stays set", Command(16, 0), nullptr, [] { EXPECT_EQ(storyFlags[0], 1); }},
      {"flag past the last", Command(15, 9000), nullptr, [] { EXPECT_EQ(autoEventsRequested, 1u); }},
      {"names off", Command(19), nullptr, [] { EXPECT_EQ(showMapLabel, 0u); }},
      {"names on", Command(20), [] { showMapLabel = 0; }, [] { EXPECT_EQ(showMapLabel, 1u); }},
      {"map view off", Command(21), nullptr, [] { EXPECT_EQ(drawWorld, 0u); }},
      {"map view on", Command(22), [] { drawWorld = 0; }, [] { EXPECT_EQ(drawWorld, 1u); }},
      {"battle extra", Command(26, 0x102), nullptr, [] { EXPECT_EQ(battleExtra, 2); }},
      {"battle flag", Command(39), nullptr, [] { EXPECT_EQ(battleFlag, 1); }},
      {"face", Command(29, 6, 7), [] { Place(6, 100, 100); Place(7, 104, 100); },
       [] {
         EXPECT_EQ(characters[6].talking, 1u);
         EXPECT_EQ(characters[6].dirX, 2) << "slot 7 lies to the right";
       }},
      {"action", Command(32, 6, 4), [] { Place(6, 100, 100).frameTick = 3; },
       [] {
         EXPECT_EQ(characters[6].action, 4);
         EXPECT_EQ(characters[6].frameTick, 1) << "restarted, then one frame of the world";
       }},
      {"facing", Command(37, 6, 5), nullptr,
       [] {
         EXPECT_EQ(characters[6].facing, 5);
         EXPECT_EQ(characters[6].talking, 1u);
       }},
      {"facing out of range", Command(37, 6, 9), [] { characters[6].facing = 2; },
       [] { EXPECT_EQ(characters[6].facing, 2); }},
      {"refill", Command(48), [] {
         companionSlot = 2;
         // Slots 0, 2 and 3 get maximums; with slot 2 as the companion, only slots 0 and 2 may be
         // refilled.
         for (u32 s : {0u, 2u, 3u}) characters[s].profile.maxHp = 90, characters[s].profile.maxIe = 40;
       },
       [] {
         EXPECT_EQ(characters[0].profile.hp, 90);
         EXPECT_EQ(characters[2].profile.ie, 40);
         EXPECT_EQ(characters[3].profile.hp, 0) << "only the leader and the companion";
       }},
      {"slot past the table", Command(6, 100), nullptr,
       [] { EXPECT_TRUE(DebugHasLine("Script command 6 names character 100\n")); }},
      {"flash prepared", Command(46), [] { flashLevel = 9; },
       [] {
         ASSERT_EQ(flashPicture.size(), kFlashPictureBytes);
         EXPECT_EQ(flashPicture[0], 0x80);  // width 640
         EXPECT_EQ(flashPicture[4], 0xFF);
         // Preparing the flash puts its level back to 0.
         EXPECT_EQ(flashLevel, 0);
       }},
      {"close picture", Command(62), [] { talkPictureOn = 1; }, [] { EXPECT_EQ(talkPictureOn, 0); }},
      {"bomb placed", Command(42, 10, 20), nullptr,
       [] { EXPECT_EQ(bombPixelX, CellToPixel(10, 20).x); }},
      {"blood at the companion", Command(44, 10, 20, 255), [] {
         // An argument of 255 takes the companion's cell over the given (10, 20); without a
         // companion the given cell is used.
         companionSlot = 1;
         Place(1, 50, 60);
       },
       [] { EXPECT_EQ(bloodPixelX, CellToPixel(50, 60).x); }},
      {"blood without a companion", Command(44, 10, 20, 255), nullptr,
       [] { EXPECT_EQ(bloodPixelY, CellToPixel(10, 20).y); }},
  };
  for (const OneCommand& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's own SetUp ran once for the whole test, so each case rebuilds the world by
    // hand.
    TearDown();
    SetUp();
    if (c.before) c.before();
    Run({c.command});
    Frame();
    c.check();
    // Every command in the list moves on after exactly one frame.
    EXPECT_EQ(commandIndex, 1) << "moved on once";
    EXPECT_EQ(lastStarted, 0);
  }
}

TEST_F(Scripts, RequireFlagGoesOnOnlyWhenTheFlagIsSet) {
  SetStoryFlag(300, 1);
  // The second argument taken as a u16 is 301, a clear flag.
  Run({Command(13, 300), Command(13, 0x10000 + 301), Command(15, 5)});
  Frame();
  EXPECT_EQ(commandIndex, 1);
  EXPECT_EQ(autoEventsRequested, 1u);
  Frame();  // flag 301 (the argument taken as a u16) is clear
  // A clear flag stops the script rather than waiting on it.
  EXPECT_EQ(scriptRunning, 0u);
  Frame();
  // So the command after the failed check never runs.
  EXPECT_EQ(StoryFlag(5), 0);
}

// --- walks

TEST_F(Scripts, WalkMovesTheCharacterAndWaitWalksWaitsForIt) {
  Place(0, 200, 200);
  Place(1, 199, 200);
  companionSlot = 1;
  // A walk of slot 0 to cell (205, 200) whose last argument is 1, followed by waiting for walks
  // and the end.
  Run({Command(2, 0, 205, 200, 1), Command(24), Command(9)});
  Frame();
  // Only the walker is counted, not the companion who follows.
  EXPECT_EQ(movingCount, 1);
  EXPECT_EQ(characters[0].scriptWalk, 1);
  EXPECT_EQ(characters[1].scriptWalk, 0) << "the companion does not count";
  // Five cells take more than five frames, so the wait is seen to hold.
  const u32 frames = FramesOn(1);
  EXPECT_GT(frames, 5u);
  EXPECT_EQ(characters[0].cellX, 205);
  EXPECT_EQ(characters[1].cellX, 204) << "the companion stops one cell short";
  EXPECT_EQ(movingCount, 0);
}

TEST_F(Scripts, WalksThatCannotCountAreSkipped) {
  // Off the map, past the table, and slot 0 with no companion.
  Place(0, 200, 200);
  // Slot 7 was never placed, slot 100 lies past the table, and slot 0 walks to its own cell with
  // no companion set.
  Run({Command(2, 7, 205, 200), Command(2, 100, 1, 1), Command(2, 0, 200, 200, 1)});
  Frame();
  Frame();
  EXPECT_EQ(movingCount, 0);
  Frame();
  EXPECT_EQ(commandIndex, 3);
  // An empty path starts with 0.
  EXPECT_EQ(characters[0].path[0], 0) << "a walk to its own cell is empty";
}

TEST_F(Scripts, CompanionOneStepShortOfAnEmptyPathStaysEmpty) {
  Place(0, 200, 200);
  // Both stand on the same cell, so the leader's path is empty and the companion has no step to
  // stop short of.
  Place(1, 200, 200);
  companionSlot = 1;
  Run({Command(2, 0, 200, 200, 1)});
  Frame();
  EXPECT_EQ(characters[1].path[0], 0);
  EXPECT_EQ(characters[1].cellX, 200);
}

TEST_F(Scripts, WaitWalksEndsWhenEveryScriptedWalkHasStoppedAnyhow) {
  // One walker runs into a wall, one is hidden on the way, one is walked
  // twice: none of them may hold the script for good.
  Place(0, 200, 200);
  Place(6, 200, 210);
  Place(7, 200, 220);
  // The wall lies between slot 0 and its goal at 206.
  Block(203, 200);
  // Index 4 hides slot 6 while it walks, and index 5 waits for walks.
  Run({Command(2, 0, 206, 200), Command(2, 6, 210, 210), Command(2, 7, 205, 220), Command(2, 7, 205, 220),
       Command(6, 6), Command(24), Command(15, 77)});
  // Five frames start the four walks and the hide, leaving the script on the wait.
  for (int i = 0; i < 5; ++i) Frame();
  const u32 frames = FramesOn(5, 2000);
  EXPECT_LT(frames, 2000u);
  Frame();
  EXPECT_EQ(StoryFlag(77), 1);
  // Walking slot 7 twice to the same cell still brings it there.
  EXPECT_EQ(characters[7].cellX, 205);
}

TEST_F(Scripts, OffMapCharactersAreNotAnimated) {
  CharacterRecord& c = Place(6, 100, 100);
  c.action = 3;
  // A hidden character is off the map, and ScriptedWorldUpdate leaves its action and frame tick
  // alone.
  HideCharacter(6);
  for (int i = 0; i < 10; ++i) ScriptedWorldUpdate();
  EXPECT_EQ(c.action, 3);
  EXPECT_EQ(c.frameTick, 0);
}

// --- waits, fades, caption, flash, shake

TEST_F(Scripts, SetWaitThenWaitTakesTwoSeconds) {
  // 55 sets the wait and 56 waits for it; flag 3 is only there to follow.
  Run({Command(55), Command(56), Command(15, 3)});
  const u32 start = TimeGetTime();
  Frame();
  FramesOn(1);
  EXPECT_GE(TimeGetTime() - start, 2000u);
  // The bound allows up to three 16 ms frames beyond the two seconds.
  EXPECT_LT(TimeGetTime() - start, 2000u + 3 * 16);
}

TEST_F(Scripts, FadesTakeTheirFramesAndFadeOutBlanksTheWorld) {
  Run({Command(11, 0), Command(12, 1), Command(11, 5), Command(12, 0)});
  EXPECT_EQ(FramesOn(0), 25u) << "50, 48, ... 2";
  // After the fade-in the level rests at 0.
  EXPECT_EQ(scriptFadeLevel, 0);
  EXPECT_EQ(FramesOn(1), 49u) << "1 ... 49";
  // After the fade-out the world and the map labels are both switched off.
  EXPECT_EQ(drawWorld, 0u);
  EXPECT_EQ(showMapLabel, 0u);
  // A fade whose argument does not match its command still ends.
  EXPECT_EQ(FramesOn(2), 25u);
  EXPECT_EQ(FramesOn(3), 49u);
  EXPECT_TRUE(DebugHasLine("Script fade 11 with argument 5\n"));
}

// What the fades and the caption leave on the screen window: each frame's
// darkening at its level (the world is drawn afresh every frame, so each
// frame starts from the same picture), the fade-out's black, and the caption
// centred on its row.
TEST_F(Scripts, FadeLevelsAndTheCaptionOnThePage) {
  testing::DrawingPage page;
  // The masks are the 5-6-5 layout of 16-bit colour.
  DetectPixelLayout(0xF800, 0x07E0, 0x001F);
  const u16 colour = static_cast<u16>(PackColour(200, 160, 120));
  // A non-zero colour makes every darkening level tell apart from the black of the fade-out.
  ASSERT_NE(colour, 0);
  // The reference: the same darkening of one pixel of the page's top rows,
  // outside the screen window.
  auto darkened = [&](u32 level) {
    page.pixels()[0] = colour;
    FadeRect(0, 0, 1, 1, page.pixels().data(), 1280, level);
    return page.pixels()[0];
  };
  auto paint = [&](u16 c) {
    // The window is 640 by 480 pixels in rows of 1280.
    for (u32 y = 0; y < 480; ++y) std::fill_n(page.window() + y * 1280, 640, c);
  };
  Run({Command(11, 0), Command(12, 1), Command(7)});
  std::vector<u16> seen, expected;
  // After each frame of the two fades, one pixel of the window at (300, 200) is sampled; 200 caps
  // the loop.
  for (u8 index : {0, 1})
    while (commandIndex == index && seen.size() < 200) {
      paint(colour);
      Frame();
      seen.push_back(page.window()[200 * 1280 + 300]);
    }
  // 25 fade-in levels, 50 down to 2 in steps of 2.
  for (u32 level = 50; level >= 2; level -= 2) expected.push_back(darkened(level));
  // 48 fade-out levels, then a 49th frame, matching the 49 frames counted above.
  for (u32 level = 1; level <= 48; ++level) expected.push_back(darkened(level));
  expected.push_back(0);  // darkened at 49, then cleared
  EXPECT_EQ(seen, expected);

#ifdef VELQARA_TEST_DEMO
  testing::DemoDataDir demo;
  InitTextPrinters();
  // The printers draw into the selected page: the whole virtual page.
  ASSERT_EQ(DefineDrawPage(1, reinterpret_cast<u8*>(page.pixels().data()), 2560, 1280, 960), 1);
  ASSERT_EQ(SelectDrawPage(1), 1);
  // 「春日清晨　青石村」: eight characters, so from x = (640 - 8 x 36) / 2.
  Run({Command(4), CaptionCommand("\xAC\x4B\xA4\xE9\xB2\x4D\xB1\xE1\xA1\x40\xAB\x43\xA5\xDB\xA7\xF8"), Command(7)});
  Frame();
  i32 left = 640, right = -1;
  // Painting black before each frame leaves only the caption drawn in the last frame on the
  // window.
  while (commandIndex == 1 && seen.size() < 1000) {
    paint(0);
    Frame();
    // Here seen only caps the loop.
    seen.push_back(0);
  }
  for (u32 y = 0; y < 480; ++y)
    for (i32 x = 0; x < 640; ++x)
      if (page.window()[y * 1280 + static_cast<u32>(x)] != 0) {
        // Every lit pixel lies in the 36 rows from 160.
        EXPECT_GE(y, 160u);
        EXPECT_LT(y, 160u + 36);
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // 176 is (640 - 288) / 2, and the first glyph may start up to 6 pixels in.
  EXPECT_GE(left, 176);
  EXPECT_LE(left, 176 + 6) << "the first character starts the line";
  // Centred for 36 pixels a character; the printer puts one more between
  // them, and the shadow falls one pixel right.
  EXPECT_LE(right, 176 + 8 * 37);
  EXPECT_GE(right, 176 + 7 * 37 + 24) << "the last character ends it";
  FreeTextPrinters();
  FreeDrawPage(1);
#endif
  // The pixel layout is put back so later tests do not inherit the 5-6-5 masks.
  ResetPixelLayout();
}

TEST_F(Scripts, FadeHoldsTheWorldScreenOnlyWhileItRuns) {
  Run({Command(11, 0), Command(7)});
  EXPECT_FALSE(ScriptFadeActive());
  // One step starts the fade; until then it is not active.
  ScriptStep();
  EXPECT_TRUE(ScriptFadeActive());
  FramesOn(0);
  EXPECT_FALSE(ScriptFadeActive());
}

TEST_F(Scripts, CaptionTypesACharacterEvery200ms) {
  // 「江湖風雲錄」 and 10-character captions both take ten steps; the Big5
  // lead bytes carry their second byte with them.
  const std::string five = "\xA6\xBF\xB4\xF2\xAD\xB7\xB6\xB3\xBF\xFD";
  // Five two-byte characters are 10 bytes and the ten-character text 20.
  const std::string ten = five + five;
  for (const std::string& text : {ten, five}) {
    SCOPED_TRACE(text.size());
    TearDown();
    SetUp();
    Run({Command(4), CaptionCommand(text), Command(9)});
    // The first frame runs the caption's preparation, the next starts the typing.
    Frame();
    const u32 start = TimeGetTime();
    Frame();
    // One character counted for each two bytes.
    EXPECT_EQ(textCharCount, static_cast<i8>(text.size() / 2));
    std::vector<u8> positions;
    while (commandIndex == 1 && positions.size() < 1000) {
      Frame();
      // Each new caption position is recorded once; both lengths are expected to step by 2 up to
      // 20.
      if (captionPos != 0 && (positions.empty() || positions.back() != captionPos)) positions.push_back(captionPos);
    }
    EXPECT_EQ(positions, (std::vector<u8>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
    // Each step restarts the timer at the frame that saw it run out.
    EXPECT_GE(TimeGetTime() - start, 2000u - 32);
    EXPECT_LE(TimeGetTime() - start, 2100u);
    // The buffer ends up holding the caption as written.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(captionBuffer.data())), text);
  }
}

TEST_F(Scripts, CaptionSingleBytesStepAloneAndTheBufferStaysTerminated) {
  ScriptCommand c = CaptionCommand("");
  // All 21 text bytes are single-byte characters.
  c.text.fill('z');  // 21 bytes, no terminator
  Run({Command(4), c, Command(7)});
  Frame();
  for (int i = 0; i < 400 && commandIndex == 1; ++i) Frame();
  EXPECT_EQ(commandIndex, 2);
  // Typing stops at 20, so the 21st byte is never typed.
  EXPECT_EQ(captionPos, 20) << "one byte a step for single-byte characters";
  // The byte after the text stays 0, so the buffer reads as a string.
  EXPECT_EQ(captionBuffer[kScriptTextBytes], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(captionBuffer.data())), std::string(20, 'z'));
}

TEST_F(Scripts, FlashesGetShorterAsTheStepGrows) {
  // 46 prepares a flash and 47 runs one; the last 47 has no prepared picture.
  Run({Command(46), Command(47), Command(46), Command(47), Command(47)});
  Frame();
  EXPECT_EQ(FramesOn(1), 11u) << "1, 3, 6, ... 55, 66";
  // Running the flash releases its picture.
  EXPECT_TRUE(flashPicture.empty());
  // Prepares the second flash.
  Frame();
  EXPECT_EQ(FramesOn(3), 5u) << "12, 25, 39, 54, 70";
  EXPECT_EQ(FramesOn(4), 1u) << "a flash with no picture moves on at once";
}

TEST_F(Scripts, ShakeStartsFromTheScrollOfItsOwnStart) {
  Run({Command(40), Command(41)});
  // The scroll is moved after Run to show that the shake takes its base at its own step.
  scrollX = -3;  // moved after the script started
  scrollY = 0;
  ScriptStep();
  EXPECT_EQ(shakeBaseX, -3);
  u32 frames = 0;
  // Random numbers restart here so the same sequence can be drawn again below to predict each
  // offset.
  ResetRandom();
  std::vector<std::pair<i32, i32>> seen;
  while (commandIndex == 0 && frames < 100) {
    ScriptContinue();
    ++frames;
    seen.emplace_back(scrollX, scrollY);
  }
  EXPECT_EQ(frames, kShakeFrames);
  EXPECT_EQ(shakeCounter, 0);
  ResetRandom();
  for (const auto& [x, y] : seen) {
    // Each shake frame draws x first, then y.
    const i32 rx = RandomRange(1, 8), ry = RandomRange(1, 6);
    // Never out of the fine scroll's range, which would move the view cell
    // on every frame of the shake.
    EXPECT_EQ(x, -3 + rx <= 0 ? -3 + rx : -3 - rx);
    EXPECT_EQ(y, -ry) << "a base of 0 shakes to the negative side";
    // This passes only if RandomRange's upper bound is left out of the range.
    EXPECT_TRUE(rx >= 1 && rx <= 7 && ry >= 1 && ry <= 5);
  }
}

// --- completions

TEST_F(Scripts, TalkEndCompletesOnlyTheTalkCommand) {
  // A set wait, its wait, a talk, then flag 9.
  Run({Command(55), Command(56), Command(10), Command(15, 9)});
  Frame();
  Frame();
  // A talk ending while the wait runs must not move the script.
  ScriptTalkDone();  // a talk that ends while the script waits on something else
  EXPECT_EQ(commandIndex, 1);
  FramesOn(1);
  ScriptStep();
  EXPECT_EQ(talkActive, 1u);
  // Ending the talk completes the talk command at once, without ScriptContinue.
  EndTalk();
  EXPECT_EQ(commandIndex, 3);
  // A second report is ignored.
  ScriptTalkDone();
  EXPECT_EQ(commandIndex, 3) << "once";
  ScriptContinue();
  Frame();
  EXPECT_EQ(StoryFlag(9), 1);
}

TEST_F(Scripts, BattleReturnCompletesOnlyTheBattleCommand) {
  // A pause, then a battle with four arguments.
  Run({Command(7), Command(25, 0, 255, 7, 255), Command(15, 9)});
  // Before the battle has started, the call leaves the script where it is.
  AdvanceScriptPastBattle();
  EXPECT_EQ(commandIndex, 0);
  Frame();
  ScriptStep();
  EXPECT_EQ(frameCallback, &BattleEnter);
  EXPECT_EQ(inBattle, 1u);
  // The four arguments are handed to the battle unchanged.
  EXPECT_EQ(battleArgs, (std::array<u8, 4>{0, 255, 7, 255}));
  ScriptContinue();
  EXPECT_EQ(commandIndex, 1) << "the battle holds the script";
  AdvanceScriptPastBattle();
  // A second call does not advance again.
  AdvanceScriptPastBattle();
  EXPECT_EQ(commandIndex, 2);
  Frame();
  EXPECT_EQ(StoryFlag(9), 1) << "the next command starts in the first world frame";
}

TEST_F(Scripts, ActionEndCompletesOnlyItsOwnAction) {
  Place(6, 100, 100);
  Place(7, 101, 100);
  // Opcode 35 plays action 3 on slot 6 and waits for its end.
  Run({Command(35, 6, 3), Command(15, 9)});
  // Slot 7's one-shot action shows that another character's end is not taken for slot 6's.
  characters[7].action = 3;  // another one-shot action ends first
  Frame();
  EXPECT_EQ(commandIndex, 0);
  ScriptActionDone(7);
  EXPECT_EQ(commandIndex, 0);
  u32 frames = FramesOn(0, 100);
  EXPECT_EQ(frames, 2u) << "three frames of action 3, the first one above";
  EXPECT_EQ(characters[6].action, 0);
  // The action's end has already moved the script, so this extra report changes nothing.
  ScriptActionDone(6);
  EXPECT_EQ(commandIndex, 1) << "once";
}

TEST_F(Scripts, ActionsThatCannotEndAMoveOnAtOnce) {
  Place(6, 100, 100);
  // Action 4 on slot 6, unplaced slot 8 and slot 120 past the table all move on in their first
  // frame; then action 3 on slot 6 and a reset to action 0.
  Run({Command(35, 6, 4), Command(35, 8, 3), Command(35, 120, 3), Command(35, 6, 3), Command(32, 6, 0), Command(7)});
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(commandIndex, 3);
  ScriptStep();
  // The action is cleared by other means, and ScriptContinue sees no action left to wait on.
  characters[6].action = 0;  // stopped without its end
  ScriptContinue();
  EXPECT_EQ(commandIndex, 4);
}

// --- pictures

TEST_F(Scripts, PictureListIsReadWithinItsFile) {
  // Three lines of number, x and y, the last one cut short.
  const std::string text = "0001 0010 0020\r\n0042 -012 0300\r\n0007 01";
  const auto list = ParsePictureList(ByteSpan(reinterpret_cast<const u8*>(text.data()), text.size()));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].number, 42);
  EXPECT_EQ(list[1].x, -12);
  EXPECT_EQ(list[2].number, 7);
  // The short field "01" still reads as 1, and the missing y as 0.
  EXPECT_EQ(list[2].x, 1);
  EXPECT_EQ(list[2].y, 0);
  // Lines are counted from 1; a number not listed gives a false value.
  EXPECT_EQ(FindPictureLine(list, 42), 2u);
  EXPECT_FALSE(FindPictureLine(list, 5));
  EXPECT_EQ(StoryPictureFileName(2), "GW\\MP\\MP002");
}

TEST_F(Scripts, MissingPictureShowsNothingAndItsWaitEndsAtOnce) {
  testing::ScratchDataDir dir("scripts-picture");
  dir.WriteText("GW/MP/L1", "0001 0010 0020\r\n");
  // 58 shows a picture and 59 and 60 wait on it; picture 9 is not in the list.
  Run({Command(58, 1, 1950, 63, 0), Command(59), Command(58, 9, 1000, 63, 0), Command(60)});
  Frame();
  EXPECT_FALSE(PictureHeld()) << "MP001 is missing";
  EXPECT_EQ(FramesOn(1), 1u);
  Frame();
  EXPECT_TRUE(DebugHasLine("No story picture 9 in GW\\MP\\L1\n"));
  EXPECT_EQ(FramesOn(3), 1u);
}

TEST_F(Scripts, PictureStaysForItsWholeTenths) {
  testing::ScratchDataDir dir("scripts-picture-time");
  dir.WriteText("GW/MP/L1", "0003 0010 0020\r\n0001 0010 0020\r\n");
  std::vector<u8> picture(kStoryPictureHeaderBytes + 8, 0);
  picture[800] = 2;  // 2 x 1
  picture[802] = 1;
  dir.Write("GW/MP/MP002", picture);
  // With 1950 as its second argument, the picture is expected to stay between 1900 and 1939 ms.
  Run({Command(58, 1, 1950, 63, 9), Command(61)});
  Frame();
  ASSERT_TRUE(PictureHeld());
  const u32 start = TimeGetTime();
  FramesOn(1);
  // The picture is released once the wait ends.
  EXPECT_FALSE(PictureHeld());
  EXPECT_GE(TimeGetTime() - start, 1900u);
  EXPECT_LT(TimeGetTime() - start, 1900u + 40);
}

// --- the text form

TEST_F(Scripts, TextFormPacksAndPrintsBackUnchanged) {
  // Each line is an index and a name with arguments; a name of the form Op70 stands for an opcode
  // without one, and key=value pairs set the fifth argument, a caption's text or its raw bytes.
  // The header and trailing lines carry the bytes before and after the commands.
  const std::string text =
      "header 01020304\n"
      "0 Walk 0 30 -40 1\n"
      "1 PrepareCaption\n"
      "2 TypeCaption text=\"江湖 \\\"風\\\"\"\n"
      "3 Nop\n"
      "4 Op70 1 arg5=3\n"
      "5 Nop textBytes=004100000000000000000000000000000000000000\n"
      "6 EndScript\n"
      "trailing 0a0b\n";
  std::string error;
  const auto image = content::ScriptFromText(text, error);
  ASSERT_TRUE(image) << error;
  const Bytes file = content::EncodeScriptImage(*image);
  // The two trailing bytes are kept after the full-size script.
  EXPECT_EQ(file.size(), kScriptFileBytes + 2);
  // Printing the encoded file gives back exactly the text it was built from.
  EXPECT_EQ(content::ScriptToText(file), text);
  StoryScript script;
  ParseScript(file, script);
  EXPECT_EQ(script.commands[0], Command(2, 0, 30, -40, 1));
  EXPECT_EQ(script.commands[4].opcode, 70);
}

TEST_F(Scripts, TextFormRejectsWhatIsNotAScript) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Walk 1 2 3 4 5\n", "line 1"},
      {"Jump 1\n", "unknown command 'Jump'"},
      {"5 Nop\n4 Nop\n", "line 2"},
      {"150 Nop\n", "below 150"},
      {"TypeCaption text=\"abc\n", "quotes"},
      {"TypeCaption text=\"一二三四五六七八九十一\"\n", "21 bytes"},
      {"header 0102\n", "four bytes"},
  };
  for (const auto& [text, want] : cases) {
    std::string error;
    EXPECT_FALSE(content::ScriptFromText(text, error)) << text;
    EXPECT_NE(error.find(want), std::string::npos) << text << ": " << error;
  }
}

}  // namespace
}  // namespace velqara
