/*
 * Copies, cuts, stretches and blends 16-bit pictures, and draws run-coded story pictures into the
 * current clip target. StretchAxis maps each target row and column to a source one; Stretch walks
 * target rows through ForSpan, asks a row source for each source row and writes each pixel through
 * a put function, so copying, keying and half-mixing differ only in these callbacks. Story
 * pictures draw into the target last copied by SelectClipTarget, and their per-pixel levels go
 * through the scale tables or, when faded, the opacity table.
 */
#include "gfx/picture_ops.h"

#include <vector>

#include "gfx/image_formats.h"
#include "gfx/sprite_detail.h"

namespace velqara {

using namespace spritedetail;

namespace {

struct ClipTarget {
  u16* pixels = nullptr;
  u32 width = 0;
  u32 height = 0;
};
// SelectClipTarget copies an entry into currentTarget by value, so redefining the selected number
// has no effect until it is selected again.
std::array<ClipTarget, 10> clipTargets;
ClipTarget currentTarget;
// opacity[b x 64 + c] = b x c / 64, filled by BuildOpacityTable; Opacity computes the same value
// while the table is unbuilt.
std::array<u8, 64 * 64> opacity{};
bool opacityBuilt = false;

// Source positions of a nearest-neighbour stretch along one axis: step
// q = source / target with a 32-bit fraction f = (source mod target) x
// (2^32 - 1) / target; the first target pixel takes source pixel 0, and
// each next one q further, one more when the fraction overflows.
class StretchAxis {
 public:
  // For source 3 onto target 5: q = 0, f is about 0.6 of 2^32 and the accumulator starts at f, so
  // positions come out 0, 1, 1, 2, 2. A target of 0 gives step 0.
  StretchAxis(u32 source, u32 target)
      : q_(target ? source / target : 0),
        f_(target ? static_cast<u32>(static_cast<u64>(source % target) * 0xFFFFFFFFull / target) : 0),
        acc_(f_) {}
  u32 Position() const { return pos_; }
  void Next() {
    pos_ += q_;
    const u64 sum = static_cast<u64>(acc_) + f_;
    if (sum > 0xFFFFFFFFull) ++pos_;
    acc_ = static_cast<u32>(sum);
  }

 private:
  u32 q_, f_, acc_;
  u32 pos_ = 0;
};

// The pixels of a plain picture, when it holds them all.
std::optional<std::pair<PlainPictureHeader, const u8*>> WholePicture(ByteSpan picture) {
  const auto h = ReadPlainPictureHeader(picture);
  if (!h) return std::nullopt;
  // The pixel count is compared in 64 bits, so width x height cannot wrap; a picture short by even
  // one pixel is refused whole.
  if ((picture.size() - 4) / 2 < static_cast<u64>(h->width) * h->height) return std::nullopt;
  return std::make_pair(*h, picture.data() + 4);
}

// Draws a w x h stretch: `sourceRow(sy)` gives the source row's pixels
// (or none), `put(d, s)` writes one pixel.
template <typename SourceRow, typename Put>
void Stretch(i32 x, i32 y, i32 w, i32 h, u32 sw, u32 sh, u16* dest, i32 pitch, const SourceRow& sourceRow,
             const Put& put) {
  if (w <= 0 || h <= 0 || sw == 0 || sh == 0 || dest == nullptr) return;
  StretchAxis rows(sh, static_cast<u32>(h));
  // Stretching ends at the first target row mapped past the source or whose source row is
  // unavailable.
  for (i32 r = 0; r < h; ++r, rows.Next()) {
    if (rows.Position() >= sh) break;
    const u16* src = sourceRow(rows.Position());
    if (src == nullptr) break;
    ForSpan(dest, pitch, x, y + r, w, [&](u16* p, u32 first, u32 n) {
      // The column axis restarts for each span and is advanced `first` times, so a span clipped on
      // the left still reads the source columns its position calls for.
      StretchAxis cols(sw, static_cast<u32>(w));
      for (u32 i = 0; i < first; ++i) cols.Next();
      for (u32 i = 0; i < n; ++i, cols.Next()) {
        if (cols.Position() >= sw) break;
        put(p[i], src[cols.Position()]);
      }
    });
  }
}

// Decodes a compact sprite row by row through its palette (every index,
// 0 included).
class SpriteRows {
 public:
  explicit SpriteRows(ByteSpan sprite) : sprite_(sprite) {
    const auto h = ReadSpriteHeader(sprite, true);
    if (!h) return;
    header_ = *h;
    // The first 512 bytes are the palette; every index is looked up, 0 included, so nothing here
    // is transparent by itself.
    std::memcpy(palette_, sprite.data(), sizeof palette_);
    at_ = h->streamStart;
    row_.assign(h->width, palette_[0]);
    // A header that does not fit, or a width of 0, leaves the decoder unusable; an unread header
    // keeps Width and Height at 0, so Stretch draws nothing.
    ok_ = h->width > 0;
  }
  u32 Width() const { return header_.width; }
  u32 Height() const { return header_.height; }
  // Row `r` (rows are asked for in rising order), or none past the stream.
  const u16* Row(u32 r) {
    if (!ok_) return nullptr;
    // Rows are decoded forward only: asking for a row at or before the last decoded one returns
    // the last decoded row without reading further.
    while (decoded_ <= static_cast<i64>(r)) {
      if (!DecodeRow()) {
        ok_ = false;
        return nullptr;
      }
    }
    return row_.data();
  }

 private:
  bool DecodeRow() {
    u32 col = 0;
    while (col < header_.width) {
      if (runLeft_ == 0) {
        if (at_ >= sprite_.size()) return false;
        const u8 code = sprite_[at_++];
        // A marker byte starts a run: a length byte and a palette index follow. A run longer than
        // the row carries over into the next rows through runLeft_; a length of 0 adds nothing and
        // the next code is read.
        if (code == header_.marker) {
          if (sprite_.size() - at_ < 2) return false;
          runLeft_ = sprite_[at_];
          runColour_ = palette_[sprite_[at_ + 1]];
          at_ += 2;
          continue;
        }
        // Any other byte is the palette index of one literal pixel.
        row_[col++] = palette_[code];
      } else {
        const u32 n = std::min(runLeft_, header_.width - col);
        std::fill_n(row_.begin() + col, n, runColour_);
        col += n;
        runLeft_ -= n;
      }
    }
    ++decoded_;
    return true;
  }

  ByteSpan sprite_;
  SpriteHeader header_;
  u16 palette_[256] = {};
  std::size_t at_ = 0;
  std::vector<u16> row_;
  i64 decoded_ = 0;
  u32 runLeft_ = 0;
  u16 runColour_ = 0;
  bool ok_ = false;
};

template <typename Put>
void StretchSpriteWith(i32 x, i32 y, ByteSpan sprite, i32 w, i32 h, u16* dest, i32 pitch, const Put& put) {
  SpriteRows rows(sprite);
  Stretch(x, y, w, h, rows.Width(), rows.Height(), dest, pitch, [&](u32 r) { return rows.Row(r); }, put);
}

// Rows of a whole plain picture at (x, y), pixel by pixel through `put`.
template <typename Put>
void EachPicturePixel(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch, const Put& put) {
  const auto pic = WholePicture(picture);
  if (!pic || dest == nullptr) return;
  const PlainPictureHeader h = pic->first;
  const u8* const pixels = pic->second;
  for (u32 r = 0; r < h.height; ++r) {
    ForSpan(dest, pitch, x, y + static_cast<i32>(r), h.width, [&](u16* p, u32 first, u32 n) {
      // `first` skips the columns clipped off the left, so the source offset moves by the same
      // amount.
      const u8* src = pixels + (static_cast<std::size_t>(r) * h.width + first) * 2;
      for (u32 i = 0; i < n; ++i) put(p[i], LoadU16(src + 2 * i));
    });
  }
}

template <typename LevelOf>
void RunPicture(i32 xRef, i32 yRef, ByteSpan picture, const LevelOf& levelOf) {
  const auto h = ReadStoryPictureHeader(picture);
  const ClipTarget t = currentTarget;
  // A coding byte of 0, an empty size, no selected target or no scale table draws nothing.
  if (!h || h->coding == 0 || h->width == 0 || h->height == 0 || t.pixels == nullptr) return;
  if (ScaleTable() == nullptr) return;
  const i64 x = static_cast<i64>(xRef) + HotSpotShift(h->xOffset);
  const i64 y = static_cast<i64>(yRef) + HotSpotShift(h->yOffset);
  const i64 w = h->width, ht = h->height;
  // A picture wholly outside the target after its hot-spot shift is rejected before decoding.
  if (x >= static_cast<i64>(t.width) || y >= static_cast<i64>(t.height) || x + w <= 0 || y + ht <= 0) return;
  u16 palette[256];
  // The palette follows the two "N@" bytes; PrepareStoryPicture has already rewritten it there as
  // 256 pixels.
  std::memcpy(palette, picture.data() + 2, sizeof palette);
  const u64 total = static_cast<u64>(w) * ht;
  std::size_t at = kStoryPictureHeaderBytes;
  auto mix = [&](u64 pos, u16 colour, u32 level) {
    // The code stream runs across rows without breaks: pos counts pixels from the top-left, so
    // with w = 10, pos 23 is row 2, column 3. Pixels left, right or above the target are dropped
    // one by one, and the target width serves as the pitch.
    const i64 row = y + static_cast<i64>(pos / w), col = x + static_cast<i64>(pos % w);
    if (row < 0 || col < 0 || col >= static_cast<i64>(t.width)) return;
    u16& d = t.pixels[static_cast<std::size_t>(row) * t.width + static_cast<std::size_t>(col)];
    // Levels of 64 and above write the colour outright; lower ones add the colour scaled by the
    // level to the destination scaled by 63 - level.
    d = level >= 64 ? colour
                    : static_cast<u16>(ScaledPixels(level)[colour] + ScaledPixels(63 - level)[d]);
  };
  for (u64 pos = 0; pos < total;) {
    // Rows below the target are not drawn.
    if (y + static_cast<i64>(pos / w) >= static_cast<i64>(t.height)) return;
    if (at >= picture.size()) return;
    const u8 code = picture[at++];
    // Codes from 0x40 skip code - 63 pixels untouched: 0x40 skips 1, 0xFF skips 192. Lower codes
    // are followed by a palette index and mix one pixel at the level levelOf gives.
    if (code >= 0x40) {
      pos += code - 63u;
      continue;
    }
    if (at >= picture.size()) return;
    const u16 colour = palette[picture[at++]];
    mix(pos, colour, levelOf(code));
    ++pos;
  }
}

}  // namespace

void CopyRect(std::span<const u16> source, u16* dest, i32 width, i32 height, i32 sourcePitch,
              i32 destPitchBytes) {
  // Width is rounded down to even and height to a multiple of 8: 7 x 13 copies 6 x 8. Rows land at
  // column 0 of destination rows 0 onward; copying ends at the first source row that does not fit.
  const i32 w = width & ~1, h = height & ~7;
  if (w <= 0 || h <= 0 || dest == nullptr || destPitchBytes % 2 != 0) return;
  for (i32 r = 0; r < h; ++r) {
    const std::size_t from = static_cast<std::size_t>(r) * static_cast<std::size_t>(sourcePitch);
    if (sourcePitch < 0 || !InBounds(source.size(), from, static_cast<std::size_t>(w))) return;
    ForSpan(dest, destPitchBytes / 2, 0, r, w, [&](u16* p, u32 first, u32 n) {
      std::memcpy(p, source.data() + from + first, 2 * static_cast<std::size_t>(n));
    });
  }
}

bool CutPicture(i32 x, i32 y, i32 width, i32 height, std::span<u8> out, std::span<const u16> source,
                i32 sourcePitch) {
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || sourcePitch < 0 || width > 0xFFFF || height > 0xFFFF)
    return false;
  const u64 bytes = 4 + static_cast<u64>(width) * height * 2;
  if (out.size() < bytes) return false;
  // `last` is one past the bottom-right source pixel: x = 2, y = 1, 3 x 2 with pitch 10 gives (1 +
  // 1) x 10 + 2 + 3 = 25.
  const u64 last = (static_cast<u64>(y) + height - 1) * static_cast<u64>(sourcePitch) + x + width;
  if (last > source.size()) return false;
  StoreU16(&out[0], static_cast<u16>(width));
  StoreU16(&out[2], static_cast<u16>(height));
  for (i32 r = 0; r < height; ++r)
    std::memcpy(&out[4 + static_cast<std::size_t>(r) * width * 2],
                source.data() + static_cast<std::size_t>(y + r) * sourcePitch + x,
                2 * static_cast<std::size_t>(width));
  return true;
}

bool ScalePlainPicture(ByteSpan source, std::span<u8> out, u32 newWidth, u32 newHeight) {
  const auto pic = WholePicture(source);
  if (!pic || newWidth > 0xFFFF || newHeight > 0xFFFF) return false;
  if (out.size() < 4 + static_cast<u64>(newWidth) * newHeight * 2) return false;
  const PlainPictureHeader h = pic->first;
  const u8* const pixels = pic->second;
  StoreU16(&out[0], static_cast<u16>(newWidth));
  StoreU16(&out[2], static_cast<u16>(newHeight));
  // A source without pixels yields a zero-filled picture of the new size.
  if (h.width == 0 || h.height == 0) {
    std::memset(out.data() + 4, 0, static_cast<std::size_t>(newWidth) * newHeight * 2);
    return true;
  }
  StretchAxis rows(h.height, newHeight);
  for (u32 r = 0; r < newHeight; ++r, rows.Next()) {
    StretchAxis cols(h.width, newWidth);
    // Row and column positions are clamped to the last source row and column.
    const std::size_t sr = std::min<u32>(rows.Position(), h.height - 1u);
    for (u32 c = 0; c < newWidth; ++c, cols.Next()) {
      const std::size_t sc = std::min<u32>(cols.Position(), h.width - 1u);
      std::memcpy(&out[4 + (static_cast<std::size_t>(r) * newWidth + c) * 2], pixels + (sr * h.width + sc) * 2, 2);
    }
  }
  return true;
}

void StretchCopy(i32 x, i32 y, std::span<const u16> source, i32 width, i32 height, u16* dest, i32 pitch,
                 i32 sourceWidth, i32 sourceHeight, i32 sourcePitch) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || sourcePitch < 0) return;
  Stretch(
      x, y, width, height, static_cast<u32>(sourceWidth), static_cast<u32>(sourceHeight), dest, pitch,
      [&](u32 r) -> const u16* {
        const std::size_t from = static_cast<std::size_t>(r) * static_cast<std::size_t>(sourcePitch);
        return InBounds(source.size(), from, static_cast<std::size_t>(sourceWidth)) ? source.data() + from
                                                                                    : nullptr;
      },
      [](u16& d, u16 s) { d = s; });
}

void StretchPictureHalf(i32 x, i32 y, ByteSpan picture, i32 width, i32 height, u16* dest, i32 pitch) {
  const auto pic = WholePicture(picture);
  if (!pic) return;
  const PlainPictureHeader h = pic->first;
  const u8* const pixels = pic->second;
  std::vector<u16> row(h.width);
  const Channels c;
  Stretch(
      x, y, width, height, h.width, h.height, dest, pitch,
      [&](u32 r) {
        // The row is copied into a u16 buffer because the picture's pixels sit as bytes inside the
        // file block.
        std::memcpy(row.data(), pixels + static_cast<std::size_t>(r) * h.width * 2, row.size() * 2);
        return row.data();
      },
      [&](u16& d, u16 s) {
        // Source pixel 0 is transparent; others give the per-channel mean with the destination.
        if (s != 0) d = HalfMix(d, s, c);
      });
}

void StretchSprite(i32 x, i32 y, ByteSpan sprite, i32 width, i32 height, u16* dest, i32 pitch) {
  // Every looked-up colour is written; the keyed variant below leaves the destination wherever
  // that colour is 0.
  StretchSpriteWith(x, y, sprite, width, height, dest, pitch, [](u16& d, u16 s) { d = s; });
}

void StretchSpriteKeyed(i32 x, i32 y, ByteSpan sprite, i32 width, i32 height, u16* dest, i32 pitch) {
  StretchSpriteWith(x, y, sprite, width, height, dest, pitch, [](u16& d, u16 s) {
    if (s != 0) d = s;
  });
}

void DrawPictureDimmed(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch, u32 level) {
  if (ScaleTable() == nullptr) return;
  const ScaledRow scaled = ScaledPixels(std::min<u32>(level, 63));
  // Every pixel, 0 included, is replaced by its scaled value, so the destination beneath is not
  // kept.
  EachPicturePixel(x, y, picture, dest, pitch, [scaled](u16& d, u16 s) { d = scaled[s]; });
}

void DrawPictureAddLevel(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch, u32 level) {
  if (ScaleTable() == nullptr) return;
  const ScaledRow scaled = ScaledPixels(std::min<u32>(level, 63));
  const Channels c;
  EachPicturePixel(x, y, picture, dest, pitch, [&](u16& d, u16 s) {
    // Zero pixels are skipped; others are added to the destination with per-channel saturation.
    if (s != 0) d = AddSaturated(d, scaled[s], c);
  });
}

void DefineClipTarget(u32 number, u16* pixels, u32 width, u32 height) {
  // Numbers from 10 up are ignored.
  if (number < clipTargets.size()) clipTargets[number] = {pixels, width, height};
}

void SelectClipTarget(u32 number) {
  if (number < clipTargets.size()) currentTarget = clipTargets[number];
}

void BuildOpacityTable() {
  for (u32 b = 0; b < 64; ++b)
    for (u32 c = 0; c < 64; ++c) opacity[b * 64 + c] = static_cast<u8>(b * c / 64);
  opacityBuilt = true;
}

// b and c are masked to 6 bits: Opacity(32, 63) is 32 x 63 / 64 = 31.
u8 Opacity(u32 b, u32 c) { return opacityBuilt ? opacity[(b & 63) * 64 + (c & 63)] : static_cast<u8>((b & 63) * (c & 63) / 64); }

void DrawRunPicture(i32 x, i32 y, ByteSpan picture) {
  // 0x3F is opaque; a lower code is its own mixing level.
  RunPicture(x, y, picture, [](u8 code) { return code == 0x3F ? 64u : static_cast<u32>(code); });
}

void DrawRunPictureFaded(i32 x, i32 y, ByteSpan picture, u32 level) {
  const u32 l = level & 63;
  // The fade scales each code's level, so at level 63 code 0x3F gives 62: no pixel is written
  // outright and every one goes through the scale tables.
  RunPicture(x, y, picture, [l](u8 code) { return static_cast<u32>(Opacity(l, code)); });
}

// The new record waits in the last slot. It is copied in before the first record whose word 1 is
// greater, the records from there move down one and the one in the second-to-last slot is dropped.
// The placed copy has bit 31 of word 1 cleared while the last slot keeps the original; with no
// greater key nothing moves.
void InsertDrawRecord(std::array<DrawRecord, kDrawListSize>& list) {
  const DrawRecord added = list[kDrawListSize - 1];
  const u32 key = added.word[1];
  for (u32 i = 0; i + 1 < kDrawListSize; ++i) {
    if (list[i].word[1] > key) {
      for (u32 k = kDrawListSize - 2; k > i; --k) list[k] = list[k - 1];
      list[i] = added;
      list[i].word[1] &= 0x7FFFFFFFu;
      return;
    }
  }
}

}  // namespace velqara
