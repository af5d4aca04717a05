#pragma once
// Pictures in the toolkit: TGA files (dump, render, pack from PNG) and image
// sets taken apart into PNG pictures plus a JSON description and packed back
// (`unpack-imageset`, `pack imageset`).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/types.h"
#include "gfx/image_formats.h"

namespace velqara::tool {

// A PNG as 8-bit RGBA, 4 bytes a pixel, top row first.
struct RgbaImage {
  u32 width = 0, height = 0;
  std::vector<u8> pixels;
};
// None, with `error` saying why, for a file that is not a PNG or holds more
// than 2^26 pixels.
std::optional<RgbaImage> ReadPngRgba(const std::string& file, std::string& error);
// `bytes` as the whole of `file`; false when it cannot be written.
bool WriteWholeFile(const std::string& file, std::span<const u8> bytes);

// A palette sprite's index picture, read as the drawing reads its stream,
// and the bytes its header and stream took; none when the header is cut
// short, the picture holds more than 2^26 pixels or the stream runs past
// the data.
struct SpritePicture {
  SpriteHeader header;
  std::vector<u8> indices;
  std::size_t bytes = 0;
};
std::optional<SpritePicture> ReadSprite(ByteSpan picture, bool compact);
// The indices through `palette` (256 stored 555 pixels): index 0 clear;
// with `shadow` > 0 the top `shadow` indices black with the alpha of their
// darkening (255: 128, 254: 64, 253: 32, 252: 0).
RgbaImage SpriteRgba(const std::vector<u8>& indices, u32 width, u32 height, ByteSpan palette, u32 shadow);
// Turns a picture into palette indices. Colours the palette has (in its
// usable indices 1..255 less the `shadow` top ones) keep their index; when
// some colour is missing the usable indices get a new palette, cut from the
// picture's colours by median cut. Alpha below 16 is transparent (index 0);
// with shadow indices, black pixels of partial alpha take the shadow index
// nearest their alpha.
std::vector<u8> Quantise(const RgbaImage& png, std::array<u16, 256>& palette, u32 shadow);

// width, height, pixelBytes; "header" (hex) when the 18 header bytes are not
// the ones the toolkit writes for that size, "trailing" (hex) past the
// pixels. An error for a file too short for its header or its pixels.
nlohmann::ordered_json DumpTga(ByteSpan bytes, std::string& error);
// The runs of `data` that no picture holds (`held` false), each as its
// offset and its bytes in hex, so that a dump packs back to the same file.
nlohmann::ordered_json UnheldGaps(const std::vector<bool>& held, ByteSpan data);

// `render --as tga FILE OUT.png`, `pack tga IN.png OUT [--like DUMP.json]`,
// `unpack-imageset ...`, `pack imageset ...` (arguments after the command).
int RenderTgaCommand(const std::vector<std::string>& args);
int PackTgaCommand(const std::vector<std::string>& args);
int UnpackImageSetCommand(const std::vector<std::string>& args);
int PackImageSetCommand(const std::vector<std::string>& args);
extern const char* const kUnpackImageSetUsage;
extern const char* const kPackImageSetUsage;
extern const char* const kPackTgaUsage;

}  // namespace velqara::tool
