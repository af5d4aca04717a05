#pragma once
// Writers of the interface's text files: the bitmap fonts (.F0, .F1) and
// the line file Languages\Lang.str.
#include <span>
#include <string>
#include <vector>

#include "content/byte_writer.h"
#include "core/types.h"

namespace velqara::content {

// A font file from glyph pixels: width x height values a glyph, glyphs one
// after another, each value 0/1 (1 bit a pixel, .F0) or 0..15 (4 bits, .F1).
// Every glyph's bit stream starts on a byte; its last byte is padded with
// zero bits. Throws std::invalid_argument for a value too large, a pixel
// count that is not a whole number of glyphs, or bits other than 1 and 4.
Bytes EncodeFont(u32 bitsPerPixel, u32 width, u32 height, std::span<const u8> pixels);

// Lang.str from Big5 lines: each line followed by CR LF, and a final Ctrl-Z
// (0x1A) when `ctrlZ`.
std::string EncodeLangStr(const std::vector<std::string>& lines, bool ctrlZ = false);

}  // namespace velqara::content
