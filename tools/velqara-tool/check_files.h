#pragma once
// What `velqara-tool check` finds wrong with one file, judged as the game
// reads it: through the engine's readers where they say what they take,
// through the toolkit's decoders where the engine only draws. Each judge
// answers a plain-English phrase ("is cut short: ...") or none when the
// game reads the file whole. None of them trusts a size, count or offset
// from the bytes.
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara::tool {

using FileProblem = std::optional<std::string>;

// An image set: a table and data pair, or a single file (u16 count, the
// entries, the pictures) when `table` is none. The table must be whole
// entries and hold at least `needed` pictures; every picture must read to
// its end: palette sprites (compact below `compactEntries`), palette
// records, and plain pictures. `count` receives the number of pictures.
struct SetShape {
  u32 needed = 0;
  u32 compactEntries = 0;
};
FileProblem ImageSetProblem(std::optional<ByteSpan> table, ByteSpan data, const SetShape& shape, u32* count = nullptr);
// One palette sprite (with hot-spot offsets, or compact).
FileProblem SpriteProblem(ByteSpan sprite, bool compact);
// An interface picture: kind 0 a UI bitmap, 1 a UI run bitmap, LZO-packed
// when `compressed`.
FileProblem UiPictureProblem(ByteSpan file, u32 kind, bool compressed);
// A .rap picture (portraits, talk frames, the status screen's faces).
FileProblem TalkPictureProblem(ByteSpan file);
// A 24-bit TGA picture of exactly width x height pixels.
FileProblem TgaProblem(ByteSpan file, u32 width, u32 height);
// A sound effect or a music track the sound bank would load.
FileProblem SoundProblem(ByteSpan file);
// A data table of `recordSize`-byte records holding at least `needed`.
FileProblem TableProblem(ByteSpan file, std::size_t recordSize, u32 needed);
// A font of width x height glyphs holding at least `needed` glyphs.
FileProblem FontProblem(ByteSpan file, u32 bitsPerPixel, u32 width, u32 height, u32 needed);
// A story picture (GW\MP\MPnnn) the picture show can draw.
FileProblem StoryPictureProblem(ByteSpan file);

// "1 picture", "3 pictures".
std::string Count(u64 n, const char* one, const char* many);

}  // namespace velqara::tool
