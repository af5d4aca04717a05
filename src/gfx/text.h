#pragma once
// The sprite library's own text and numbers: the built-in 8 x 16 font for
// single-byte codes, a registered 16 x 15 Big5 font for double-byte ones,
// and digit sets (image sets of compact palette sprites) for numbers. All
// draw to an explicit destination and stay inside the destination block.
#include <optional>
#include <span>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

struct ImageSet;

// The glyph number of a Big5 character (lead byte >= 0xA1) in the
// registered font, or none for a code outside its four ranges.
std::optional<u32> Big5GlyphIndex(u8 lead, u8 trail);

// The registered double-byte font: 30 bytes a glyph, two bytes a row, rows
// 0..13 drawn. The glyphs stay owned by the caller.
void RegisterTextFont(ByteSpan glyphs);

// White (0xFFFF) text with a hard shadow; "/RRGGBB_" (six upper-case hex
// digits of 6-bit components) changes the colour and is not drawn.
void DrawText(i32 x, i32 y, const char* text, u16* dest, i32 pitch);
// Glyph row r takes entry r of a 15-step ramp from the top colour toward the
// bottom one (0x00RRGGBB each); soft shadow.
void DrawTextGradient(i32 x, i32 y, const char* text, u16* dest, i32 pitch, u32 top, u32 bottom);
// One colour of three 6-bit components; soft shadow; codes below 32 are
// drawn with their glyphs.
void DrawTextColour(i32 x, i32 y, const char* text, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6);
// The decimal digits of value in the built-in font; soft shadow.
void DrawDigitsSmall(i32 x, i32 y, u32 value, u16* dest, i32 pitch, u32 rgb);

// Number fonts 0..4 (others ignored): entries 0..9 are the digits.
void RegisterNumberFont(const ImageSet* digits, u32 number);
// The digits of value, most significant first, each the next digit's
// (width + spacing) pixels to the right; a font number of 5 or more draws
// nothing.
void DrawNumber(i32 x, i32 y, u32 value, u16* dest, i32 pitch, u32 font, i32 spacing);

// n digits with leading zeros and a terminator (the lowest n digits).
void FormatZeroPadded(u32 value, std::span<char> buffer, u32 n);
// 10 characters, spaces then the digits, and a terminator.
void FormatRightAligned(u32 value, std::span<char> buffer);
// The digits and a terminator; answers their count.
u32 FormatLeftAligned(u32 value, std::span<char> buffer);
// How many of the first n bytes come before the first byte below 32.
u32 TextLengthUntilControl(const char* text, u32 n);

}  // namespace velqara
