#pragma once
// The story pictures that scripts and talks show over the world: the list
// "GW\MP\L1" names each picture by number with its place on the screen, and
// line k of the list is the picture file "GW\MP\MPkkk" (a story picture).
// A shown picture slides in from a side while it fades in, then stays until
// its display time is over; each frame the screen under it is put back from
// the copy taken when it was shown.
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kPictureListLineBytes = 16;
inline constexpr u32 kPictureListLimit = 100000;
inline constexpr u32 kStoryPictureLimit = 700000;
inline constexpr u32 kPictureClipTarget = 5;

// One line of the list: its number and place (each read as a decimal
// number, as far as the line's four characters hold one).
struct PictureListEntry {
  i32 number = 0;
  i32 x = 0;
  i32 y = 0;
};
// Every line the file holds, a last line cut short included (the missing
// characters read as the field's end). At most 100000 bytes are read.
std::vector<PictureListEntry> ParsePictureList(ByteSpan file);
// The 1-based line of `number`, or none.
std::optional<u32> FindPictureLine(const std::vector<PictureListEntry>& list, i32 number);
// "GW\MP\MP001" for line 1.
std::string StoryPictureFileName(u32 line);

// Shows picture `number`: 0, or -1 when nothing could be shown (no line for
// it, no file). `darkness` below 63 darkens the screen window once; the
// picture is centred, or placed where its line says; `direction` 0..7 is the
// side it slides in from (others: no slide); it stays for tenths x 100 ms;
// `speed` 0, 1, 2 slides for 512, 1024, 2048 ms.
i32 ShowPicture(i32 number, i32 darkness, bool centred, i32 direction, i32 tenths, i32 speed);
// Once a frame: restores the screen, draws the picture; true once it is
// done (or when no picture is held).
bool UpdatePicture();
// Releases a held picture: true when there was one.
bool ReleasePicture();
bool PictureHeld();

}  // namespace velqara
