/*
 * Loads a character's animation list and image pair from numbered files, turns the record's
 * action, facing and frameTick into a picture index, draws that picture, and steps the animation
 * each frame. LoadCharacterAnimation fills actionFrames, which both PictureIndex and AdvanceFrame
 * read: entry 0 is the per-facing block size and entries 1..5 are the frame counts of actions
 * 0..4. AdvanceFrame moves frameTick and may change action, and DrawCharacter recomputes frame
 * from that state before drawing. Walk and run steps are paced by the record's own step timer.
 */
#include "world/character_images.h"

#include <string>

#include "core/clock.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "gfx/image_formats.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "world/characters.h"
#include "world/movement.h"
#include "world/world_seams.h"
#include "game/game_state.h"
#include "game/handoffs.h"

namespace velqara {

namespace {
constexpr u32 kShadowEntries = 4;
}  // namespace

std::string CharacterDataName(u32 shapeId) { return NumberedFileName("Chr\\", "\\cwd", shapeId); }
std::string CharacterTableName(u32 shapeId) { return NumberedFileName("Chr\\", "\\cwt", shapeId); }
std::string CharacterAnimationName(u32 shapeId) { return NumberedFileName("Chr\\", "\\ani", shapeId); }

std::vector<u8> ParseCharacterAnimation(ByteSpan text) {
  std::vector<u8> values;
  std::size_t at = 0;
  // Every line read uses up one of the 12, comment lines included; reading also stops at the end
  // of the text.
  for (u32 line = 0; line < kAnimationLines && at < text.size(); ++line) {
    // One line as a 21-byte line buffer takes it: up to 20 characters, or up
    // to and including the line feed.
    const std::size_t start = at;
    // A 25-character line with no line feed is read as 20 characters here and its last 5 on the
    // next pass, which counts as a separate line.
    while (at < text.size() && at - start < kAnimationLineChars) {
      if (text[at++] == '\n') break;
    }
    const ByteSpan l = text.subspan(start, at - start);
    // l has at least one byte because the loop condition needs at < text.size(). Only a ';' in the
    // first column skips the line; an indented ';' parses as 0.
    if (l[0] == ';') continue;
    std::size_t i = 0;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    // The word ends at a blank, tab, line end, NUL or byte 26.
    std::size_t end = i;
    while (end < l.size() && l[end] != ' ' && l[end] != '\t' && l[end] != '\n' && l[end] != '\r' &&
           l[end] != 0 && l[end] != 26)
      ++end;
    bool negative = false;
    std::size_t k = i;
    if (k < end && (l[k] == '-' || l[k] == '+')) negative = l[k++] == '-';
    u32 value = 0;
    // Digits are read until the first non-digit, so a blank line or a word without digits gives 0.
    // The u8 cast keeps the low byte: "-1" gives 255 and "300" gives 44.
    for (; k < end && l[k] >= '0' && l[k] <= '9'; ++k) value = value * 10 + (l[k] - '0');
    values.push_back(static_cast<u8>(negative ? 0u - value : value));
  }
  return values;
}

u32 LoadCharacterAnimation(CharacterRecord& record, u32 shapeId) {
  const auto text = ReadDataFile(CharacterAnimationName(shapeId));
  if (!text) {
    DebugPrint("Open npc Animation File Error !");
    return 0;
  }
  const std::vector<u8> values = ParseCharacterAnimation(*text);
  // Missing entries become 0 and values beyond the six entries are ignored, so a short list still
  // overwrites every old value.
  for (std::size_t k = 0; k < record.actionFrames.size(); ++k) record.actionFrames[k] = k < values.size() ? values[k] : 0;
  return 1;
}

void SetSpriteFields(CharacterRecord& record, ByteSpan data) {
  u16 v = 0;
  // A read that fails, as on a data block shorter than the offset, sets the field to 0.
  record.spriteOffsetX = ReadU16(data, 512, v) ? v : 0;
  record.spriteOffsetY = ReadU16(data, 514, v) ? v : 0;
  record.spriteWidth = ReadU16(data, 517, v) ? v : 0;
  record.spriteHeight = ReadU16(data, 519, v) ? v : 0;
}

u32 LoadCharacterImages(CharacterRecord& record, u32 shapeId, u32 layoutCode) {
  auto data = ReadDataFile(CharacterDataName(shapeId));
  if (!data) DebugPrint("Open NPC Image Data %d File Error !\n", static_cast<int>(shapeId));
  // Both files are read before either result is checked, so each missing file prints its own line.
  auto table = ReadDataFile(CharacterTableName(shapeId));
  if (!table) {
    DebugPrint("Open NPC Image Table %d File Error !\n", static_cast<int>(shapeId));
    return 0;
  }
  if (!data) return 0;  // the previous pair stays
  AdoptImageSet(record.images, std::move(*table), std::move(*data), layoutCode, kShadowEntries);
  SetSpriteFields(record, record.images.data);
  return 1;
}

u16 PictureIndex(const CharacterRecord& r) {
  const auto& f = r.actionFrames;
  // Facing 2, f[0] 30, action 2, f[1] 8, f[2] 6 and frameTick 3 give 60 + 8 + 6 + 3 = 77. An
  // action above 4 adds no action blocks.
  u16 index = static_cast<u16>(r.facing * f[0]);
  const u32 before = r.action < 5 ? r.action : 0;
  for (u32 a = 0; a < before; ++a) index = static_cast<u16>(index + f[1 + a]);
  return static_cast<u16>(index + r.frameTick);
}

void DrawCharacter(CharacterRecord& record, i32 x, i32 y, u16* destination) {
  // frame is updated before the checks, so it follows the state even when nothing is drawn.
  record.frame = PictureIndex(record);
  if (!record.images.ready || destination == nullptr) return;
  bool plain = false;
  const ByteSpan picture = record.images.Picture(record.frame, &plain);
  if (picture.empty() || plain) return;
  DrawPaletteSpriteShadowed(x, y, picture, destination, kPageWidth);
}

namespace {

// frameTick + 1, back to 0 when it reaches `frames`: true on the wrap.
bool NextFrame(CharacterRecord& r, u8 frames) {
  r.frameTick = static_cast<u16>(r.frameTick + 1);
  if (r.frameTick < frames) return false;
  r.frameTick = 0;
  return true;
}

// stepLast only moves when the interval has passed, so elapsed time builds up across calls until a
// step is due.
bool StepDue(CharacterRecord& r, u32 intervalMs) {
  r.stepNow = ClockReading(r.stepLast, TimeGetTime());
  if (r.stepNow - r.stepLast < intervalMs) return false;
  r.stepLast = r.stepNow;
  return true;
}

bool IdleOver(CharacterRecord& r) {
  r.idleNow = ClockReading(r.idleLast, TimeGetTime());
  return r.idleNow - r.idleLast >= idleInterval;
}

}  // namespace

void AdvanceFrame(CharacterRecord& r) {
  const auto& f = r.actionFrames;
  switch (r.action) {
    case 0:
      // The wander check runs only on the frame where the stand cycle wraps back to 0.
      if (NextFrame(r, f[1]) && (r.profile.behaviour == 1 || r.profile.behaviour == 2) && !r.talking &&
          IdleOver(r))
        StartWander(r);
      break;
    case 1:
    case 2:
      // The frame and the path step share one timer: walking uses f[2] frames paced by
      // walkFrameMs, running uses f[3] paced by runFrameMs.
      if (!StepDue(r, r.action == 1 ? r.walkFrameMs : r.runFrameMs)) break;
      NextFrame(r, f[1 + r.action]);
      StepAlongPath(r);
      break;
    case 3:
      if (NextFrame(r, f[4])) {
        r.action = 0;
        // The address check limits the script notice to records inside characters and passes the
        // record's slot index.
        if (scriptRunning && &r >= characters.data() && &r < characters.data() + characters.size())
          ScriptActionDone(static_cast<u32>(&r - characters.data()));
      }
      break;
    case 4:
      if (NextFrame(r, f[5])) r.action = 0;
      break;
    default:
      break;
  }
}

}  // namespace velqara
