#pragma once
// Story scripts: "ReHearse\ScriptNN.db", a 4-byte header that nothing reads
// and then 150 commands of 42 bytes each (opcode u8, arg1..arg4 i32, arg5
// i32, a 21-byte Big5 caption). There is one script slot: loading a script
// replaces the commands of the previous one.
//
// A file shorter than its 150 records reads as zeros where it ends, so a
// missing or cut-off command is the do-nothing command 0; a missing file
// leaves every command 0 and starts nothing.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kScriptCommands = 150;
inline constexpr u32 kScriptHeaderBytes = 4;
inline constexpr u32 kScriptRecordBytes = 42;
inline constexpr u32 kScriptTextBytes = 21;
inline constexpr u32 kScriptFileBytes = kScriptHeaderBytes + kScriptCommands * kScriptRecordBytes;  // 6304
inline constexpr u8 kLastOpcode = 62;

struct ScriptCommand {
  u8 opcode = 0;
  i32 arg1 = 0, arg2 = 0, arg3 = 0, arg4 = 0;
  std::array<u8, kScriptTextBytes> text{};
  i32 arg5 = 0;

  bool operator==(const ScriptCommand&) const = default;
};

struct StoryScript {
  std::array<ScriptCommand, kScriptCommands> commands{};
};

extern StoryScript storyScript;

// Interpreter state that the loader and the start and stop touch.
extern u8 commandIndex;   // the command to run; wraps at 256
extern u8 lastStarted;    // the command last started (255 after StartScript)
extern i32 shakeBaseX, shakeBaseY;          // the view scroll the shake starts from
extern i32 shakeBaseCopyX, shakeBaseCopyY;  // the copy StartScript keeps beside it

// "ReHearse\Script05.db" for 5, "ReHearse\Script123.db" for 123 (the number
// taken as a u16).
std::string ScriptFileName(u32 number);
// Decodes one 42-byte record (bytes the span lacks read as zero).
ScriptCommand DecodeScriptCommand(ByteSpan record);
// The 150 commands of a file's bytes: record i from offset 4 + 42 i; what
// the file lacks reads as zeros.
void ParseScript(ByteSpan file, StoryScript& script);

// Loads script `number` into the one script: 1, or 0 with every command
// cleared after the debug line "Open ReHearse File failed !".
u32 LoadScript(u32 number);
// Runs the loaded script from command 0.
void StartScript();
bool IsScriptRunning();
// Why a script stopped, for the trace.
enum class ScriptStopReason : u8 { EndCommand, FlagNotSet, Ending, EndOfScript, Battle, Other };
// Ends the running script (if any) and asks for the automatic events.
void StopScriptFor(ScriptStopReason reason);

// The command's name in the script text form and in the trace ("Walk",
// "TypeCaption"); none for the opcodes without an action (23, 33, 34, and
// 63 up).
const char* ScriptOpcodeName(u8 opcode);
// The opcode a name stands for (exact case); none for an unknown name.
std::optional<u8> ScriptOpcodeByName(std::string_view name);

// Shutdown: the script's buffers.
void ReleaseScripts();

}  // namespace velqara
