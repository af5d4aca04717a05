/*
 * Runs the loaded story script one command at a time across world frames. ScriptStep starts the
 * command at commandIndex once and records it in lastStarted. StartCommand either finishes that
 * command at once by calling Advance, or leaves it waiting; while it waits, ScriptContinue drives
 * ContinueCommand each frame until the command advances. Talks, battles and one-shot actions
 * finish their commands through the completion functions, which act only while the command they
 * complete is still waiting. The file-scope values hold each timed command's progress (the wait
 * clock, caption, shake, effect positions and flash picture), and ResetScripts returns all of them
 * to zero.
 */
#include "story/interpreter.h"

#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "core/debug.h"
#include "core/hex.h"
#include "core/numbered_file.h"
#include "core/random.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "game/handoffs.h"
#include "game/modes.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "gfx/transitions.h"
#include "media/sound.h"
#include "story/dialogue.h"
#include "story/story_picture.h"
#include "story/story_seams.h"
#include "ui/data/fonts.h"
#include "world/character_images.h"
#include "world/characters.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/movement.h"
#include "world/path_finding.h"
#include "world/story_flags.h"
#include "world/talk.h"
#include "world/view.h"
#include "world/world_seams.h"

namespace velqara {

u8 currentOpcode = 0;
std::array<u8, kScriptTextBytes> currentText{};
i8 textCharCount = 0;
// Wait clock used by SetWait, PrepareCaption and NopTimer. RestartWait sets the start, the
// preparing commands set the duration, and WaitElapsed compares the two.
u32 waitStart = 0, waitNow = 0, waitDuration = 0;
u32 scriptFadeMode = 0;
i32 scriptFadeLevel = 0;
std::array<u8, kScriptTextBytes + 1> captionBuffer{};
u8 captionPos = 0;
i32 shakeCounter = 0;
// Map pixels saved by the Place commands, where the matching per-frame Play commands draw.
u32 bombPixelX = 0, bombPixelY = 0, bloodPixelX = 0, bloodPixelY = 0, showPixelX = 0, showPixelY = 0,
    bigBombPixelX = 0, bigBombPixelY = 0;
std::vector<u8> flashPicture;
u8 flashLevel = 0, flashStep = 0;
std::vector<u8> sayBuffer;

namespace {

// TypeCaption moves on once this many caption bytes have been typed, whatever the length of the
// text itself.
constexpr u32 kCaptionEnd = 20;
constexpr i32 kCaptionRow = 640;  // page row of screen row 160
constexpr u32 kPrepareCaptionMs = 200;
constexpr u32 kSetWaitMs = 2000;
constexpr u32 kShowSlot = 8;  // the person the show effect takes off the map
constexpr u8 kOneShotAction = 3;
constexpr u32 kSoundChangeShape = 6, kSoundPicture = 7, kSoundShake = 9;

ScriptTraceSink traceSink;
u32 actionSlot = 0;  // the character ActionAndWait waits for

const char* CauseName(AdvanceCause cause) {
  switch (cause) {
    case AdvanceCause::Command: return "command";
    case AdvanceCause::Talk: return "talk";
    case AdvanceCause::Battle: return "battle";
    case AdvanceCause::Action: return "action";
    case AdvanceCause::Walks: return "walks";
  }
  return "?";
}

const char* StopReasonText(ScriptStopReason reason) {
  switch (reason) {
    case ScriptStopReason::EndCommand: return "end command";
    case ScriptStopReason::FlagNotSet: return "flag not set";
    case ScriptStopReason::Ending: return "ending";
    case ScriptStopReason::EndOfScript: return "past the last command";
    case ScriptStopReason::Battle: return "battle lost";
    case ScriptStopReason::Other: return "stopped";
  }
  return "?";
}

void Trace(const std::string& line) {
  if (traceSink) traceSink(line);
}

// The running command is still waiting for its completion.
bool Waiting() { return scriptRunning && commandIndex == lastStarted; }

// A script without an end command of its own ends after its last command,
// as the end command ends it.
void StopPastLastCommand() {
  StopScriptFor(ScriptStopReason::EndOfScript);
  // Cleared here just as EndScript clears it.
  battleExtra = 0;
}

void Advance(AdvanceCause cause) {
  const u8 from = commandIndex;
  // This is u8 arithmetic. The index can reach kScriptCommands, and the check below stops the
  // script there before ScriptStep would read past the table.
  commandIndex = static_cast<u8>(commandIndex + 1);
  if (traceSink) {
    char line[96];
    std::snprintf(line, sizeof line, "advance %u -> %u by %s", from, commandIndex, CauseName(cause));
    Trace(line);
  }
  // This only applies while the script is running. A command that stops the script and then
  // advances (EndScript, Ending) does not get a second stop here.
  if (scriptRunning && commandIndex >= kScriptCommands) StopPastLastCommand();
}

u16* Page() { return pagePixels; }

// The character a script names, or none (with its debug line) for a slot
// past the table.
CharacterRecord* Character(i32 slot) {
  // Callers skip their work on a null result but still advance, so a bad slot never stalls the
  // script.
  if (slot < 0 || slot >= static_cast<i32>(kCharacterSlots)) {
    DebugPrint("Script command %u names character %d\n", currentOpcode, slot);
    return nullptr;
  }
  return &characters[static_cast<u32>(slot)];
}

CharacterRecord* Companion() { return CompanionSet() ? &characters[static_cast<u32>(companionSlot)] : nullptr; }

void StartScriptedWalk(CharacterRecord& c, u32 x, u32 y, bool oneShort) {
  c.action = kActionWalk;
  SetStepSizes(c);
  c.frameTick = 0;
  c.pathPos = 0;
  // Both path buffers are zeroed before PathTo, so no steps of an earlier path are left behind the
  // new one.
  pathBuffer.fill(0);
  c.path.fill(0);
  u32 steps = PathTo(c, x, y);
  // The shortened walk stops one step before the target. When no steps were found it stays at zero
  // rather than wrapping.
  if (oneShort && steps > 0) steps -= 1;
  StartWalk(c, kActionWalk, c.stepX, c.stepY, steps);
}

void Refill(CharacterRecord& c) {
  c.profile.hp = c.profile.maxHp;
  c.profile.ie = c.profile.maxIe;
}

void RefillParty() {
  Refill(characters[0]);
  if (CharacterRecord* companion = Companion()) Refill(*companion);
}

void HideSlot(i32 slot) {
  if (Character(slot)) HideCharacter(static_cast<u32>(slot));
}

MapPixel CellPixel(i32 x, i32 y) { return CellToPixel(static_cast<u32>(x), static_cast<u32>(y)); }

// Loads an effect's set (it plays from its first frame), restarts the
// effect clock and places the effect at map pixel `at`.
void PlaceEffect(EffectSet set, MapPixel at, u32& x, u32& y) {
  x = at.x;
  y = at.y;
  LoadEffectSet(set);
  ResetEffectClock();
}

void LoadSay(u8 number) {
  // Talk state and its picture are cleared before the read, so even a failed read starts from a
  // cleared talk.
  ClearTalkState();
  CloseTalkPicture();
  auto file = ReadDataFile(SayFileName(number));
  if (!file) {
    // The talk that follows is empty and ends at the first press.
    DebugPrint("Open Say File failed !\n");
    return;
  }
  sayBuffer = std::move(*file);
  SetTalkText(sayBuffer);
}

// op 3: what a fired map exit leaves for the event-message dispatcher.
void ChangeMap(u16 map, u8 entry) {
  targetMap = map;
  targetEntry = entry;
  eventBusy = 1;
  fadeLevel = 0;
  // Only flags are set here. The map itself changes when the dispatcher sees mapChangePending,
  // after this command has already advanced.
  mapChangePending = 1;
  eventMessagePending = 1;
  currentEventType = 0;
}

void ShakeStep() {
  PlaySoundEffect(kSoundShake);
  shakeCounter += 1;
  // Each step starts again from the base taken by Shake, so offsets never add up from frame to
  // frame.
  scrollX = shakeBaseX;
  scrollY = shakeBaseY;
  // The shaken offset stays inside the fine scroll's range: a step that
  // would leave it goes to the other side instead (from 0 always to the
  // negative side). Outside the range the world's next update would move
  // the view a whole cell, every frame of the shake, and the view would
  // wander off.
  auto shaken = [](i32 base, i32 r) { return base + r <= 0 ? base + r : base - r; };
  // For example, base 0 with r 5 gives 0 + 5 > 0, so the result is -5. Base -6 with r 5 gives -1,
  // which is kept as it is.
  scrollX = shaken(scrollX, RandomRange(1, 8));
  scrollY = shaken(scrollY, RandomRange(1, 6));
  // After kShakeFrames (40) calls, the command moves on and the counter is left at zero for the
  // next Shake.
  if (shakeCounter >= static_cast<i32>(kShakeFrames)) {
    shakeCounter = 0;
    Advance(AdvanceCause::Command);
  }
}

// This is a signed test. Bytes 0 to 25, byte 127 and every byte from 128 up (negative as i8) count
// as leads, and a lead's next byte is typed in the same step.
bool LeadByte(u8 b) { return static_cast<i8>(b) < 26 || b == 127; }

void CaptionStep() {
  // One character is typed per elapsed wait. WaitElapsed restarts its timer whenever it returns
  // true, so PrepareCaption's 200 ms becomes the gap between characters.
  if (WaitElapsed() && captionPos < kScriptTextBytes) {
    captionBuffer[captionPos] = currentText[captionPos];
    // A lead byte in the last position is typed alone, because its partner would lie past the
    // text.
    if (LeadByte(currentText[captionPos]) && captionPos + 1u < kScriptTextBytes) {
      captionPos += 1;
      captionBuffer[captionPos] = currentText[captionPos];
    }
    captionPos += 1;
  }
  // The extra final byte stays zero, so PrintText always finds an end.
  captionBuffer[kScriptTextBytes] = 0;
  if (Page()) {
    SetColour(printer36, static_cast<u16>(PackColour(255, 255, 16)), 0, 16);
    // The caption is centred on a 640-wide page by the full text's width at 36 per character. For
    // example, 10 characters give (640 - 360) >> 1 = 140.
    PrintText(printer36, (640 - 36 * textCharCount) >> 1, kCaptionRow,
              reinterpret_cast<const char*>(captionBuffer.data()));
  }
  if (captionPos >= kCaptionEnd) Advance(AdvanceCause::Command);
}

// A case that calls Advance finishes its command in this frame. A case that breaks without calling
// it leaves the command waiting for ContinueCommand or an outside completion.
void StartCommand(const ScriptCommand& c) {
  switch (c.opcode) {
    case 0:   // Nop
    case 1:   // NopTimer
    case 8:   // Nop8
      Advance(AdvanceCause::Command);
      break;
    case 2: {  // Walk
      CharacterRecord* walker = Character(c.arg1);
      if (walker && OnMap(*walker)) {
        const u32 x = static_cast<u32>(c.arg2), y = static_cast<u32>(c.arg3);
        StartScriptedWalk(*walker, x, y, false);
        // movingCount goes up only the first time a character is put on a scripted walk.
        // CountScriptedWalks later recounts it from the flags.
        if (!walker->scriptWalk) movingCount = static_cast<u8>(movingCount + 1);
        walker->scriptWalk = 1;
        CharacterRecord* companion = Companion();
        // The companion follows only a walk of slot 0 with arg4 equal to 1. It gets no scriptWalk
        // flag, so WaitWalks does not wait for it.
        if (c.arg1 == 0 && c.arg4 == 1 && companion && OnMap(*companion))
          StartScriptedWalk(*companion, x, y, true);
      }
      Advance(AdvanceCause::Command);
      break;
    }
    case 3:  // ChangeMap
      ChangeMap(static_cast<u16>(c.arg1), static_cast<u8>(c.arg2));
      Advance(AdvanceCause::Command);
      break;
    case 4:  // PrepareCaption
      RestartWait();
      waitDuration = kPrepareCaptionMs;
      captionBuffer.fill(0);
      captionPos = 0;
      Advance(AdvanceCause::Command);
      break;
    case 5:  // ShowCharacter
      if (Character(c.arg1)) ShowCharacter(static_cast<u32>(c.arg1));
      Advance(AdvanceCause::Command);
      break;
    case 6:  // HideCharacter
      HideSlot(c.arg1);
      Advance(AdvanceCause::Command);
      break;
    case 7:  // Pause: moves on at the end of the frame
      break;
    case 9:  // EndScript
      StopScriptFor(ScriptStopReason::EndCommand);
      battleExtra = 0;
      Advance(AdvanceCause::Command);
      break;
    case 10:  // Talk: the talk's end moves on
      talkActive = 1;
      talkTimer.Start();
      break;
    case 11:  // FadeIn
    case 12:  // FadeOut
      // The command decides the direction; the argument that should match it
      // only gets a remark when it does not.
      if (c.arg1 != c.opcode - 11) DebugPrint("Script fade %u with argument %d\n", c.opcode, c.arg1);
      scriptFadeMode = c.opcode - 11u;
      // These are the starting levels for the two fade steppers. scriptFadeMode records the
      // direction: 0 for in, 1 for out.
      scriptFadeLevel = c.opcode == 11 ? 50 : 1;
      break;
    case 13:  // RequireFlag
      if (StoryFlag(static_cast<u16>(c.arg1)) != 1) {
        // The stop comes before any advance, so the stop trace names the index of this RequireFlag
        // command. The index then stays where it is.
        StopScriptFor(ScriptStopReason::FlagNotSet);
        break;
      }
      RequestAutoEvents();
      Advance(AdvanceCause::Command);
      break;
    case 14:  // ClearScreen
      ClearScreenWindow(Page());
      Advance(AdvanceCause::Command);
      break;
    case 15:  // SetFlag
    case 16:  // ClearFlag
      // A refused clear of flag 0 still requests auto events and moves on.
      if (c.opcode == 16 && c.arg1 == 0) DebugPrint("Script cannot clear flag 0\n");
      else SetStoryFlag(static_cast<u32>(c.arg1), c.opcode == 15 ? 1 : 0);
      RequestAutoEvents();
      Advance(AdvanceCause::Command);
      break;
    case 17:  // PlaceCharacter
      if (Character(c.arg1)) SetCharacterPixel(static_cast<u32>(c.arg1), static_cast<u32>(c.arg2), static_cast<u32>(c.arg3));
      Advance(AdvanceCause::Command);
      break;
    case 18:  // LoadSay
      LoadSay(static_cast<u8>(c.arg1));
      Advance(AdvanceCause::Command);
      break;
    case 19:
    case 20:  // NameDisplayOff / On
      showMapLabel = c.opcode == 20;
      Advance(AdvanceCause::Command);
      break;
    case 21:
    case 22:  // MapViewOff / On
      drawWorld = c.opcode == 22;
      Advance(AdvanceCause::Command);
      break;
    case 24:  // WaitWalks
      break;
    case 25:  // Battle: the battle's return moves on
      battleArgs = {static_cast<u8>(c.arg1), static_cast<u8>(c.arg2), static_cast<u8>(c.arg3), static_cast<u8>(c.arg4)};
      inBattle = 1;
      fadeLevel = 0;
      frameCallback = &BattleEnter;
      break;
    case 26:  // SetBattleExtra
      battleExtra = static_cast<u8>(c.arg1);
      Advance(AdvanceCause::Command);
      break;
    case 27:  // ChangeShape
      if (CharacterRecord* r = Character(c.arg1)) {
        r->profile.shapeId = static_cast<u8>(c.arg2);
        LoadCharacterAnimation(*r, r->profile.shapeId);
        LoadCharacterImages(*r, r->profile.shapeId, SpriteLayoutCode());
        PlaySoundEffect(kSoundChangeShape);
      }
      Advance(AdvanceCause::Command);
      break;
    case 28:  // Ending
      StopScriptFor(ScriptStopReason::Ending);
      StartEnding();
      Advance(AdvanceCause::Command);
      break;
    case 29: {  // FaceCharacter
      CharacterRecord* who = Character(c.arg1);
      CharacterRecord* toward = Character(c.arg2);
      if (who && toward) {
        who->talking = 1;
        FaceToward(*who, toward->pixelX, toward->pixelY);
      }
      Advance(AdvanceCause::Command);
      break;
    }
    case 30:  // PlaceShadow
      ResetEffectClock();
      SetShadowCell(static_cast<u32>(c.arg1), static_cast<u32>(c.arg2));
      Advance(AdvanceCause::Command);
      break;
    case 31:  // PlayShadow
      break;
    case 32:  // SetAction
      if (CharacterRecord* r = Character(c.arg1)) {
        r->action = static_cast<u8>(c.arg2);
        r->frameTick = 0;
      }
      Advance(AdvanceCause::Command);
      break;
    case 35: {  // ActionAndWait
      CharacterRecord* r = Character(c.arg1);
      if (r) {
        r->action = static_cast<u8>(c.arg2);
        r->frameTick = 0;
      }
      // Only a one-shot action of kind 3 of a character on the map ends
      // with a completion; any other moves on at once.
      if (!r || !OnMap(*r) || r->action != kOneShotAction || static_cast<u32>(c.arg1) >= characterCount) {
        DebugPrint("Script action %d of character %d cannot be waited for\n", c.arg2, c.arg1);
        Advance(AdvanceCause::Command);
        break;
      }
      // Remembered so that ScriptActionDone and the per-frame check respond only to this
      // character.
      actionSlot = static_cast<u32>(c.arg1);
      break;
    }
    case 36:  // PlaySound
      Advance(AdvanceCause::Command);
      PlaySoundEffect(static_cast<u32>(c.arg1));
      break;
    case 37:  // SetFacing
      if (CharacterRecord* r = Character(c.arg1)) {
        if (c.arg2 >= 0 && c.arg2 <= 7) r->facing = static_cast<u8>(c.arg2);
        else DebugPrint("Script facing %d is not a facing\n", c.arg2);
        r->talking = 1;
      }
      Advance(AdvanceCause::Command);
      break;
    case 38:  // StopSound
      StopSoundEffect(static_cast<u32>(c.arg1));
      Advance(AdvanceCause::Command);
      break;
    case 39:  // SetBattleFlag
      battleFlag = 1;
      Advance(AdvanceCause::Command);
      break;
    case 40:  // Shake: from the view's scroll as it is now
      // The base is taken when Shake starts, and ShakeStep returns to this scroll each frame
      // before adding its offset.
      shakeBaseX = scrollX;
      shakeBaseY = scrollY;
      break;
    case 41:  // ResetShake
      shakeCounter = 0;
      Advance(AdvanceCause::Command);
      break;
    case 42:  // PlaceBomb
      PlaceEffect(EffectSet::Bomb, CellPixel(c.arg1, c.arg2), bombPixelX, bombPixelY);
      Advance(AdvanceCause::Command);
      break;
    case 44: {  // PlaceBlood
      const CharacterRecord* companion = Companion();
      // An arg3 of 255 puts the blood at the companion's pixel. With no companion, the cell in
      // arg1 and arg2 is used instead.
      const MapPixel at = c.arg3 == 255 && companion ? MapPixel{companion->pixelX, companion->pixelY}
                                                     : CellPixel(c.arg1, c.arg2);
      PlaceEffect(EffectSet::Blood, at, bloodPixelX, bloodPixelY);
      Advance(AdvanceCause::Command);
      break;
    }
    case 46:  // PrepareFlash: a white picture
      flashPicture.assign(kFlashPictureBytes, 0xFF);
      // The first four bytes hold the width 640 and height 480 as two u16 values. The remaining
      // bytes stay 0xFF.
      StoreU16(flashPicture.data(), 640);
      StoreU16(flashPicture.data() + 2, 480);
      flashLevel = 0;
      Advance(AdvanceCause::Command);
      break;
    case 48:  // Refill
      RefillParty();
      Advance(AdvanceCause::Command);
      break;
    case 49:  // PlaceShow
      PlaceEffect(EffectSet::Show, CellPixel(c.arg1, c.arg2), showPixelX, showPixelY);
      Advance(AdvanceCause::Command);
      break;
    case 51:  // PlaceBigBomb
      PlaceEffect(EffectSet::BigBomb, CellPixel(c.arg1, c.arg2), bigBombPixelX, bigBombPixelY);
      Advance(AdvanceCause::Command);
      break;
    case 53:  // LoadBlood
      LoadEffectSet(EffectSet::Blood);
      ResetEffectClock();
      Advance(AdvanceCause::Command);
      break;
    case 55:  // SetWait
      RestartWait();
      waitDuration = kSetWaitMs;
      Advance(AdvanceCause::Command);
      break;
    case 58:  // ShowPicture
      shakeCounter = 0;
      // arg2 goes through integer division by 100, so 250 passes 2 and 99 passes 0.
      ShowPicture(c.arg1, c.arg3, false, c.arg4, c.arg2 / 100, 0);
      PlaySoundEffect(kSoundPicture);
      Advance(AdvanceCause::Command);
      break;
    case 62:  // ClosePicture: the talk's picture goes, not only its updates
      CloseTalkPicture();
      Advance(AdvanceCause::Command);
      break;
    case 43: case 45: case 47: case 50: case 52: case 54: case 56: case 57: case 59: case 60: case 61:
      break;  // all of their work is per frame
    default:  // 23, 33, 34 and 63 up have no action
      DebugPrint("Script command %u has no action\n", c.opcode);
      Advance(AdvanceCause::Command);
      break;
  }
}

// Does the per-frame work of the command that is still waiting. Each case advances when its
// effect, fade, timer or picture reports that it is done, and otherwise returns.
void ContinueCommand() {
  switch (currentOpcode) {
    case 1:
      // NopTimer has already moved on. This call only runs the wait clock, restarting it whenever
      // the duration has passed, and its result is ignored.
      WaitElapsed();
      return;
    case 7:
      Advance(AdvanceCause::Command);
      return;
    case 11:
      if (StepScriptFadeIn(Page(), scriptFadeLevel)) Advance(AdvanceCause::Command);
      return;
    case 12:
      if (StepScriptFadeOut(Page(), scriptFadeLevel)) {
        // A finished fade-out also turns off world drawing and the map label.
        drawWorld = 0;
        showMapLabel = 0;
        Advance(AdvanceCause::Command);
      }
      return;
    case 24:
      if (CountScriptedWalks() == 0) Advance(AdvanceCause::Walks);
      return;
    case 31:
      DrawShadow();
      if (!AdvanceShadow()) Advance(AdvanceCause::Command);
      return;
    case 35: {
      // The action ended without its completion (another command or the
      // world changed it, or the character left the map).
      const CharacterRecord& r = characters[actionSlot];
      if (r.action != kOneShotAction || !OnMap(r)) {
        DebugPrint("Script action of character %u was cut short\n", actionSlot);
        Advance(AdvanceCause::Action);
      }
      return;
    }
    case 40:
      ShakeStep();
      return;
    case 43:
      DrawBomb(bombPixelX, bombPixelY);
      if (!AdvanceBomb()) Advance(AdvanceCause::Command);
      return;
    case 45:
      DrawBlood(bloodPixelX, bloodPixelY);
      if (!AdvanceBlood()) Advance(AdvanceCause::Command);
      return;
    case 47: {
      // With no prepared picture (PrepareFlash was not run, or its buffer was released), Flash
      // moves on at once.
      if (flashPicture.size() < kFlashPictureBytes) {
        Advance(AdvanceCause::Command);
        return;
      }
      if (StepFlash(Page(), flashPicture, flashLevel, flashStep)) {
        // The picture is freed as soon as the flash ends, so a second Flash needs another
        // PrepareFlash.
        flashPicture.clear();
        flashPicture.shrink_to_fit();
        flashLevel = 0;
        Advance(AdvanceCause::Command);
      }
      return;
    }
    case 50:
      DrawShow(showPixelX, showPixelY);
      // Slot 8 is hidden again on every frame the show plays.
      HideSlot(kShowSlot);
      if (!AdvanceShow()) Advance(AdvanceCause::Command);
      return;
    case 52:
      DrawBigBomb(bigBombPixelX, bigBombPixelY);
      if (!AdvanceShow()) Advance(AdvanceCause::Command);
      return;
    case 54: {
      DrawBlood(characters[0].pixelX, characters[0].pixelY);
      if (const CharacterRecord* companion = Companion()) DrawBlood(companion->pixelX, companion->pixelY);
      if (!AdvanceBlood()) {
        // The party is refilled only after the blood has finished playing.
        RefillParty();
        Advance(AdvanceCause::Command);
      }
      return;
    }
    case 56:
      if (WaitElapsed()) Advance(AdvanceCause::Command);
      return;
    case 57:
      CaptionStep();
      return;
    case 59:
    case 60:
    case 61:
      if (UpdatePicture()) {
        if (currentOpcode == 60) shakeCounter = 0;
        Advance(AdvanceCause::Command);
      }
      return;
    default:
      return;
  }
}

}  // namespace

std::string SayFileName(u8 number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%03d", "ReHearse\\Say.", number);
  return name;
}

// Starts at most one command per call. lastStarted is set before StartCommand, so a command that
// advances itself can be told apart from one left waiting, and nothing starts again until the
// index moves.
void ScriptStep() {
  if (!scriptRunning || commandIndex == lastStarted) return;
  if (commandIndex >= kScriptCommands) {
    StopPastLastCommand();
    return;
  }
  lastStarted = commandIndex;
  const ScriptCommand& c = storyScript.commands[commandIndex];
  currentOpcode = c.opcode;
  currentText = c.text;
  const auto nonZero = std::count_if(currentText.begin(), currentText.end(), [](u8 b) { return b != 0; });
  // This is the number of non-zero bytes in the text, halved: 12 non-zero bytes give 6.
  // TypeCaption uses it to centre the caption.
  textCharCount = static_cast<i8>(nonZero / 2);
  if (traceSink) Trace("start " + std::to_string(commandIndex) + " " + std::to_string(c.opcode) + " " + DescribeCommand(c));
  StartCommand(c);
}

void ScriptContinue() {
  if (!scriptRunning) return;
  // Op 1 tests its timer even though it has moved on already; every other
  // per-frame action belongs to a command that is still waiting.
  if (currentOpcode != 1 && !Waiting()) return;
  ContinueCommand();
}

bool WaitElapsed() {
  const u32 now = ClockReading(waitStart, TimeGetTime());
  waitNow = now;
  // On success waitStart moves to now, so repeated calls return true once per waitDuration.
  if (now - waitStart < waitDuration) return false;
  waitStart = now;
  return true;
}

void RestartWait() { waitStart = waitNow = TimeGetTime(); }

void ScriptTalkDone() {
  if (Waiting() && currentOpcode == 10) Advance(AdvanceCause::Talk);
}

void AdvanceScriptPastBattle() {
  if (Waiting() && currentOpcode == 25) Advance(AdvanceCause::Battle);
}

void ScriptActionDone(u32 slot) {
  if (Waiting() && currentOpcode == 35 && slot == actionSlot) Advance(AdvanceCause::Action);
}

bool ScriptFadeActive() { return Waiting() && (currentOpcode == 11 || currentOpcode == 12); }

u8 CountScriptedWalks() {
  u32 count = 0;
  for (u32 slot = 0; slot < kCharacterSlots; ++slot) {
    CharacterRecord& c = characters[slot];
    if (!c.scriptWalk) continue;
    // Any flagged character that is past characterCount, off the map, or neither walking nor
    // running has its flag cleared here. The count is stored in movingCount, capped at 255.
    const bool walking = slot < characterCount && OnMap(c) && (c.action == kActionWalk || c.action == kActionRun);
    if (walking) ++count;
    else c.scriptWalk = 0;
  }
  movingCount = static_cast<u8>(std::min<u32>(count, 255));
  return movingCount;
}

void SetScriptTraceSink(ScriptTraceSink sink) { traceSink = std::move(sink); }

void TraceScriptRun(u32 number, bool loaded) {
  if (!traceSink) return;
  Trace("run " + std::to_string(number) + (loaded ? "" : " (no file: nothing starts)"));
}

void TraceScriptStop(ScriptStopReason reason) {
  if (!traceSink) return;
  Trace("stop " + std::to_string(commandIndex) + " (" + StopReasonText(reason) + ")");
}

std::string DescribeCommand(const ScriptCommand& c) {
  const char* name = ScriptOpcodeName(c.opcode);
  // An unnamed opcode prints as Op followed by its number. arg5 appears only when it is non-zero,
  // and the text appears as hex up to its first zero byte.
  std::string s = name ? name : "Op" + std::to_string(c.opcode);
  for (i32 a : {c.arg1, c.arg2, c.arg3, c.arg4}) s += " " + std::to_string(a);
  if (c.arg5 != 0) s += " arg5=" + std::to_string(c.arg5);
  if (c.text[0] != 0) {
    const auto end = std::find(c.text.begin(), c.text.end(), u8{0});
    s += " text=" + HexOf(ByteSpan(c.text.data(), static_cast<std::size_t>(end - c.text.begin())));
  }
  return s;
}

void ReleaseInterpreterBuffers() {
  flashPicture.clear();
  flashPicture.shrink_to_fit();
  sayBuffer.clear();
  sayBuffer.shrink_to_fit();
}

void ResetScripts() {
  // Clears the loaded script and every interpreter value, then frees the flash, Say and picture
  // buffers.
  storyScript = StoryScript{};
  scriptRunning = 0;
  commandIndex = 0;
  lastStarted = 0;
  shakeBaseX = shakeBaseY = shakeBaseCopyX = shakeBaseCopyY = 0;
  currentOpcode = 0;
  currentText.fill(0);
  textCharCount = 0;
  waitStart = waitNow = waitDuration = 0;
  scriptFadeMode = 0;
  scriptFadeLevel = 0;
  captionBuffer.fill(0);
  captionPos = 0;
  shakeCounter = 0;
  bombPixelX = bombPixelY = bloodPixelX = bloodPixelY = showPixelX = showPixelY = bigBombPixelX = bigBombPixelY = 0;
  flashLevel = flashStep = 0;
  actionSlot = 0;
  ReleaseInterpreterBuffers();
  ReleasePicture();
}

}  // namespace velqara
