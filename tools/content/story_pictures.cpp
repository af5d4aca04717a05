/*
 * Turns pictures into the bytes of the story's picture files. StoryPictureFromRgba rounds alpha to
 * 64ths and passes the colours of covered pixels to ReducePalette. It then maps each distinct
 * colour once to its NearestEntry. EncodeStoryPicture writes the resulting StoryPictureArt, and
 * EncodePictureList writes the list lines on their own.
 */
#include "content/story_pictures.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace velqara::content {

std::string EncodePictureList(std::span<const PictureListLine> lines) {
  std::string out;
  for (const PictureListLine& l : lines) {
    // Each line is checked before it is formatted, so one field past 9999 throws and the lines
    // already built are dropped with out.
    if (l.number > 9999 || l.x > 9999 || l.y > 9999)
      throw std::invalid_argument("a picture list field holds four digits");
    char line[32];
    std::snprintf(line, sizeof line, "%04u %04u %04u\r\n", l.number, l.x, l.y);
    out += line;
  }
  return out;
}

Bytes EncodeStoryPicture(const StoryPictureArt& art) {
  const std::size_t count = static_cast<std::size_t>(art.width) * art.height;
  // Both planes must hold exactly width x height entries: a 3 x 2 picture needs 6 indices and 6
  // cover values.
  if (art.width > 0xFFFF || art.height > 0xFFFF || art.indices.size() != count || art.cover.size() != count)
    throw std::invalid_argument("a story picture's indices and cover hold width x height entries");
  ByteWriter w;
  w.u8v('N');
  w.u8v('@');
  // The palette is a fixed array, so this always writes 768 bytes after "N@".
  for (const Rgb& c : art.palette) {
    w.u8v(c.r);
    w.u8v(c.g);
    w.u8v(c.b);
  }
  w.u8v(1);  // run-coded
  w.zeros(25);
  w.u16v(0);  // hot spot: the top-left corner
  w.u16v(0);
  w.u16v(static_cast<u16>(art.width));
  w.u16v(static_cast<u16>(art.height));
  std::size_t i = 0;
  while (i < count) {
    // Cover is clamped to 64. Codes 0..63 are mix levels, each followed by an index, and codes
    // 64..255 are skips.
    const u8 cover = std::min<u8>(art.cover[i], 64);
    if (cover == 0) {
      // A transparent run takes one byte, 63 plus its length, for 1..192 pixels: 5 pixels write
      // 68, 192 write 255, and a run of 200 splits into 255 and 71.
      std::size_t run = 1;
      while (run < 192 && i + run < count && art.cover[i + run] == 0) ++run;
      w.u8v(static_cast<u8>(63 + run));
      i += run;
      continue;
    }
    // An opaque pixel writes 0x3F and a partial one writes cover-1, so cover 32 writes 31; the
    // index follows either way.
    w.u8v(cover == 64 ? 0x3F : static_cast<u8>(cover - 1));
    w.u8v(art.indices[i]);
    ++i;
  }
  return w.take();
}

namespace {

// Packs a colour into 24 bits, (1,2,3) giving 0x010203, so the maps below order colours by red,
// then green, then blue.
u32 Key(Rgb c) { return (u32{c.r} << 16) | (u32{c.g} << 8) | c.b; }

struct Box {
  std::vector<std::pair<Rgb, u64>> colours;  // colour, how many pixels
};

// The channel the box spans most and that span.
std::pair<int, int> Widest(const Box& b) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (const auto& [c, n] : b.colours) {
    const int v[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
    }
  }
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (hi[k] - lo[k] > hi[best] - lo[best]) best = k;
  return {best, hi[best] - lo[best]};
}

int Channel(Rgb c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; }

}  // namespace

std::array<Rgb, 256> ReducePalette(std::span<const Rgb> colours, std::size_t& used) {
  std::map<u32, u64> counts;
  // Counting repeats weights each colour by its pixels, so common colours pull the averages below.
  for (const Rgb& c : colours) ++counts[Key(c)];
  std::array<Rgb, 256> palette{};
  auto colourOf = [](u32 k) { return Rgb{static_cast<u8>(k >> 16), static_cast<u8>(k >> 8), static_cast<u8>(k)}; };
  // With 256 colours or fewer the palette is those colours exactly, in key order, and used is
  // their number (0 for no colours).
  if (counts.size() <= 256) {
    used = 0;
    for (const auto& [k, n] : counts) palette[used++] = colourOf(k);
    return palette;
  }
  std::vector<Box> boxes(1);
  for (const auto& [k, n] : counts) boxes[0].colours.emplace_back(colourOf(k), n);
  while (boxes.size() < 256) {
    // Split the box with the widest span that still holds two colours.
    std::size_t pick = boxes.size();
    int span = -1, channel = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].colours.size() < 2) continue;
      const auto [k, s] = Widest(boxes[b]);
      // Strict > keeps the first box among equal spans; boxes with fewer than two colours are
      // passed over.
      if (s > span) {
        span = s;
        channel = k;
        pick = b;
      }
    }
    if (pick == boxes.size()) break;
    auto& cs = boxes[pick].colours;
    std::sort(cs.begin(), cs.end(), [&](const auto& a, const auto& b) { return Channel(a.first, channel) < Channel(b.first, channel); });
    u64 total = 0;
    for (const auto& e : cs) total += e.second;
    u64 seen = 0;
    // cut stays in 1..size-1, so both halves keep a colour; it stops where the pixels before it
    // reach half. Counts 5,1,1,1 cut at 1, counts 1,1,1,1 cut at 2, and a two-colour box cuts at
    // 1.
    std::size_t cut = 1;
    for (; cut < cs.size() - 1; ++cut) {
      seen += cs[cut - 1].second;
      if (seen * 2 >= total) break;
    }
    Box upper;
    upper.colours.assign(cs.begin() + static_cast<std::ptrdiff_t>(cut), cs.end());
    cs.resize(cut);
    boxes.push_back(std::move(upper));
  }
  // Each box gives one entry, its pixel-weighted mean rounded to nearest: 3 pixels of red 10 and 1
  // of red 13 give (43+2)/4 = 11.
  used = boxes.size();
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    u64 r = 0, g = 0, bl = 0, n = 0;
    for (const auto& [c, k] : boxes[b].colours) {
      r += u64{c.r} * k;
      g += u64{c.g} * k;
      bl += u64{c.b} * k;
      n += k;
    }
    palette[b] = Rgb{static_cast<u8>((r + n / 2) / n), static_cast<u8>((g + n / 2) / n), static_cast<u8>((bl + n / 2) / n)};
  }
  return palette;
}

u8 NearestEntry(const std::array<Rgb, 256>& palette, std::size_t used, Rgb c) {
  u32 best = 0xFFFFFFFF;
  u8 index = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(used, 256); ++i) {
    const int dr = int{palette[i].r} - c.r, dg = int{palette[i].g} - c.g, db = int{palette[i].b} - c.b;
    // Green weighs most; the largest distance, 9 x 255 x 255 = 585225, fits a u32.
    const u32 d = static_cast<u32>(2 * dr * dr + 4 * dg * dg + 3 * db * db);
    // Only a strictly smaller distance wins, so ties go to the lower index; an exact match ends
    // the search, and used 0 returns index 0.
    if (d < best) {
      best = d;
      index = static_cast<u8>(i);
      if (d == 0) break;
    }
  }
  return index;
}

StoryPictureArt StoryPictureFromRgba(u32 width, u32 height, std::span<const u8> rgba) {
  const std::size_t count = static_cast<std::size_t>(width) * height;
  if (rgba.size() != count * 4) throw std::invalid_argument("RGBA pixels hold 4 bytes a pixel");
  StoryPictureArt art;
  art.width = width;
  art.height = height;
  art.cover.resize(count);
  art.indices.resize(count);
  std::vector<Rgb> seen;
  for (std::size_t p = 0; p < count; ++p) {
    // Alpha rounds to 64ths: 255 gives 64, 128 gives 32, 2 gives 1, and 0 or 1 give 0
    // (transparent).
    art.cover[p] = static_cast<u8>((u32{rgba[p * 4 + 3]} * 64 + 127) / 255);
    if (art.cover[p]) seen.push_back(Rgb{rgba[p * 4], rgba[p * 4 + 1], rgba[p * 4 + 2]});
  }
  std::size_t used = 0;
  art.palette = ReducePalette(seen, used);
  std::map<u32, u8> memo;
  for (std::size_t p = 0; p < count; ++p) {
    // Transparent pixels keep index 0, which the encoder never writes for them.
    if (!art.cover[p]) continue;
    const Rgb c{rgba[p * 4], rgba[p * 4 + 1], rgba[p * 4 + 2]};
    // Each distinct colour's entry is found once and reused for every later pixel of that colour.
    const auto [it, fresh] = memo.try_emplace(Key(c), 0);
    if (fresh) it->second = NearestEntry(art.palette, used, c);
    art.indices[p] = it->second;
  }
  return art;
}

}  // namespace velqara::content
