#pragma once
// Pictures in the toolkit: TGA files (dump, render, pack from PNG) and image
// sets taken apart into PNG pictures plus a JSON description and packed back
// (`unpack-imageset`, `pack imageset`).
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/types.h"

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

// width, height, pixelBytes; "header" (hex) when the 18 header bytes are not
// the ones the toolkit writes for that size, "trailing" (hex) past the
// pixels. An error for a file too short for its header or its pixels.
nlohmann::ordered_json DumpTga(ByteSpan bytes, std::string& error);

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
