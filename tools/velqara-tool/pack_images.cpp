/*
 * Converts the game's pictures to and from PNG: 24-bit TGA files, palette sprites with a
 * run-length index stream, plain 555 pictures and whole image sets. TgaPixels, ReadSprite and
 * SpriteRgba decode stored pictures to RGBA, while Quantise, MedianCut and EncodeSprite rebuild a
 * sprite from an edited PNG read by ReadPngRgba. UnpackImageSetCommand writes imageset.json
 * holding each entry's original bytes and the gaps no picture holds, and PackImageSetCommand reads
 * that file back through PackEntry, which keeps an entry's original bytes while its PNG and fields
 * still match them. When no entry changed, the set is rebuilt at its stored offsets byte for byte;
 * otherwise content::BuildImageSetSingle or BuildImageSetPair lays every picture out anew.
 */
#include "velqara-tool/pack_images.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "content/byte_writer.h"
#include "content/files.h"
#include "content/images.h"
#include "core/png.h"
#include "gfx/image_formats.h"
#include "velqara-tool/battle_commands.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/json_bytes.h"

namespace velqara::tool {

namespace {
// The largest picture the toolkit takes apart or packs (pixels).
constexpr u64 kMaxPixels = 1ull << 26;
}  // namespace

// The stream's state is checked after close, so a failure to open, to write or to flush on close
// all return false; an existing file is truncated first.
bool WriteWholeFile(const std::string& file, std::span<const u8> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Uses libpng's simplified API; the pixels come back as 8-bit RGBA whatever the file's own format,
// 4 bytes a pixel with rows packed.
std::optional<RgbaImage> ReadPngRgba(const std::string& file, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    error = "cannot read " + file + " as PNG";
    return std::nullopt;
  }
  // The output format is set after the header is read and before PNG_IMAGE_SIZE, which sizes the
  // buffer from that format.
  image.format = PNG_FORMAT_RGBA;
  // The product is taken in 64 bits so a huge width times height cannot wrap below kMaxPixels
  // (2^26 pixels).
  if (static_cast<u64>(image.width) * image.height > kMaxPixels) {
    png_image_free(&image);
    error = file + " is too large a picture";
    return std::nullopt;
  }
  RgbaImage p;
  p.width = image.width;
  p.height = image.height;
  p.pixels.resize(PNG_IMAGE_SIZE(image));
  // Row stride 0 lets libpng use the packed row width that PNG_IMAGE_SIZE assumed; no background
  // colour or colour map is given.
  if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    error = "cannot read " + file + " as PNG";
    return std::nullopt;
  }
  return p;
}

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using content::Bytes;
using content::ByteWriter;

constexpr std::size_t kTgaHeaderBytes = 18;
// 256 palette entries of two bytes each.
constexpr std::size_t kPaletteBytes = 512;
// The most bytes a palette record's original keeps, further capped by the picture's own size.
constexpr std::size_t kRecordBytes = 2 + 768;
// Any "--help" or "-h" among the arguments wins over everything else.
bool WantsHelp(const Args& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

using Rgba = RgbaImage;

// ---- TGA ---------------------------------------------------------------

Bytes StandardTgaHeader(u32 width, u32 height) {
  // Encodes an all-black picture of this size with content::EncodeTga and keeps only its 18-byte
  // header, the header the toolkit writes; DumpTga reports a file's header only when it differs
  // from this.
  Bytes b = content::EncodeTga(width, height, std::vector<content::Rgb>(static_cast<std::size_t>(width) * height));
  b.resize(kTgaHeaderBytes);
  return b;
}

// The stored colours, top row first; black (the game's key) has alpha 0.
std::optional<Rgba> TgaPixels(ByteSpan bytes, std::string& error) {
  if (bytes.size() < kTgaHeaderBytes) {
    error = "a TGA picture starts with an 18-byte header; this file has " + std::to_string(bytes.size()) + " bytes";
    return std::nullopt;
  }
  Rgba p;
  // Width and height are read from header bytes 12 and 14; the pixels follow the header at 3 bytes
  // each, and bytes after them are allowed.
  p.width = LoadU16(&bytes[12]);
  p.height = LoadU16(&bytes[14]);
  const std::size_t need = static_cast<std::size_t>(p.width) * p.height * 3;
  // The subtraction cannot wrap since the file holds at least the header; a 2 x 2 picture needs 12
  // pixel bytes.
  if (bytes.size() - kTgaHeaderBytes < need) {
    error = "the pixels of a " + std::to_string(p.width) + " x " + std::to_string(p.height) + " TGA take " +
            std::to_string(need) + " bytes after the header; this file has " + std::to_string(bytes.size() - kTgaHeaderBytes);
    return std::nullopt;
  }
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height * 4);
  for (u32 y = 0; y < p.height; ++y)
    for (u32 x = 0; x < p.width; ++x) {
      // Rows are stored bottom first, so output row y reads stored row height-1-y, and the stored
      // B, G, R order is swapped to R, G, B.
      const u8* s = &bytes[kTgaHeaderBytes + (static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 3];
      u8* d = &p.pixels[(static_cast<std::size_t>(y) * p.width + x) * 4];
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      // Any nonzero channel, even a value of 1, makes the pixel opaque.
      d[3] = (s[0] | s[1] | s[2]) ? 255 : 0;
    }
  return p;
}

}  // namespace

// ---- palette sprites ------------------------------------------------------

std::optional<SpritePicture> ReadSprite(ByteSpan picture, bool compact) {
  // ReadSpriteHeader gives the size, marker and stream start; compact selects the header without
  // hot-spot offsets.
  const auto h = ReadSpriteHeader(picture, compact);
  if (!h) return std::nullopt;
  const std::size_t total = static_cast<std::size_t>(h->width) * h->height;
  if (total > kMaxPixels) return std::nullopt;
  SpritePicture s;
  s.header = *h;
  s.indices.assign(total, 0);
  std::size_t at = h->streamStart, pixel = 0;
  // The stream holds literal indices, except that the marker byte starts a run of two more bytes,
  // count then index: with marker 0xFE, FE 03 07 gives three pixels of index 7. A run longer than
  // the pixels left is cut off, and a count of 0 adds nothing.
  while (pixel < total) {
    // Nothing is returned when the stream ends before every pixel is filled or a marker lacks its
    // two bytes.
    if (at >= picture.size()) return std::nullopt;
    const u8 b = picture[at++];
    if (b == h->marker) {
      if (picture.size() - at < 2) return std::nullopt;
      const u8 count = picture[at], index = picture[at + 1];
      at += 2;
      for (u32 k = 0; k < count && pixel < total; ++k) s.indices[pixel++] = index;
    } else {
      s.indices[pixel++] = b;
    }
  }
  // Counts everything consumed from the picture's start, header included, which PackEntry compares
  // with the stored length.
  s.bytes = at;
  return s;
}

namespace {

struct Colour {
  u8 r = 0, g = 0, b = 0, a = 0;
};

// Bits 10-14 are red, 5-9 green and 0-4 blue; bit 15 is ignored and the result is always opaque.
Colour Widen555(u16 p) {
  return {WidenChannel((p >> 10) & 31, 5), WidenChannel((p >> 5) & 31, 5), WidenChannel(p & 31, 5), 255};
}

// How the toolkit shows a shadow index: black, as opaque as it darkens.
u8 ShadowAlpha(u32 index) {
  switch (index) {
    case 255: return 128;  // halves
    case 254: return 64;   // 48/64
    case 253: return 32;   // 56/64
    default: return 0;     // 252 leaves what is below
  }
}

}  // namespace

// Index 0 is transparent and stays all zeros. With shadow N the top N indices (252..255 for the
// game's 4) are drawn black at ShadowAlpha; any other index reads the two-byte entry at i*2 of
// palette, so a whole sprite picture can be passed since its palette comes first.
Rgba SpriteRgba(const std::vector<u8>& indices, u32 width, u32 height, ByteSpan palette, u32 shadow) {
  Rgba p{width, height, std::vector<u8>(static_cast<std::size_t>(width) * height * 4, 0)};
  for (std::size_t k = 0; k < indices.size(); ++k) {
    const u8 i = indices[k];
    if (i == 0) continue;
    Colour c;
    if (shadow > 0 && i >= 256 - shadow) c = {0, 0, 0, ShadowAlpha(i)};
    else c = Widen555(LoadU16(&palette[i * 2u]));
    u8* d = &p.pixels[k * 4];
    d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a;
  }
  return p;
}

namespace {

// Keeps the top five bits of each channel in 555 order and ignores alpha: red 255, green 8, blue 7
// packs to 31<<10 | 1<<5 | 0.
u16 Pack555(const u8* rgba) { return static_cast<u16>((rgba[0] >> 3) << 10 | (rgba[1] >> 3) << 5 | (rgba[2] >> 3)); }

// Median cut over 555 colours weighted by use: at most `count` colours.
std::vector<u16> MedianCut(const std::map<u16, u32>& uses, std::size_t count) {
  struct Box {
    std::vector<std::pair<u16, u32>> colours;
  };
  // All colours start in one box; an empty map gives one empty box, which is skipped at the end,
  // so the result is empty.
  std::vector<Box> boxes(1);
  for (const auto& [c, n] : uses) boxes[0].colours.push_back({c, n});
  const auto channel = [](u16 c, int k) { return (c >> (10 - 5 * k)) & 31; };
  while (boxes.size() < count) {
    // Split the box with the widest channel range.
    int best = -1, bestChannel = 0, bestRange = 0;
    // Only boxes of two or more colours can split; the colours in a box are distinct, so such a
    // box has a nonzero range in some channel. The strict > keeps the first box and channel found
    // on a tie.
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].colours.size() < 2) continue;
      for (int k = 0; k < 3; ++k) {
        int lo = 31, hi = 0;
        for (const auto& [c, n] : boxes[b].colours) lo = std::min(lo, channel(c, k)), hi = std::max(hi, channel(c, k));
        if (hi - lo > bestRange) best = static_cast<int>(b), bestChannel = k, bestRange = hi - lo;
      }
    }
    // No box can split any more, so fewer than count colours come out.
    if (best < 0) break;
    auto& cs = boxes[static_cast<std::size_t>(best)].colours;
    // Sorting by the chosen channel, then by the whole 555 value, makes the cut the same on every
    // run.
    std::sort(cs.begin(), cs.end(), [&](const auto& a, const auto& b) {
      return channel(a.first, bestChannel) < channel(b.first, bestChannel) ||
             (channel(a.first, bestChannel) == channel(b.first, bestChannel) && a.first < b.first);
    });
    u64 total = 0, half = 0;
    for (const auto& e : cs) total += e.second;
    // The cut falls after the first colour where the running use reaches half the total, always
    // leaving a colour on each side: uses 6, 1, 1 cut after the first colour, uses 1, 1, 6 after
    // the second.
    std::size_t cut = 1;
    for (std::size_t i = 0; i + 1 < cs.size(); ++i) {
      half += cs[i].second;
      cut = i + 1;
      if (half * 2 >= total) break;
    }
    Box other;
    other.colours.assign(cs.begin() + static_cast<std::ptrdiff_t>(cut), cs.end());
    cs.resize(cut);
    boxes.push_back(std::move(other));
  }
  std::vector<u16> out;
  // Each box gives its use-weighted mean per channel, truncated, packed back into 555.
  for (const Box& b : boxes) {
    u64 sum[3] = {}, n = 0;
    for (const auto& [c, uses2] : b.colours) {
      for (int k = 0; k < 3; ++k) sum[k] += static_cast<u64>(channel(c, k)) * uses2;
      n += uses2;
    }
    if (n == 0) continue;
    out.push_back(static_cast<u16>((sum[0] / n) << 10 | (sum[1] / n) << 5 | (sum[2] / n)));
  }
  return out;
}

}  // namespace

// Returns one index per pixel and may rewrite palette entries 1..usable; entry 0 and the shadow
// entries above usable are never changed.
std::vector<u8> Quantise(const Rgba& png, std::array<u16, 256>& palette, u32 shadow) {
  // With the game's 4 shadow indices, indices 1..251 hold colours.
  const u32 usable = 255 - shadow;  // indices 1..usable
  const std::size_t n = static_cast<std::size_t>(png.width) * png.height;
  std::vector<u8> out(n, 0);
  std::vector<std::size_t> colourPixels;
  for (std::size_t k = 0; k < n; ++k) {
    const u8* p = &png.pixels[k * 4];
    // Alpha below 16 leaves index 0, transparent.
    if (p[3] < 16) continue;
    // In a shadow set a near-black pixel (every channel below 8) with alpha below 240 takes the
    // shadow index whose ShadowAlpha is nearest, the lower index on a tie: alpha 100 is 28 from
    // index 255's 128, closer than any other, so it becomes 255.
    if (shadow > 0 && p[3] < 240 && p[0] < 8 && p[1] < 8 && p[2] < 8) {
      u32 best = 0, bestDiff = 1000;
      for (u32 i = 256 - shadow; i < 256; ++i) {
        const u32 d = static_cast<u32>(std::abs(static_cast<int>(ShadowAlpha(i)) - p[3]));
        if (d < bestDiff) best = i, bestDiff = d;
      }
      out[k] = static_cast<u8>(best);
      continue;
    }
    colourPixels.push_back(k);
  }
  std::map<u16, u32> uses;
  // Counted after reduction to 555, so colours that differ only in their low three bits count as
  // one.
  for (std::size_t k : colourPixels) ++uses[Pack555(&png.pixels[k * 4])];
  std::map<u16, u8> index;
  // Walking from usable down to 1 lets a lower index overwrite a higher one holding the same
  // colour.
  for (u32 i = usable; i >= 1; --i) index[palette[i]] = static_cast<u8>(i);  // lowest index wins
  bool all = true;
  // If every colour used is already in the usable palette, the palette and this map are kept as
  // they are.
  for (const auto& [c, count] : uses) all &= index.count(c) > 0;
  if (!all) {
    std::vector<u16> colours;
    // Few enough distinct colours are taken directly, in ascending 555 order; more go through
    // MedianCut down to usable colours.
    if (uses.size() <= usable) {
      for (const auto& [c, count] : uses) colours.push_back(c);
    } else {
      colours = MedianCut(uses, usable);
    }
    // Entries past the new colours are set to 0.
    for (u32 i = 1; i <= usable; ++i) palette[i] = i <= colours.size() ? colours[i - 1] : 0;
    index.clear();
    for (const auto& [c, count] : uses) {
      // Each used colour maps to the new colour nearest by squared difference of its 5-bit
      // channels, the lowest index on a tie; a colour taken directly gets distance 0.
      u32 best = 1, bestDist = ~0u;
      for (u32 i = 1; i <= colours.size(); ++i) {
        const int dr = ((c >> 10) & 31) - ((colours[i - 1] >> 10) & 31), dg = ((c >> 5) & 31) - ((colours[i - 1] >> 5) & 31),
                  db = (c & 31) - (colours[i - 1] & 31);
        const u32 dist = static_cast<u32>(dr * dr + dg * dg + db * db);
        if (dist < bestDist) best = i, bestDist = dist;
      }
      index[c] = static_cast<u8>(best);
    }
  }
  for (std::size_t k : colourPixels) out[k] = index[Pack555(&png.pixels[k * 4])];
  return out;
}

namespace {

// Layout: the 256 palette entries, then the two hot-spot offsets unless the sprite is compact,
// then the marker byte, width and height, then the index stream content::EncodeIndexStream makes
// with that marker. Width and height are cast to u16, which the callers check.
Bytes EncodeSprite(const std::array<u16, 256>& palette, std::optional<std::pair<u16, u16>> offsets, u8 marker, u32 width,
                   u32 height, const std::vector<u8>& indices) {
  ByteWriter out;
  for (u16 c : palette) out.u16v(c);
  if (offsets) {
    out.u16v(offsets->first);
    out.u16v(offsets->second);
  }
  out.u8v(marker);
  out.u16v(static_cast<u16>(width));
  out.u16v(static_cast<u16>(height));
  out.bytes(content::EncodeIndexStream(indices, marker));
  return out.take();
}

// ---- image sets -----------------------------------------------------------

std::string PictureName(u32 index) {
  char name[16];
  // At least four digits: index 7 gives "0007.png"; the buffer holds any u32.
  std::snprintf(name, sizeof name, "%04u.png", index);
  return name;
}

struct SetLayout {
  bool single = false;
  std::vector<u32> entries;
};

}  // namespace

// On a bad TGA an empty JSON value comes back with error set by TgaPixels. "header" appears only
// when the file's 18 bytes differ from StandardTgaHeader, and "trailing" only when bytes follow
// the pixels; these are the two fields `pack tga --like` reads back.
nlohmann::ordered_json DumpTga(ByteSpan bytes, std::string& error) {
  const auto p = TgaPixels(bytes, error);
  if (!p) return {};
  nlohmann::ordered_json j;
  j["width"] = p->width;
  j["height"] = p->height;
  j["pixelBytes"] = static_cast<std::size_t>(p->width) * p->height * 3;
  const Bytes header = StandardTgaHeader(p->width, p->height);
  // bytes holds at least the 18-byte header here, since TgaPixels succeeded.
  if (!std::equal(header.begin(), header.end(), bytes.begin())) j["header"] = HexOf(bytes.first(kTgaHeaderBytes));
  const std::size_t end = kTgaHeaderBytes + static_cast<std::size_t>(p->width) * p->height * 3;
  if (bytes.size() > end) j["trailing"] = HexOf(bytes.subspan(end));
  return j;
}

int RenderTgaCommand(const Args& args) {
  Args files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // "--as" and its value are skipped.
    if (args[i] == "--as") ++i;
    else if (!args[i].empty() && args[i][0] == '-') return Fail(kBadArguments, "render: unknown option " + args[i]);
    else files.push_back(args[i]);
  }
  if (files.size() != 2) return Fail(kBadArguments, "render --as tga takes FILE and OUT.png");
  std::vector<u8> bytes;
  if (!content::ReadFileBytes(files[0], bytes)) return Fail(kBadArguments, "render: cannot read " + files[0]);
  std::string error;
  const auto p = TgaPixels(bytes, error);
  if (!p) return Fail(kFailed, "render: " + files[0] + ": " + error);
  if (!WritePngRgba(files[1], p->width, p->height, p->pixels)) return Fail(kFailed, "render: cannot write " + files[1]);
  return kOk;
}

const char* const kPackTgaUsage =
    "Usage: velqara-tool pack tga IN.png OUT [--like DUMP.json]\n"
    "\n"
    "Writes an uncompressed 24-bit TGA of the PNG's colours, bottom row first.\n"
    "Pixels with alpha below 128 are written black, the colour the game keys\n"
    "out. `render --as tga` gives the PNG back: a TGA rendered and packed again\n"
    "keeps its bytes. --like takes the \"header\" and \"trailing\" bytes of a\n"
    "dump of the original file, for TGA files the toolkit did not write.\n";

int PackTgaCommand(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kPackTgaUsage, stdout);
    return kOk;
  }
  Args files;
  std::optional<std::string> like;
  // Starts at 1, past the word naming the kind; a "--like" with no value after it falls through to
  // the unknown-option error.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--like" && i + 1 < args.size()) like = args[++i];
    else if (!args[i].empty() && args[i][0] == '-') return Fail(kBadArguments, "pack tga: unknown option " + args[i]);
    else files.push_back(args[i]);
  }
  if (files.size() != 2) return Fail(kBadArguments, "pack tga takes IN.png OUT");
  std::string error;
  const auto png = ReadPngRgba(files[0], error);
  if (!png) return Fail(kBadArguments, "pack tga: " + error);
  if (png->width > 0xFFFF || png->height > 0xFFFF) return Fail(kFailed, "pack tga: a TGA's width and height fit in 16 bits");
  std::vector<content::Rgb> pixels;
  for (std::size_t k = 0; k < png->pixels.size() / 4; ++k) {
    const u8* p = &png->pixels[k * 4];
    // Alpha below 128 is written black, the colour TgaPixels reads back as transparent.
    pixels.push_back(p[3] < 128 ? content::Rgb{} : content::Rgb{p[0], p[1], p[2]});
  }
  Bytes out = content::EncodeTga(png->width, png->height, pixels);
  if (like) {
    std::ifstream in(*like, std::ios::binary);
    if (!in) return Fail(kBadArguments, "pack tga: cannot read " + *like);
    // Parsing without exceptions turns malformed JSON into a discarded value.
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded() || !dump.is_object()) return Fail(kFailed, "pack tga: " + *like + " is not a dump");
    const auto header = HexField(dump, "header", error);
    // The trailing field is read only if the header was, so error names the first bad field.
    const auto trailing = header ? HexField(dump, "trailing", error) : std::nullopt;
    if (!trailing) return Fail(kFailed, "pack tga: " + *like + ": " + error);
    // An 18-byte header replaces the encoded one, but bytes 12 and 14 are set to the PNG's width
    // and height so the header still matches the pixels; an empty header keeps the standard one,
    // and any other length is refused.
    if (header->size() == kTgaHeaderBytes) {
      // The size stays the picture's own.
      Bytes h = *header;
      StoreU16(&h[12], static_cast<u16>(png->width));
      StoreU16(&h[14], static_cast<u16>(png->height));
      std::copy(h.begin(), h.end(), out.begin());
    } else if (!header->empty()) {
      return Fail(kFailed, "pack tga: the \"header\" of " + *like + " is not 18 bytes");
    }
    // Trailing bytes go after the pixels, as in the dumped file.
    out.insert(out.end(), trailing->begin(), trailing->end());
  }
  if (!WriteWholeFile(files[1], out)) return Fail(kFailed, "pack tga: cannot write " + files[1]);
  return kOk;
}

const char* const kUnpackImageSetUsage =
    "Usage: velqara-tool unpack-imageset [--table TABLE] [--compact] [--compact-entries N]\n"
    "                                    [--shadow N] DATA OUTDIR\n"
    "\n"
    "Takes an image set apart into OUTDIR: imageset.json, describing every\n"
    "entry, and NNNN.png for every palette sprite and plain picture (NNNN the\n"
    "entry's index). With --table the set is a table + data pair, else DATA is\n"
    "a single-file set. The battle's sets are known by the name of either file\n"
    "and their other file is found beside it: Number1.tab/.dat, Number2,\n"
    "MOUSE.TAB/.DAT (compact sprites), Many.tab/.dat (entries 0..9 compact),\n"
    "HITBNNN with its table HITBNNNT. --compact: the sprites have no hot-spot\n"
    "offsets (the loading-bar frame); --compact-entries N: those of entries\n"
    "0..N-1 have none. --shadow N (the game's 4 for characters and effects):\n"
    "the top N indices are shadows, shown black with alpha 32 (253), 64 (254),\n"
    "128 (255) and 0 (252). Transparent pixels have alpha 0.\n"
    "\n"
    "imageset.json: packaging, compact, compactEntries (a set of both kinds),\n"
    "shadow, dataBytes, entries (index, entry value, type: sprite, plain,\n"
    "record or damaged; sprites: compact (in a set of both kinds), png, xOffset,\n"
    "yOffset, marker, width, height, palette (hex, 256 stored 555 pixels);\n"
    "plain pictures: png, width, height; records: bytes (hex)), original (hex:\n"
    "each picture's stored bytes) and gaps (hex: data bytes no picture holds).\n"
    "`pack imageset` turns the folder back into the set's files.\n";

const char* const kPackImageSetUsage =
    "Usage: velqara-tool pack imageset DIR/imageset.json OUT [TABLE_OUT]\n"
    "\n"
    "Writes the image set that an `unpack-imageset` folder describes: OUT is the\n"
    "single file, or with TABLE_OUT the pair's data and table. A folder left as\n"
    "it was gives the original bytes. An edited PNG (or edited offsets, marker\n"
    "or palette) makes that picture anew: a sprite keeps its palette when every\n"
    "colour of the PNG is in its usable indices, else its usable indices (1..255\n"
    "less the shadow indices) get the PNG's colours, cut down by median cut\n"
    "when there are more; alpha below 16 is transparent (index 0), and in a\n"
    "shadow set black pixels of partial alpha take the nearest shadow index. The\n"
    "run marker stays the set's unless the new picture uses that index, and\n"
    "every picture is then laid out anew, one after another.\n";

int UnpackImageSetCommand(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kUnpackImageSetUsage, stdout);
    return kOk;
  }
  std::optional<std::string> tableFile;
  bool compactAll = false;
  std::optional<u32> compactEntries;
  u32 shadow = 0;
  Args files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option needing a value that comes last has none and falls through to the unknown-option
    // error.
    if (args[i] == "--table" && i + 1 < args.size()) tableFile = args[++i];
    else if (args[i] == "--compact") compactAll = true;
    else if (args[i] == "--compact-entries" && i + 1 < args.size()) {
      const std::string& n = args[++i];
      // At most 9 digits keeps std::stoul's result within u32.
      if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
        return Fail(kBadArguments, "unpack-imageset: --compact-entries takes a count");
      compactEntries = static_cast<u32>(std::stoul(n));
    }
    else if (args[i] == "--shadow" && i + 1 < args.size()) {
      const std::string& n = args[++i];
      // At most three digits and a value no greater than 255.
      if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos || std::stoul(n) > 255)
        return Fail(kBadArguments, "unpack-imageset: --shadow takes a count from 0 to 255");
      shadow = static_cast<u32>(std::stoul(n));
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "unpack-imageset: unknown option " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return Fail(kBadArguments, "unpack-imageset takes DATA and OUTDIR");
  // The battle's sets: the other file from beside the one named.
  if (const auto battle = BattleSetOfFile(files[0])) {
    if (!compactAll && !compactEntries) compactEntries = battle->compactEntries;
    if (!tableFile) {
      if (battle->data.empty() || battle->table.empty())
        return Fail(kBadArguments, "unpack-imageset: " + files[0] + " is one of the battle's sets, but its " +
                                       (battle->data.empty() ? "data" : "table") + " file is not beside it");
      files[0] = battle->data;
      tableFile = battle->table;
    }
  }
  // --compact makes every entry compact through the largest u32; otherwise entries below
  // compactEntries are compact, none by default.
  const u32 compactBelow = compactAll ? 0xFFFFFFFFu : compactEntries.value_or(0);
  ImageSet set;
  if (!content::ReadFileBytes(files[0], set.data)) return Fail(kBadArguments, "unpack-imageset: cannot read " + files[0]);
  if (tableFile) {
    if (!content::ReadFileBytes(*tableFile, set.table)) return Fail(kBadArguments, "unpack-imageset: cannot read " + *tableFile);
    if (set.table.size() % 4 != 0)
      return Fail(kFailed, "unpack-imageset: an image set's table holds 4-byte entries; " + *tableFile + " has " +
                               std::to_string(set.table.size()) + " bytes");
  } else {
    set.single = true;
    // A single file starts with a u16 entry count and that many 4-byte table entries, so a count
    // of 3 needs at least 14 bytes.
    if (set.data.size() < 2 || set.data.size() < 2 + 4 * static_cast<std::size_t>(LoadU16(set.data.data())))
      return Fail(kFailed, "unpack-imageset: " + files[0] + " is too short for a single-file set's count and table");
  }
  // ready is set only after the data and any table have passed these checks.
  set.ready = true;
  const fs::path dir = files[1];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return Fail(kFailed, "unpack-imageset: cannot make " + dir.string());

  nlohmann::ordered_json j;
  j["packaging"] = set.single ? "single" : "pair";
  // A set is mixed only when some but not all entries are compact: 10 of 20 gives
  // "compactEntries": 10, while --compact or a count at least the set's size gives "compact":
  // true.
  const bool mixed = compactBelow > 0 && compactBelow < set.Count();
  j["compact"] = !mixed && compactBelow > 0;
  if (mixed) j["compactEntries"] = compactBelow;
  j["shadow"] = shadow;
  j["dataBytes"] = set.data.size();
  // Which data bytes the pictures (and a single file's count and table) hold.
  std::vector<bool> held(set.data.size(), false);
  // A single file's count and table count as held so they never appear among the gaps.
  if (set.single) std::fill_n(held.begin(), 2 + 4 * static_cast<std::size_t>(set.Count()), true);
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (u32 k = 0; k < set.Count(); ++k) {
    const u32 entry = set.Entry(k).value_or(0);
    bool plain = false;
    const ByteSpan picture = set.Picture(k, &plain);
    // The plain-picture bit is masked off to get the entry's byte offset in the data.
    const std::size_t offset = entry & ~kPlainPictureBit;
    nlohmann::ordered_json e;
    e["index"] = k;
    e["entry"] = entry;
    const bool compact = k < compactBelow;
    std::size_t length = 0;
    if (plain) {
      const auto h = ReadPlainPictureHeader(picture);
      // A plain picture is a 4-byte header then two bytes a pixel; a header whose pixels overrun
      // the picture or exceed kMaxPixels leaves the entry without a type, so it is kept as
      // damaged.
      const std::size_t need = h ? 4 + static_cast<std::size_t>(h->width) * h->height * 2 : 0;
      if (h && picture.size() >= need && static_cast<u64>(h->width) * h->height <= kMaxPixels) {
        e["type"] = "plain";
        e["png"] = PictureName(k);
        e["width"] = h->width;
        e["height"] = h->height;
        Rgba rgba{h->width, h->height, {}};
        for (std::size_t p = 0; p < static_cast<std::size_t>(h->width) * h->height; ++p) {
          const Colour c = Widen555(LoadU16(&picture[4 + p * 2]));
          // Plain pixels are written fully opaque.
          rgba.pixels.insert(rgba.pixels.end(), {c.r, c.g, c.b, 255});
        }
        if (!WritePngRgba((dir / PictureName(k)).string(), rgba.width, rgba.height, rgba.pixels))
          return Fail(kFailed, "unpack-imageset: cannot write " + (dir / PictureName(k)).string());
        length = need;
      }
    } else if (IsPaletteRecord(picture)) {
      length = std::min(picture.size(), kRecordBytes);
      e["type"] = "record";
    } else if (const auto s = ReadSprite(picture, compact)) {
      e["type"] = "sprite";
      if (mixed) e["compact"] = compact;
      e["png"] = PictureName(k);
      if (!compact) {
        e["xOffset"] = s->header.xOffset;
        e["yOffset"] = s->header.yOffset;
      }
      e["marker"] = s->header.marker;
      e["width"] = s->header.width;
      e["height"] = s->header.height;
      // The first 512 bytes of a sprite picture are its palette, kept as hex for PackEntry.
      e["palette"] = HexOf(picture.first(kPaletteBytes));
      // The whole picture serves as the palette span, since the palette sits at its start.
      const Rgba rgba = SpriteRgba(s->indices, s->header.width, s->header.height, picture, shadow);
      if (!WritePngRgba((dir / PictureName(k)).string(), rgba.width, rgba.height, rgba.pixels))
        return Fail(kFailed, "unpack-imageset: cannot write " + (dir / PictureName(k)).string());
      length = s->bytes;
    }
    if (!e.contains("type")) {
      // What the set's readers cannot take: kept as it is stored.
      e["type"] = "damaged";
      length = picture.size();
    }
    // original holds exactly the bytes the entry was read from, which PackEntry compares against
    // and returns unchanged when nothing was edited.
    e["original"] = HexOf(picture.first(length));
    // Marks the bytes from the entry's offset as held, so only bytes outside every picture end up
    // in gaps.
    for (std::size_t b = 0; b < length; ++b) held[offset + b] = true;
    entries.push_back(std::move(e));
  }
  j["entries"] = std::move(entries);
  nlohmann::ordered_json gaps = UnheldGaps(held, set.data);
  j["gaps"] = std::move(gaps);
  // imageset.json is written last, after every PNG; a write failure shows in the stream's state
  // after close.
  std::ofstream out(dir / "imageset.json", std::ios::binary | std::ios::trunc);
  out << j.dump(2) << "\n";
  out.close();
  if (!out) return Fail(kFailed, "unpack-imageset: cannot write " + (dir / "imageset.json").string());
  return kOk;
}

namespace {

// One entry's picture bytes from the folder: the original when nothing of it
// changed, else made anew. `changed` tells which.
std::optional<Bytes> PackEntry(const nlohmann::json& e, const fs::path& dir, bool compact, u32 shadow, bool& changed,
                               std::string& error) {
  changed = false;
  const auto original = HexField(e, "original", error);
  if (!original) return std::nullopt;
  const std::string type = e.value("type", std::string());
  // Records and damaged entries have no PNG: a record's "bytes", when present, replace its
  // original and count as a change if they differ; a damaged entry always returns its original.
  if (type == "record" || type == "damaged") {
    if (type == "record" && e.contains("bytes")) {
      const auto bytes = HexField(e, "bytes", error);
      if (!bytes) return std::nullopt;
      changed = *bytes != *original;
      return bytes;
    }
    return original;
  }
  if (type != "sprite" && type != "plain") {
    error = "entry type \"" + type + "\" is none of sprite, plain, record, damaged";
    return std::nullopt;
  }
  if (!e.contains("png") || !e["png"].is_string()) {
    error = "a " + type + " entry names its picture in \"png\"";
    return std::nullopt;
  }
  // The PNG path is taken relative to the folder of imageset.json.
  const auto png = ReadPngRgba((dir / e["png"].get<std::string>()).string(), error);
  if (!png) return std::nullopt;
  if (png->width > 0xFFFF || png->height > 0xFFFF) {
    error = "a picture's width and height fit in 16 bits";
    return std::nullopt;
  }
  if (type == "plain") {
    // Rebuilds the RGBA that unpacking wrote from the original bytes; if the PNG matches it in
    // size and every pixel, the original bytes are returned untouched, keeping the round trip
    // exact.
    Rgba was{0, 0, {}};
    if (original->size() >= 4) {
      was.width = LoadU16(original->data());
      was.height = LoadU16(original->data() + 2);
      for (std::size_t p = 0; p < static_cast<std::size_t>(was.width) * was.height && 4 + p * 2 + 1 < original->size(); ++p) {
        const Colour c = Widen555(LoadU16(&(*original)[4 + p * 2]));
        was.pixels.insert(was.pixels.end(), {c.r, c.g, c.b, 255});
      }
    }
    if (was.width == png->width && was.height == png->height && was.pixels == png->pixels) return original;
    changed = true;
    std::vector<u16> pixels;
    // Alpha below 128 stores 0, the same value as a black pixel; other pixels are reduced to 555.
    for (std::size_t k = 0; k < png->pixels.size() / 4; ++k) pixels.push_back(png->pixels[k * 4 + 3] < 128 ? 0 : Pack555(&png->pixels[k * 4]));
    return content::EncodePlainPicture(png->width, png->height, pixels);
  }
  // A sprite.
  const auto palette = HexField(e, "palette", error);
  if (!palette) return std::nullopt;
  if (palette->size() != kPaletteBytes) {
    error = "a sprite's \"palette\" holds 512 bytes (256 stored pixels)";
    return std::nullopt;
  }
  // Each field is read only if the one before it succeeded, so error names the first bad one; the
  // marker is bounded by 255 and each offset by 0xFFFF.
  const auto marker = NumberField(e, "marker", 255, 0, error);
  const auto xOffset = marker ? NumberField(e, "xOffset", 0xFFFF, 0, error) : std::nullopt;
  const auto yOffset = xOffset ? NumberField(e, "yOffset", 0xFFFF, 0, error) : std::nullopt;
  if (!yOffset) return std::nullopt;
  // The sprite counts as unchanged only if the original decodes using all its bytes and its
  // palette, marker, offsets (for non-compact sprites), size and rendered pixels all match; then
  // its bytes are kept exactly.
  const auto was = ReadSprite(*original, compact);
  if (was && was->bytes == original->size() && std::equal(palette->begin(), palette->end(), original->begin()) &&
      was->header.marker == *marker && (compact || (was->header.xOffset == *xOffset && was->header.yOffset == *yOffset)) &&
      was->header.width == png->width && was->header.height == png->height &&
      SpriteRgba(was->indices, was->header.width, was->header.height, *original, shadow).pixels == png->pixels)
    return original;
  changed = true;
  // Starts from the dumped palette, so an edited palette takes effect even when the pixels are
  // requantised.
  std::array<u16, 256> colours{};
  for (std::size_t i = 0; i < 256; ++i) colours[i] = LoadU16(&(*palette)[i * 2]);
  std::vector<u8> indices;
  // When the size and palette are unchanged and the old indices still render to the PNG, the
  // indices are kept and Quantise is not run.
  if (was && was->header.width == png->width && was->header.height == png->height &&
      std::equal(palette->begin(), palette->end(), original->begin()) &&
      SpriteRgba(was->indices, png->width, png->height, *palette, shadow).pixels == png->pixels)
    indices = was->indices;  // only the header fields changed
  else
    indices = Quantise(*png, colours, shadow);
  u8 m = static_cast<u8>(*marker);
  // A literal index equal to the marker would read back as the start of a run, so when the new
  // picture uses the marker index content::ChooseRunMarker picks another.
  if (std::find(indices.begin(), indices.end(), m) != indices.end()) m = content::ChooseRunMarker(indices);
  return EncodeSprite(colours, compact ? std::nullopt : std::optional(std::pair<u16, u16>(static_cast<u16>(*xOffset), static_cast<u16>(*yOffset))),
                      m, png->width, png->height, indices);
}

}  // namespace

int PackImageSetCommand(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kPackImageSetUsage, stdout);
    return kOk;
  }
  // Drops the word at args[0]; a single set takes IMAGESET.json and OUT, a pair also TABLE_OUT.
  const Args files(args.begin() + 1, args.end());
  if (files.size() != 2 && files.size() != 3) return Fail(kBadArguments, "pack imageset takes IMAGESET.json OUT [TABLE_OUT]");
  std::ifstream in(files[0], std::ios::binary);
  if (!in) return Fail(kBadArguments, "pack imageset: cannot read " + files[0]);
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("entries") || !j["entries"].is_array())
    return Fail(kFailed, "pack imageset: " + files[0] + " is not an unpack-imageset description");
  // Anything but "packaging": "single" is treated as a pair.
  const bool single = j.value("packaging", std::string()) == "single";
  if (single != (files.size() == 2))
    return Fail(kBadArguments, single ? "pack imageset: a single-file set is written to one OUT"
                                      : "pack imageset: a pair is written to OUT (data) and TABLE_OUT");
  const bool compact = j.value("compact", false);
  std::string error;
  const auto shadow = NumberField(j, "shadow", 255, 0, error);
  // dataBytes is read only if shadow was valid, so error names the first bad field.
  const auto dataBytes = shadow ? NumberField(j, "dataBytes", 1ull << 32, 0, error) : std::nullopt;
  if (!dataBytes) return Fail(kFailed, "pack imageset: " + files[0] + ": " + error);
  const fs::path dir = fs::path(files[0]).parent_path();
  std::vector<Bytes> pictures;
  std::vector<u32> entries;
  bool anyChanged = false;
  for (const nlohmann::json& e : j["entries"]) {
    bool changed = false;
    std::optional<Bytes> bytes;
    // nlohmann accessors throw on values of the wrong type, so such errors become this entry's
    // failure message.
    try {
      // A boolean "compact" on the entry, as in a mixed set, overrides the set-wide flag.
      const bool entryCompact = e.is_object() && e.contains("compact") && e["compact"].is_boolean() ? e["compact"].get<bool>() : compact;
      bytes = PackEntry(e, dir, entryCompact, static_cast<u32>(*shadow), changed, error);
    } catch (const std::exception& ex) {
      error = ex.what();
    }
    if (!bytes) return Fail(kFailed, "pack imageset: entry " + std::to_string(pictures.size()) + ": " + error);
    const auto entry = NumberField(e, "entry", 0xFFFFFFFFu, 0, error);
    if (!entry) return Fail(kFailed, "pack imageset: entry " + std::to_string(pictures.size()) + ": " + error);
    anyChanged |= changed;
    pictures.push_back(std::move(*bytes));
    entries.push_back(static_cast<u32>(*entry));
  }
  Bytes data, table;
  const std::size_t head = single ? 2 + 4 * pictures.size() : 0;
  // The stored layout is reused only when no entry changed and a single file's count fits its u16.
  bool laidOut = !anyChanged && (!single || pictures.size() <= 0xFFFF);
  if (laidOut) {
    // Everything as it was: the pictures at their stored offsets, the gaps.
    data.assign(static_cast<std::size_t>(*dataBytes), 0);
    for (std::size_t k = 0; k < pictures.size() && laidOut; ++k) {
      const std::size_t at = entries[k] & ~kPlainPictureBit;
      if (pictures[k].empty()) continue;  // an entry pointing outside the data
      // A picture that does not fit at its offset gives up the stored layout.
      if (at > data.size() || data.size() - at < pictures[k].size()) laidOut = false;
      else std::copy(pictures[k].begin(), pictures[k].end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (j.contains("gaps") && j["gaps"].is_array())
      for (const nlohmann::json& g : j["gaps"]) {
        // The offset is bounded by the data's size, so data.size() - *at cannot wrap; a gap that
        // does not fit gives up the stored layout.
        const auto at = NumberField(g, "offset", data.size(), 0, error);
        const auto bytes = at ? HexField(g, "bytes", error) : std::nullopt;
        if (!bytes || data.size() - *at < bytes->size()) {
          laidOut = false;
          break;
        }
        std::copy(bytes->begin(), bytes->end(), data.begin() + static_cast<std::ptrdiff_t>(*at));
      }
    // Data too short for a single file's count and table also falls back to a new layout.
    if (laidOut && single && data.size() >= head) {
      StoreU16(data.data(), static_cast<u16>(pictures.size()));
      for (std::size_t k = 0; k < entries.size(); ++k) StoreU32(&data[2 + 4 * k], entries[k]);
    } else if (single) {
      laidOut = false;
    }
    if (laidOut && !single) {
      ByteWriter t;
      for (u32 e : entries) t.u32v(e);
      table = t.take();
    }
  }
  // Falls back to laying every picture out anew; each keeps the plain-picture bit of its entry
  // value, and the stored offsets are not passed on.
  if (!laidOut) {
    std::vector<content::SetPicture> set;
    for (std::size_t k = 0; k < pictures.size(); ++k) set.push_back({pictures[k], (entries[k] & kPlainPictureBit) != 0});
    try {
      if (single) {
        data = content::BuildImageSetSingle(set);
      } else {
        content::ImageSetFiles f = content::BuildImageSetPair(set);
        data = std::move(f.data);
        table = std::move(f.table);
      }
    } catch (const std::exception& ex) {
      return Fail(kFailed, std::string("pack imageset: ") + ex.what());
    }
  }
  if (!WriteWholeFile(files[1], data)) return Fail(kFailed, "pack imageset: cannot write " + files[1]);
  if (!single && !WriteWholeFile(files[2], table)) return Fail(kFailed, "pack imageset: cannot write " + files[2]);
  return kOk;
}

// Each run of consecutive unheld bytes becomes one {offset, bytes} object, in order: held T, T, F,
// F, T, F gives a gap of two bytes at offset 2 and one byte at offset 5. Only positions inside
// both held and data are looked at.
nlohmann::ordered_json UnheldGaps(const std::vector<bool>& held, ByteSpan data) {
  nlohmann::ordered_json gaps = nlohmann::ordered_json::array();
  for (std::size_t b = 0; b < held.size() && b < data.size();) {
    if (held[b]) {
      ++b;
      continue;
    }
    std::size_t end = b;
    while (end < held.size() && end < data.size() && !held[end]) ++end;
    gaps.push_back({{"offset", b}, {"bytes", HexOf(data.subspan(b, end - b))}});
    b = end;
  }
  return gaps;
}

}  // namespace velqara::tool

