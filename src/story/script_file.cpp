/*
 * Reads numbered story-script files into the fixed command table storyScript and holds the index
 * of the running command. LoadScript builds the file name and reads the file; ParseScript cuts it
 * into records after a header, and DecodeScriptCommand turns each record into an opcode, five
 * 32-bit arguments and a text field. StartScript resets the index and the shake bases. The
 * interpreter then steps through the table until StopScriptFor clears scriptRunning. The opcode
 * names serve the trace and lookup by name.
 */
#include "story/script_file.h"

#include <cstdio>
#include <string_view>

#include "core/debug.h"
#include "core/numbered_file.h"
#include "game/game_state.h"
#include "story/interpreter.h"
#include "world/movement.h"
#include "world/view.h"
#include "world/world_seams.h"

namespace velqara {

StoryScript storyScript;
u8 commandIndex = 0;
u8 lastStarted = 0;
i32 shakeBaseX = 0, shakeBaseY = 0;
i32 shakeBaseCopyX = 0, shakeBaseCopyY = 0;

namespace {

// Indexed by opcode. nullptr marks 23, 33 and 34, which have no name.
constexpr const char* kOpcodeNames[kLastOpcode + 1] = {
    "Nop",           "NopTimer",        "Walk",           "ChangeMap",      "PrepareCaption",  "ShowCharacter",
    "HideCharacter", "Pause",           "Nop8",           "EndScript",      "Talk",            "FadeIn",
    "FadeOut",       "RequireFlag",     "ClearScreen",    "SetFlag",        "ClearFlag",       "PlaceCharacter",
    "LoadSay",       "NameDisplayOff",  "NameDisplayOn",  "MapViewOff",     "MapViewOn",       nullptr,
    "WaitWalks",     "Battle",          "SetBattleExtra", "ChangeShape",    "Ending",          "FaceCharacter",
    "PlaceShadow",   "PlayShadow",      "SetAction",      nullptr,          nullptr,           "ActionAndWait",
    "PlaySound",     "SetFacing",       "StopSound",      "SetBattleFlag",  "Shake",           "ResetShake",
    "PlaceBomb",     "PlayBomb",        "PlaceBlood",     "PlayBlood",      "PrepareFlash",    "Flash",
    "Refill",        "PlaceShow",       "PlayShow",       "PlaceBigBomb",   "PlayBigBomb",     "LoadBlood",
    "PlayPartyBlood", "SetWait",        "Wait",           "TypeCaption",    "ShowPicture",     "WaitPicture",
    "WaitPictureReset", "WaitPicture2", "ClosePicture"};

i32 I32At(const u8* p) { return static_cast<i32>(LoadU32(p)); }

}  // namespace

std::string ScriptFileName(u32 number) {
  char name[32];
  // The number is cut to 16 bits and padded to two digits, so 5 gives Script05 and 123 gives
  // Script123.
  std::snprintf(name, sizeof name, "%s%s%02d%s", "ReHearse", "\\Script", static_cast<int>(static_cast<u16>(number)),
                ".db");
  return name;
}

ScriptCommand DecodeScriptCommand(ByteSpan record) {
  std::array<u8, kScriptRecordBytes> r{};
  // A short record is copied into zeroed storage, so any missing bytes read as zero.
  std::copy_n(record.begin(), std::min<std::size_t>(record.size(), r.size()), r.begin());
  ScriptCommand c;
  c.opcode = r[0];
  c.arg1 = I32At(&r[1]);
  c.arg2 = I32At(&r[5]);
  c.arg3 = I32At(&r[9]);
  c.arg4 = I32At(&r[13]);
  c.arg5 = I32At(&r[17]);
  // The arguments sit at offsets 1, 5, 9, 13 and 17, and the text follows from offset 21.
  std::copy_n(r.begin() + 21, kScriptTextBytes, c.text.begin());
  return c;
}

void ParseScript(ByteSpan file, StoryScript& script) {
  for (u32 i = 0; i < kScriptCommands; ++i) {
    const std::size_t at = kScriptHeaderBytes + std::size_t{i} * kScriptRecordBytes;
    // Records past the end of the file become default commands, and a cut-off last record is
    // zero-padded by the decoder.
    script.commands[i] = at < file.size()
                             ? DecodeScriptCommand(file.subspan(at, std::min<std::size_t>(kScriptRecordBytes, file.size() - at)))
                             : ScriptCommand{};
  }
}

u32 LoadScript(u32 number) {
  const auto file = ReadDataFile(ScriptFileName(number));
  if (!file) {
    DebugPrint("Open ReHearse File failed !");
    // A failed read empties the table, so no earlier script's commands remain in it.
    storyScript.commands.fill(ScriptCommand{});
    return 0;
  }
  ParseScript(*file, storyScript);
  return 1;
}

void StartScript() {
  scriptRunning = 1;
  commandIndex = 0;
  movingCount = 0;
  // 255 differs from index 0, so the next ScriptStep starts command 0.
  lastStarted = 255;
  shakeBaseX = shakeBaseCopyX = scrollX;
  shakeBaseY = shakeBaseCopyY = scrollY;
}

bool IsScriptRunning() { return scriptRunning != 0; }

void StopScriptFor(ScriptStopReason reason) {
  // The stop is traced only if the script was running, so a second stop adds no line. Auto events
  // are requested either way.
  if (scriptRunning) TraceScriptStop(reason);
  scriptRunning = 0;
  RequestAutoEvents();
}

const char* ScriptOpcodeName(u8 opcode) { return opcode <= kLastOpcode ? kOpcodeNames[opcode] : nullptr; }

std::optional<u8> ScriptOpcodeByName(std::string_view name) {
  // Linear search that skips the unnamed slots.
  for (u8 op = 0; op <= kLastOpcode; ++op)
    if (kOpcodeNames[op] && name == kOpcodeNames[op]) return op;
  return std::nullopt;
}

void ReleaseScripts() { ReleaseInterpreterBuffers(); }

}  // namespace velqara
