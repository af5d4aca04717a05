#pragma once
// Writers of the story's pictures: the picture list "GW\MP\L1" and the story
// pictures "GW\MP\MPnnn" themselves, the inverses of story/story_picture.h
// and gfx/image_formats.h's reader; and the palette reduction that turns a
// true-colour picture into one of 256 colours.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "content/byte_writer.h"
#include "content/images.h"
#include "core/types.h"

namespace velqara::content {

// One line of the list: the picture's number and where it is shown (the
// top-left corner on the screen, unless the picture is centred).
struct PictureListLine {
  u32 number = 0;
  u32 x = 0;
  u32 y = 0;
};
// 16 bytes a line, "NNNN XXXX YYYY\r\n" (each field 0..9999; larger values
// throw std::invalid_argument).
std::string EncodePictureList(std::span<const PictureListLine> lines);

// A story picture to write: palette indices and, per pixel, how much of it
// covers what lies under it, out of 64 (0 transparent, 64 opaque).
struct StoryPictureArt {
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> indices;  // width x height, top row first
  std::vector<u8> cover;    // width x height, 0..64
  std::array<Rgb, 256> palette{};
};
// The file: the palette record ("N@" and the 256 colours), coding 1, the
// hot-spot offsets (the picture's top-left at the point it is drawn at),
// width, height and the pixel codes (transparent stretches as skips of up to
// 192, opaque pixels as 0x3F and the index, the others as their mix level
// and the index). Throws std::invalid_argument for sizes that do not match.
Bytes EncodeStoryPicture(const StoryPictureArt& art);

// A true-colour picture (4 bytes a pixel, RGBA) as a story picture: the
// palette holds the picture's own colours when they are 256 or fewer, else
// 256 found by splitting the colour space (median cut); the alpha gives the
// cover (rounded to 64ths).
StoryPictureArt StoryPictureFromRgba(u32 width, u32 height, std::span<const u8> rgba);

// The 256-colour palette of a set of colours, and each colour's nearest
// entry: exact when there are 256 or fewer.
std::array<Rgb, 256> ReducePalette(std::span<const Rgb> colours, std::size_t& used);
u8 NearestEntry(const std::array<Rgb, 256>& palette, std::size_t used, Rgb c);

}  // namespace velqara::content
