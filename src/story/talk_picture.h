#pragma once
// The talk's pictures: portraits ("Root\NNN.rap") and talk frames
// ("Misc\Tlk001.rap", "Misc\Tlk002.rap").
//
// A .rap file is a UI bitmap followed by its alpha plane:
//
//   0      u16  W, the width in bytes (2 a pixel)
//   2      u16  H, the height in rows
//   4      W x H bytes of 16-bit pixels (565), row after row
//   4+W*H  the alpha plane: a 4-byte header nothing reads, then one coverage
//          byte a pixel, row after row (255 opaque, 0 transparent)
//
// A file is taken only when both parts are whole, W is even and not 0, H is
// not 0, and the picture fits on the screen (640 x 480); anything else fails
// its load, so a damaged file can neither be drawn past its data nor cover
// more than the screen.
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kTalkPictureMaxWidth = 640;
inline constexpr u32 kTalkPictureMaxHeight = 480;
inline constexpr u32 kAlphaHeaderBytes = 4;

struct TalkPicture {
  std::vector<u8> bitmap;  // the header and the pixels: a UI bitmap
  std::vector<u8> alpha;   // the rest of the file: the alpha plane
  u16 width = 0;           // in pixels
  u16 height = 0;
  bool loaded() const { return !bitmap.empty(); }
  void Clear();
};

// Splits a .rap file into its two parts. False (with `why` saying what is
// wrong, and `out` untouched) for a file that is not a whole picture.
bool ParseTalkPicture(ByteSpan file, TalkPicture& out, std::string* why = nullptr);
// Reads and splits a .rap file and converts its pixels for a 555 display
// (layoutCode 0). False, with `out` cleared, when the file cannot be read
// or is not a whole picture.
bool LoadTalkPicture(std::string_view name, TalkPicture& out, u32 layoutCode);

}  // namespace velqara
