#pragma once
// The toolkit's side of the interface's text files: fonts (.F0, .F1) and
// Languages\Lang.str as JSON and back, and text rendered to PNG with the
// game's printers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara::tool {

struct GlyphSize {
  u32 width = 0;
  u32 height = 0;
};
// "WxH" (each 1..256), or none.
std::optional<GlyphSize> ParseGlyphSize(std::string_view text);
// The glyph size of one of the game's ten font files, by its file name
// ("B5F18.F1" is 18 x 18); none for any other name.
std::optional<GlyphSize> GlyphSizeOfFontName(std::string_view path);

struct GlyphRange {
  u32 first = 0;
  u32 last = 0xFFFFFFFFu;
};
// "N" or "FIRST-LAST", or none.
std::optional<GlyphRange> ParseGlyphRange(std::string_view text);

// A font as JSON: bitsPerPixel, glyphWidth, glyphHeight, bytesPerGlyph,
// glyphCount, trailing (the bytes after the last whole glyph, as hex), and
// glyphs: index, the character for a Big5 font (square glyphs) or a
// single-byte font, and rows of pixels: '.' for 0, then '#' (1 bit a pixel)
// or 1..9, a..f (4 bits).
nlohmann::ordered_json DumpFont(u32 bitsPerPixel, ByteSpan bytes, GlyphSize size, GlyphRange range);
// Lang.str as JSON: lineCount, lines (UTF-8), finalCrLf, ctrlZ.
nlohmann::ordered_json DumpLangStr(ByteSpan bytes);

// The inverse of the dumps. The JSON's "kind" says what it is ("f0", "f1",
// "lang"); throws std::runtime_error with a message for bad input.
std::vector<u8> PackTextFile(const nlohmann::json& j);

// `velqara-tool pack` and `velqara-tool render-text`; answer the exit status.
int PackTextCommand(const std::vector<std::string>& args);
int RenderTextCommand(const std::vector<std::string>& args);

}  // namespace velqara::tool
