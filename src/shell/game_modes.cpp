#include "shell/game_modes.h"

#include "battle/battle.h"
#include "core/clock.h"
#include "core/debug.h"
#include "gfx/panels.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "gfx/transitions.h"
#include "media/sound.h"
#include "shell/app.h"
#include "game/game_state.h"
#include "shell/world_commands.h"
#include "game/input.h"
#include "game/modes.h"
#include "shell/title.h"
#include "world/world_cursor.h"
#include "ui/base/interface.h"
#include "ui/data/fonts.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/characters.h"
#include "world/effects.h"
#include "world/view.h"
#include "world/movement.h"
#include "world/talk.h"
#include "world/shop.h"
#include "world/world_seams.h"
#include "game/handoffs.h"
#include "story/script_file.h"
#include "story/story_seams.h"

namespace velqara {
namespace {

constexpr i32 kBarX = 245;
constexpr i32 kBarHeight = 20;
constexpr u16 kArrivalMap = 3400;
constexpr u32 kArrivalPixelX = 9088, kArrivalPixelY = 13056;  // where the leader arrives
constexpr i32 kWindowTop = 480;  // the screen window's first row in the page

u16 MessageColour() { return static_cast<u16>(PackColour(250, 250, 170)); }

std::optional<std::pair<u16, u8>> startMap;
i32 startCompanion = -1;
std::optional<u32> startScript;
std::optional<std::array<u8, 6>> startBattle;
void (*presentHook)() = nullptr;

void Present() {
  if (presentHook) presentHook();
  else if (CDXScreen* s = Screen()) s->PresentFrame();
}

void ClearInputFlags() {
  ClearKeys();
  ResetMouse();
}

// The map's music becomes the current track when it differs.
void ChangeMusicForMap() {
  if (!currentMap) return;
  if (currentMap->musicNumber != musicId) {
    musicId = currentMap->musicNumber;
    StartMusic(musicId);
  }
}

}  // namespace

// 載入資料中.... ("loading data")
const char kLoadingText[] = "\xB8\xFC\xA4\x4A\xB8\xEA\xAE\xC6\xA4\xA4....";

void SetStartMap(u16 map, u8 entry) { startMap = std::make_pair(map, entry); }
void SetStartCompanion(i32 slot) { startCompanion = slot; }
void SetStartScript(u32 number) { startScript = number; }
void SetStartBattle(const std::array<u8, 6>& params) { startBattle = params; }
void SetPresentHook(void (*present)()) { presentHook = present; }

void ResetGameModes() {
  startMap.reset();
  startCompanion = -1;
  startScript.reset();
  startBattle.reset();
  presentHook = nullptr;
}

void LoadingBarTo(u32 enabled, i32 x, i32 y, i32 target, i32 height) {
  if (!enabled) return;
  while (true) {
    loadProgress += 2;
    if (loadProgress >= target) break;
    if (u16* window = ScreenWindow()) {
      SetColour(printer18, MessageColour(), 0, 16);
      PrintText(printer18, 276, 180 + kWindowTop, kLoadingText);
      // "載入資料中...." is printed above the bar once the text printers exist.
      const ByteSpan frame = LoadingBarFrame();
      if (!frame.empty()) DrawPaletteSpriteAt(x - 3, y - 3, frame, window, kPageWidth);
      DrawBevelBar(x, y, loadProgress, height, window, kPageWidth, 32, 30, 60);
    }
    Present();
  }
  loadProgress = target;
}

void GameStart() {
  const i32 firstY = 245, y = 100;
  LoadingBarTo(1, kBarX, firstY, 10, kBarHeight);                 // 1
  if (gameInitialised == 0 && newGameFlag == 1) {                 // 2
    if (startMap) {
      targetMap = startMap->first;
      targetEntry = startMap->second;
    } else {
      targetMap = kNewGameMap;
      targetEntry = kNewGameEntry;
    }
    SetPartyWalkMode();
    gameInitialised = 0;
    ResetStoryFlags();
    ClearCompanion();
    if (startMap && startCompanion > 0) companionSlot = startCompanion;
    if (!startMap) {
      scriptNumber = kNewGameScript;
      StartStoryScript(kNewGameScript);
    }
  }
  mapChangePending = 0;                                           // 3
  ResetFloatingTexts();
  ResetTalk();                                                    // 4
  ForgetShop();  // a shop cell remembered on another map stays there
  LoadTalkFile(targetMap);
  LoadingBarTo(1, kBarX, y, 30, kBarHeight);
  LoadMap(targetMap);                                             // 5
  LoadingBarTo(1, kBarX, y, 74, kBarHeight);
  SetUpCharactersForMap(targetMap);                               // 6
  LoadingBarTo(1, kBarX, y, 98, kBarHeight);
  LoadMapEvents(targetMap);                                       // 7
  if (gameInitialised == 0) {                                     // 8
    CreateShop();
    gameInitialised = 1;
    inBattle = 0;
    hoverNpc = lastHoverNpc = -1;
  }
  LoadingBarTo(1, kBarX, y, 130, kBarHeight);                     // 9
  ClearInputFlags();
  if (newGameFlag == 0) LoadSaveSlot(loadSlot);                   // 10
  else if (!startMap) TakePartyOffMap();
  RecomputePartyPixels();                                         // 11
  LoadingBarTo(1, kBarX, y, 138, kBarHeight);
  if (CompanionSet()) PlaceCompanion();                           // 12
  RequestAutoEvents();                                            // 13
  RunAutoEvents();
  SetStepTiming();                                                // 14
  ResetDialogueForMap();                                          // 15
  worldCursorOn = 1;
  LoadingBarTo(1, kBarX, y, 150, kBarHeight);
  loadProgress = 6;                                               // 16
  // A game starts with the map shown and labelled, whatever an ending or a
  // script left behind; the fade-in draws it on every step.
  drawWorld = 1;
  showMapLabel = 1;
  RunGameStartFadeIn(pagePixels, DrawWorld, Present);            // 17
  BuildHostileList();                                             // 18
  PlaySoundEffect(1);
  if (currentMap && currentMap->musicNumber != musicId) {         // 19
    musicId = currentMap->musicNumber;
    StartMusic(musicId);
  }
  RestartMusic();
  frameCallback = &WorldFrame;                                    // 20
  // A run that starts on a map may start a script there, as an event would.
  if (startMap && startScript && gameInitialised && newGameFlag == 1 && !scriptRunning) {
    scriptNumber = *startScript;
    StartStoryScript(*startScript);
    startScript.reset();
  }
  // ... or a battle, as a script or a touch would.
  if (startMap && startBattle && gameInitialised && newGameFlag == 1) {
    battleArgs = {(*startBattle)[0], (*startBattle)[1], (*startBattle)[2], (*startBattle)[3]};
    battleExtra = (*startBattle)[4];
    battleFlag = (*startBattle)[5];
    startBattle.reset();
    inBattle = 1;
    fadeLevel = 0;
    frameCallback = &BattleEnter;
  }
}

void WorldFrame() {
  ScriptStep();                                   // 1
  StepEvents();                                   // 2
  if (scriptRunning) ScriptedWorldUpdate();       // 3
  else if (!InterfaceFormOpen()) FreeWorldUpdate();
  RunAutoEvents();                                // 4
  AdvanceTileAnims();                             // 5
  DialogueStep();                                 // 6
  ShopFrame();                                    // 7
  UpdateWorldCursor();                            // 8
  WorldCommands();                                // 9
  DeveloperKeys();                                // 10
  if (drawWorld) DrawWorld();                     // 11
  DrawDialogue();                                 // 12
  DrawShop();                                     // 13
  DrawMapLabel();                                 // 14
  DrawFloatingTexts();                            // 15
  if (!InterfaceFormOpen()) DrawWorldCursor(ScreenWindow());  // 16
  ScriptContinue();                               // 17
  DispatchEventMessage();                         // 18
  InterfaceFrame();                               // 19
}

std::optional<EventMessage> EventMessageFor(u8 type, const std::string& stored) {
  // Big5 texts: 得到物品: / 使用物品: / 加入隊伍 / 脫離隊伍 / 學會招式:
  static const std::string kReceived = "\xB1\x6F\xA8\xEC\xAA\xAB\xAB\x7E:";
  static const std::string kUsed = "\xA8\xCF\xA5\xCE\xAA\xAB\xAB\x7E:";
  static const std::string kJoins = "\xA5\x5B\xA4\x4A\xB6\xA4\xA5\xEE";
  static const std::string kLeaves = "\xB2\xE6\xC2\xF7\xB6\xA4\xA5\xEE";
  static const std::string kLearned = "\xBE\xC7\xB7\x7C\xA9\xDB\xA6\xA1:";
  switch (type) {
    case 5: return EventMessage{kReceived + stored, 4000};
    case 6: return EventMessage{kUsed + stored, 1000};
    case 11: return EventMessage{stored + kJoins, 4000};
    case 12: return EventMessage{stored + kLeaves, 4000};
    case 14: return EventMessage{kLearned + stored, 4000};
    default: return std::nullopt;
  }
}

void DispatchEventMessage() {
  if (!eventMessagePending) return;
  if (currentEventType == 0) {
    MapChangeStart();
    return;
  }
  const auto message = EventMessageFor(currentEventType, eventMessageText);
  if (!message) return;  // no entry: the flag stays set
  SetColour(printer18, MessageColour(), 0, 16);
  PrintAt(printer18, 240, 200 + kWindowTop, "%s", message->text.c_str());
  const u32 now = ClockReading(eventMessageTick, TimeGetTime());
  if (now - eventMessageTick >= message->durationMs) {
    eventMessagePending = 0;
    ClearEventBusy();
  }
}

void MapChangeStart() {
  if (targetMap == kArrivalMap && targetEntry != 0) {
    PlaceLeaderAtPixel(kArrivalPixelX, kArrivalPixelY);
    // The first pass (called from the world frame): the arrival starts from
    // its first frames where the leader now stands, its first step a whole
    // effect step away.
    if (frameCallback != &MapChangeStart) {
      SetArrivalPoint(kArrivalPixelX, kArrivalPixelY);
      ResetEffectClock();
    }
    DrawArrival();
    if (AdvanceArrival()) {
      frameCallback = &MapChangeStart;
      return;
    }
  }
  frameCallback = &MapChangeFade;
  eventMessagePending = 0;
  ClearEventBusy();
  DebugPrint("map = %d\n", targetMap);
  DebugPrint("Port = %d\n", targetEntry);
  DebugPrint("CEventType = %d\n", currentEventType);
}

void StartGameLoad(bool fromTitle) {
  if (!fromTitle) {
    ClearScreenWindow(pagePixels);
    LoadingBarTo(1, kBarX, 100, 10, kBarHeight);
    worldCursorOn = 0;
    frameCallback = &GameStart;
    return;
  }
  FadeTitleIntoGame();
}

void MapChangeFade() {
  KeepLeaderAtSavedPixel();
  if (StepMapChangeFade(pagePixels, fadeLevel)) return;
  eventMessagePending = 0;
  ClearEventBusy();
  currentEventType = 239;
  fadeLevel = 0;
  ClearScreenWindow(pagePixels);
  ResetFloatingTexts();
  LoadingBarTo(1, kBarX, 100, 20, kBarHeight);
  ResetTalk();
  ResetDialogueForMap();
  ForgetShop();  // the remembered shop cell belongs to the map being left
  LoadTalkFile(targetMap);
  LoadingBarTo(1, kBarX, 100, 60, kBarHeight);
  LoadMap(targetMap);
  LoadingBarTo(1, kBarX, 100, 100, kBarHeight);
  SetUpCharactersForMap(targetMap);
  LoadingBarTo(1, kBarX, 100, 140, kBarHeight);
  LoadMapEvents(targetMap);
  RequestAutoEvents();
  RunAutoEvents();
  BuildHostileList();
  ClearInputFlags();
  if (CompanionSet()) PlaceCompanion();
  LoadingBarTo(1, kBarX, 100, 150, kBarHeight);
  PlaySoundEffect(1);
  scrollX = scrollY = 0;
  RecomputeCompanionCell();
  ChangeMusicForMap();
  frameCallback = &WorldFrame;
}

void BattleEnter() {
  if (StepBattleFade(pagePixels, fadeLevel)) return;
  // A battle that cannot be set up (its files missing or damaged) ends at
  // once; the person who started it by touch must not start it again on the
  // next frame, or the player could never walk away.
  if (SetUpBattle(battleArgs, battleExtra, battleFlag) < 0) touchBattlesHeld = 1;
  fadeLevel = 0;
  frameCallback = &BattleFrame;
  DebugPrint("enter fight idle\n");
}

void BattleFrame() {
  // A battle whose set-up failed has already ended (inBattle is clear): no
  // battle frame runs, and the world comes back as at a battle's end.
  if (inBattle) RunBattleFrame();
  if (gameOver) {
    ShowTitleMenu();
    ReturnToTitle();
    inBattle = 1;
    StopScriptFor(ScriptStopReason::Battle);
    drawWorld = 1;
    showMapLabel = 1;
    gameOver = 0;
    SetCursorShape(0);
  }
  if (inBattle) return;
  // Whoever started the battle by touch waits until the leader has moved
  // out of reach before starting another.
  touchBattlesHeld = 1;
  SetDefeatFlagIfGone();
  EndDialogueIfActive();
  ResetPartyPathsAndHomes();
  if (scriptRunning) AdvanceScriptPastBattle();
  frameCallback = &WorldFrame;
  keyDown[1] = 0;
  battleFlag = 0;
  StartMusic(musicId);
  DebugPrint("exit fight idle\n");
}

void ReturnToTitle() {
  PrepareTitleReturn();
  frameCallback = &TitleFrame;
  gameInitialised = 0;
  musicId = 1;
  StartMusic(1);
  ClearKeys();
  ResetMouse();
}

void RegisterGameModeNames() {
  // The title's too: a run that starts on a map meets the title only after
  // a defeat or the credits.
  RegisterModeName(&TitleInit, "TitleInit");
  RegisterModeName(&TitleFrame, "TitleFrame");
  RegisterModeName(&GameStart, "GameStart");
  RegisterModeName(&WorldFrame, "WorldFrame");
  RegisterModeName(&MapChangeStart, "MapChangeStart");
  RegisterModeName(&MapChangeFade, "MapChangeFade");
  RegisterModeName(&BattleEnter, "BattleEnter");
  RegisterModeName(&BattleFrame, "BattleFrame");
  RegisterModeName(&EndingMovieWait, "EndingMovieWait");
  RegisterModeName(&EndingCredits, "EndingCredits");
}

}  // namespace velqara
