#pragma once
// Shared by the talk harnesses: a talk run over a text from its first
// element to its end, pressing whenever it waits, with the talk's limits
// checked after every step.
#include <cstdlib>
#include <span>

#include "core/data_path.h"
#include "game/input.h"
#include "story/dialogue.h"
#include "world/characters.h"
#include "world/story_flags.h"
#include "world/talk.h"

namespace velqara::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

inline void RunTalk(std::span<const u8> text) {
  static const bool once = [] {
    // Portraits, frames and pictures are looked for and not found.
    datapath::SetDataDirectory("/nonexistent/velqara-fuzz-talk");
    return true;
  }();
  (void)once;
  ResetCharacters();
  ClearStoryFlags();
  ReleaseDialogue();
  ClearTalkState();
  SetTalkText(text);
  talkActive = 1;
  // Every step types an element or ends; presses turn the waits.
  for (u32 steps = 0; talkActive && steps < 4 * kTalkBufferBytes; ++steps) {
    if (talkWait == 1) talkWait = 2;
    TypingStep();
    Check(talkPos >= 0 && talkPos <= static_cast<i32>(kTalkBufferBytes + kTalkTextPad));
    for (u32 k = 0; k < kTalkLines; ++k) Check(lineLen[k] < kTalkLineBytes && talkLines[k][lineLen[k]] == 0);
    Check(objectMessage.back() == 0);
  }
  Check(!talkActive);
  Check(storyFlags[0] == 1);
  TalkDraw();
  leftDown = 0;
  CloseTalkPicture();
}

}  // namespace velqara::fuzz
