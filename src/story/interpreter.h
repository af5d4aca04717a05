#pragma once
// The story-script interpreter. Each world frame ScriptStep starts the
// current command once (commands that are done at once move the index on
// themselves) and ScriptContinue, near the end of the frame, does the
// per-frame work of a command that takes time and moves on when it is done.
// Every command therefore takes at least one frame, and the next one starts
// in the next frame. Talks, battles, one-shot actions and scripted walks
// complete their commands from outside through the completions below.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"
#include "story/script_file.h"

namespace velqara {

// --- state beside the loader's
extern u8 currentOpcode;  // the opcode ScriptStep last started
extern std::array<u8, kScriptTextBytes> currentText;
extern i8 textCharCount;  // non-zero bytes of currentText, halved
extern u32 waitStart, waitNow, waitDuration;
extern u32 scriptFadeMode;
extern i32 scriptFadeLevel;
// The typed caption: what has appeared so far, always zero-terminated.
extern std::array<u8, kScriptTextBytes + 1> captionBuffer;
extern u8 captionPos;
extern i32 shakeCounter;
extern u32 bombPixelX, bombPixelY, bloodPixelX, bloodPixelY, showPixelX, showPixelY, bigBombPixelX,
    bigBombPixelY;
extern std::vector<u8> flashPicture;  // a 640 x 480 plain picture, or empty
extern u8 flashLevel, flashStep;
extern std::vector<u8> sayBuffer;  // the last Say file read
// The Say file LoadSay reads: "ReHearse\Say.007" for 7.
std::string SayFileName(u8 number);

inline constexpr u32 kShakeFrames = 40;
inline constexpr u32 kFlashPictureBytes = 4 + 640 * 480 * 2;

// --- the two steps of a world frame
void ScriptStep();
void ScriptContinue();

// The wait timer: true (and the timer restarted) once waitDuration
// milliseconds have passed since waitStart.
bool WaitElapsed();
void RestartWait();

// --- completions from outside; each moves the script on by one command, and
// only when the command running is the one it completes.
void ScriptTalkDone();               // a talk ended (completes Talk)
void AdvanceScriptPastBattle();      // the battle returned (completes Battle)
void ScriptActionDone(u32 slot);     // a one-shot action of kind 3 ended (ActionAndWait)
bool ScriptFadeActive();             // FadeIn or FadeOut is running

// Characters still on a scripted walk: a walk that has ended in any way
// (arrival, a collision, hidden, another action) no longer counts.
u8 CountScriptedWalks();

// --- tracing: every started command, every advance and every stop is
// described in one line (without the frame pass) to the sink, when there is
// one.
enum class AdvanceCause : u8 { Command, Talk, Battle, Action, Walks };
using ScriptTraceSink = std::function<void(const std::string&)>;
void SetScriptTraceSink(ScriptTraceSink sink);
// A script being started (loaded: its file was read), for the trace.
void TraceScriptRun(u32 number, bool loaded);
void TraceScriptStop(ScriptStopReason reason);
// "Walk 0 30 40 1": the command's name (or "Op23") and its arguments.
std::string DescribeCommand(const ScriptCommand& c);

// Shutdown and tests.
void ReleaseInterpreterBuffers();
void ResetScripts();

}  // namespace velqara
