#pragma once
// A character's pictures and animation: the image set "Chr\cwdNNNNN" (data)
// with "Chr\cwtNNNNN" (table) and the animation list "Chr\aniNNNNN", all
// named by the character's shapeId.
//
// The pictures are stored per facing: facing f holds `block` pictures (the
// list's first value), the frames of actions 0..4 one after another.
#include <array>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

struct CharacterRecord;

inline constexpr u32 kAnimationLines = 12;
inline constexpr u32 kAnimationLineChars = 20;

std::string CharacterDataName(u32 shapeId);       // "Chr\\cwd00012"
std::string CharacterTableName(u32 shapeId);      // "Chr\\cwt00012"
std::string CharacterAnimationName(u32 shapeId);  // "Chr\\ani00012"

// The values of an animation list, in order: 12 lines of at most 20
// characters (a longer line goes on as the next one); ';' lines are
// comments; any other line gives the decimal number of its first word.
std::vector<u8> ParseCharacterAnimation(ByteSpan text);

// Reads the list into actionFrames: 1, or 0 after "Open npc Animation File
// Error !" with the old values kept.
u32 LoadCharacterAnimation(CharacterRecord& record, u32 shapeId);
// Reads the image set and the four sprite fields: 1, or 0 after the debug
// line of the missing file. The previous pair stays in use until both
// files of the new one have loaded.
u32 LoadCharacterImages(CharacterRecord& record, u32 shapeId, u32 layoutCode);
// Sets the sprite fields from the header of the data block's first picture.
void SetSpriteFields(CharacterRecord& record, ByteSpan data);

// The picture index for the record's action, facing and frameTick (16-bit).
u16 PictureIndex(const CharacterRecord& record);
// Draws the current picture at page position (X, Y), pitch 1280.
void DrawCharacter(CharacterRecord& record, i32 x, i32 y, u16* destination);
// The per-frame animation step of a character on the map.
void AdvanceFrame(CharacterRecord& record);

}  // namespace velqara
