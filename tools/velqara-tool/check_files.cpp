/*
 * Judges single game files and returns a plain-English problem phrase, or none when the file reads
 * whole. Most judges pass the bytes to an engine reader or a toolkit decoder and turn its failure
 * into a phrase. ImageSetProblem is the exception. It builds an ImageSet over a copy of the bytes,
 * checks the table or the stated count, then walks the pictures in order through PictureProblem
 * and SpriteProblem. The first bad picture ends the walk, so one report names at most one problem
 * per file.
 */
#include "velqara-tool/check_files.h"

#include <exception>

#include "content/ui_files.h"
#include "gfx/image_formats.h"
#include "media/sound.h"
#include "story/story_picture.h"
#include "story/talk_picture.h"
#include "ui/base/file_services.h"
#include "ui/data/fonts.h"
#include "ui/data/tables.h"
#include "velqara-tool/pack_images.h"
#include "velqara-tool/sound_commands.h"

namespace velqara::tool {

// Only 1 takes the singular form, so zero reads as "0 pictures".
std::string Count(u64 n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

namespace {

// Picture() gives an empty span when an entry points past the data. A plain picture needs
// width*height*2 pixel bytes after its 4-byte header; a 10 x 8 picture, for example, needs 4 + 160
// = 164 bytes. Palette records are accepted as they are, and anything else is judged as a sprite.
FileProblem PictureProblem(const ImageSet& set, u32 k, bool compact) {
  bool plain = false;
  const ByteSpan picture = set.Picture(k, &plain);
  if (picture.empty()) return "picture " + std::to_string(k) + " starts past the end of its data";
  if (plain) {
    const auto h = ReadPlainPictureHeader(picture);
    // The width is widened to size_t before multiplying, so a large width times height is not cut
    // down in a narrower type.
    if (!h || !InBounds(picture.size(), 4, static_cast<std::size_t>(h->width) * h->height * 2))
      return "picture " + std::to_string(k) + " runs past the end of its data";
    return std::nullopt;
  }
  if (IsPaletteRecord(picture)) return std::nullopt;
  if (const auto problem = SpriteProblem(picture, compact)) return "picture " + std::to_string(k) + " " + *problem;
  return std::nullopt;
}

}  // namespace

// The ImageSet gets its own copy of the data, and ready is set so that Picture() will hand out
// pictures. A table must be whole 4-byte entries. With no table, the u16 at byte 0 must not claim
// more entries than set.Count() says fit.
FileProblem ImageSetProblem(std::optional<ByteSpan> table, ByteSpan data, const SetShape& shape, u32* count) {
  ImageSet set;
  set.data.assign(data.begin(), data.end());
  set.ready = true;
  if (table) {
    if (table->size() % 4 != 0)
      return "its table ends in a part of an entry (" + Count(table->size(), "byte", "bytes") + ")";
    set.table.assign(table->begin(), table->end());
  } else {
    set.single = true;
    u16 stated = 0;
    if (!ReadU16(data, 0, stated)) return "is shorter than its 2-byte picture count";
    if (set.Count() < stated)
      return "says it holds " + Count(stated, "picture", "pictures") + " but has room for the entries of only " +
             std::to_string(set.Count());
  }
  // `count` is written only after the table or count checks pass, but before the needed check, so
  // a caller still learns how many pictures a too-small set holds.
  if (count) *count = set.Count();
  if (set.Count() < shape.needed)
    return "holds " + Count(set.Count(), "picture", "pictures") + "; " + std::to_string(shape.needed) + " are needed";
  for (u32 k = 0; k < set.Count(); ++k)
    if (auto problem = PictureProblem(set, k, k < shape.compactEntries)) return problem;
  return std::nullopt;
}

// The header is read first so that a file cut inside its palette and header gets a different
// phrase from one cut inside its pixels.
FileProblem SpriteProblem(ByteSpan sprite, bool compact) {
  if (!ReadSpriteHeader(sprite, compact)) return "is cut short inside its palette and header";
  if (!ReadSprite(sprite, compact)) return "runs past the end of its data";
  return std::nullopt;
}

// When `compressed` is set, the picture points into the local `unpacked` vector, so that vector
// must live until decoding is done. A kind equal to kUiBitmapKind decodes as a UI bitmap; every
// other value decodes as a run bitmap. The decoders report a bad picture by throwing, and the
// exception's text ends the phrase.
FileProblem UiPictureProblem(ByteSpan file, u32 kind, bool compressed) {
  std::vector<u8> unpacked;
  ByteSpan picture = file;
  if (compressed) {
    LzoUnpackResult r = UnpackLzo(file);
    if (r.status == LzoStatus::Short) return "is cut short: its packed picture stops early";
    if (r.status == LzoStatus::Damaged) return "its packed picture is damaged";
    unpacked = std::move(r.bytes);
    picture = unpacked;
  }
  try {
    if (kind == kUiBitmapKind) content::DecodeUiBitmap(picture);
    else content::DecodeUiRunBitmap(picture);
  } catch (const std::exception& e) {
    return std::string("is not a whole picture: ") + e.what();
  }
  return std::nullopt;
}

FileProblem TalkPictureProblem(ByteSpan file) {
  TalkPicture picture;
  std::string why;
  if (!ParseTalkPicture(file, picture, &why)) return "is not a whole picture: " + why;
  return std::nullopt;
}

FileProblem TgaProblem(ByteSpan file, u32 width, u32 height) {
  u16 w = 0, h = 0;
  // The width sits at byte 12 and the height at byte 14.
  if (!ReadU16(file, 12, w) || !ReadU16(file, 14, h)) return "is shorter than a TGA picture's 18-byte header";
  if (w != width || h != height)
    return "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; the game needs " + std::to_string(width) +
           " x " + std::to_string(height);
  // The pixels take 3 bytes each after the 18-byte header; 640 x 480, for example, needs 18 +
  // 921600 = 921618 bytes.
  const u64 need = 18 + static_cast<u64>(w) * h * 3;
  if (file.size() < need)
    return "is cut short: its pixels need " + std::to_string(need) + " bytes; the file has " + std::to_string(file.size());
  return std::nullopt;
}

FileProblem SoundProblem(ByteSpan file) {
  std::string error;
  if (!UnpackSound(file, error)) return error;
  return std::nullopt;
}

FileProblem TableProblem(ByteSpan file, std::size_t recordSize, u32 needed) {
  Table table;
  if (!ParseTable(file, recordSize, table)) return "is shorter than its 4-byte header";
  // Counts the records that fit whole after the header. With 8-byte records and a 24-byte file,
  // (24 - 4) / 8 = 2, so a stated count of 3 is reported as cut short.
  const std::size_t whole = (file.size() - kTableHeaderBytes) / recordSize;
  if (whole < table.count)
    return "is cut short: it says it holds " + Count(table.count, "record", "records") + " but holds " +
           std::to_string(whole) + " whole";
  if (table.count < needed)
    return "holds " + Count(table.count, "record", "records") + "; the game reads " + std::to_string(needed);
  return std::nullopt;
}

FileProblem FontProblem(ByteSpan file, u32 bitsPerPixel, u32 width, u32 height, u32 needed) {
  const u64 glyph = GlyphBytes(bitsPerPixel, width, height);
  // A partial glyph at the file's end is not counted, and a zero glyph size counts as no glyphs
  // rather than dividing by zero.
  const u64 glyphs = glyph == 0 ? 0 : file.size() / glyph;
  if (glyphs < needed)
    return "holds " + Count(glyphs, "glyph", "glyphs") + " of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; the text needs " + std::to_string(needed);
  return std::nullopt;
}

FileProblem StoryPictureProblem(ByteSpan file) {
  const auto h = ReadStoryPictureHeader(file);
  if (!h) return "is shorter than a story picture's " + std::to_string(kStoryPictureHeaderBytes) + "-byte header";
  if (h->width == 0 || h->height == 0) return "is an empty picture";
  // A picture larger than kStoryPictureLimit is a problem because the picture show reads only that
  // many bytes.
  if (file.size() > kStoryPictureLimit)
    return "is " + std::to_string(file.size()) + " bytes; the picture show reads " + std::to_string(kStoryPictureLimit);
  return std::nullopt;
}

}  // namespace velqara::tool
