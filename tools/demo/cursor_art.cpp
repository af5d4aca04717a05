// The world cursor: nine shapes drawn as layers of filled polygons and
// ellipses, each layer outlined in black before it is laid over the ones
// below, so every part reads on any ground and against its neighbours.
//
// Every picture is 32 x 32 with the arrow's tip at its top-left pixel: the
// engine draws the cursor with its reference point at the mouse.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "demo/demo.h"

namespace velqara::demo {
namespace {

using content::IndexedImage;
using content::Rgb;

constexpr int kSize = 32;

// The cursor's own palette (a sprite carries its palette): entry 0 is
// transparent, all entries stay far below the top four.
enum Colour : u8 {
  kClear = 0,
  kInk,        // outline
  kWhite,
  kPale,
  kGrey,
  kGold,
  kGoldLight,
  kGoldDark,
  kSkin,
  kSkinDark,
  kWood,
  kWoodDark,
  kGlow,
  kGreen,
  kGreenLight,
  kBlue,
  kSteel,
  kSteelDark,
  kRed,
  kRedLight,
  kSpark,
  kColourCount
};

content::Palette555 CursorPalette() {
  const Rgb colours[kColourCount] = {
      {0, 0, 0},       {12, 10, 14},    {252, 250, 242}, {214, 208, 196}, {146, 140, 134}, {226, 172, 52},
      {255, 230, 128}, {150, 98, 26},   {236, 194, 152}, {190, 138, 102}, {150, 96, 52},   {86, 52, 30},
      {255, 214, 110}, {70, 170, 70},   {150, 226, 120}, {76, 126, 214},  {212, 220, 230}, {128, 138, 156},
      {206, 54, 50},   {246, 126, 110}, {255, 255, 255},
  };
  return content::PaletteFromRgb(colours);
}

struct Point {
  float x, y;
};

// One layer: drawn, then given a black outline (8 neighbours) before it is
// laid over the canvas.
class Layer {
 public:
  Layer() : image_(kSize, kSize) {}

  void Polygon(const std::vector<Point>& pts, u8 colour) {
    Fill(colour, [&](float px, float py) {
      bool inside = false;
      for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Point a = pts[i], b = pts[j];
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
      }
      return inside;
    });
  }
  void Ellipse(float cx, float cy, float rx, float ry, u8 colour) {
    Fill(colour, [&](float px, float py) {
      const float dx = (px - cx) / rx, dy = (py - cy) / ry;
      return dx * dx + dy * dy <= 1.0f;
    });
  }
  void Rect(int x0, int y0, int x1, int y1, u8 colour) {  // inclusive
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, colour);
  }
  // A line `width` pixels thick from (x0, y0) to (x1, y1).
  void Line(float x0, float y0, float x1, float y1, float width, u8 colour) {
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    Fill(colour, [&](float px, float py) {
      const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
      const float ex = x0 + t * dx - px, ey = y0 + t * dy - py;
      return ex * ex + ey * ey <= width * width / 4.0f;
    });
  }
  void Set(int x, int y, u8 colour) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) image_.at(x, y) = colour;
  }
  u8 At(int x, int y) const { return x >= 0 && y >= 0 && x < kSize && y < kSize ? image_.at(x, y) : 0; }
  // Drawn pixels whose right or lower neighbour is empty take `shade`: a
  // light from the upper left.
  void Shade(u8 from, u8 shade) {
    const IndexedImage before = image_;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (before.at(x, y) != from) continue;
        const auto empty = [&](int ax, int ay) {
          return ax >= kSize || ay >= kSize || before.at(ax, ay) == 0;
        };
        if (empty(x + 1, y) || empty(x, y + 1) || empty(x + 1, y + 1)) image_.at(x, y) = shade;
      }
  }

  // Outlines this layer and lays it over `canvas`.
  void OverOutlined(IndexedImage& canvas) const {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (image_.at(x, y) != 0) {
          canvas.at(x, y) = image_.at(x, y);
          continue;
        }
        bool edge = false;
        for (int dy = -1; dy <= 1 && !edge; ++dy)
          for (int dx = -1; dx <= 1 && !edge; ++dx) edge = At(x + dx, y + dy) != 0;
        if (edge) canvas.at(x, y) = kInk;
      }
  }

 private:
  void Fill(u8 colour, const std::function<bool(float, float)>& inside) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) image_.at(x, y) = colour;
  }
  IndexedImage image_;
};

// The arrow, tip at (1, 1) so that its outline's corner is pixel (0, 0).
// `scale` 1 is the full pointer; the shapes with a sign use a smaller one.
Layer Arrow(float scale, int shine) {
  Layer l;
  const auto p = [scale](float x, float y) { return Point{1.0f + x * scale, 1.0f + y * scale}; };
  l.Polygon({p(0, 0), p(0, 19.5f), p(4.6f, 15.2f), p(7.8f, 22.0f), p(10.6f, 20.8f), p(7.6f, 14.2f), p(13.8f, 14.2f)},
            kWhite);
  l.Set(1, 1, kWhite);  // the tip itself, so the outline's corner is (0, 0)
  l.Shade(kWhite, kPale);
  // A glint running down the arrow's left edge.
  if (shine >= 0) {
    const int y = 3 + shine;
    if (l.At(2, y) == kWhite || l.At(2, y) == kPale) l.Set(2, y, kSpark);
    if (l.At(3, y + 1) == kWhite || l.At(3, y + 1) == kPale) l.Set(3, y + 1, kGoldLight);
  }
  return l;
}

IndexedImage Canvas() { return IndexedImage(kSize, kSize); }

// A four-pointed sparkle centred on (x, y).
void Sparkle(IndexedImage& img, int x, int y, bool big) {
  const auto put = [&](int px, int py, u8 c) {
    if (px >= 0 && py >= 0 && px < kSize && py < kSize) img.at(px, py) = c;
  };
  put(x, y, kSpark);
  put(x - 1, y, kGoldLight);
  put(x + 1, y, kGoldLight);
  put(x, y - 1, kGoldLight);
  put(x, y + 1, kGoldLight);
  if (big) {
    put(x - 2, y, kSpark);
    put(x + 2, y, kSpark);
    put(x, y - 2, kSpark);
    put(x, y + 2, kSpark);
  }
}

// ------------------------------------------------------------------ shapes

IndexedImage Pointer(int frame) {
  IndexedImage img = Canvas();
  Arrow(1.0f, frame == 1 ? 6 : -1).OverOutlined(img);
  return img;
}

IndexedImage SmallArrowWith(const std::function<void(IndexedImage&)>& sign) {
  IndexedImage img = Canvas();
  Arrow(0.68f, -1).OverOutlined(img);
  sign(img);
  return img;
}

IndexedImage MapExit(int frame) {
  return SmallArrowWith([frame](IndexedImage& img) {
    Layer door;
    door.Rect(15, 11, 27, 30, kWood);        // frame
    door.Rect(17, 13, 25, 30, kGlow);        // the lit doorway
    door.Rect(15, 11, 27, 11, kWoodDark);    // lintel
    door.Rect(17, 13, 18, 30, frame == 1 ? kGoldLight : kGlow);
    door.Polygon({{25, 13}, {30, 11}, {30, 31}, {25, 31}}, kWoodDark);  // the open leaf
    door.Rect(28, 20, 28, 21, kGold);                                   // its handle
    door.OverOutlined(img);
    // A green arrow walking out through the door.
    Layer go;
    const float x = 14.0f + 1.5f * static_cast<float>(frame);
    go.Polygon({{x, 20}, {x + 5, 20}, {x + 5, 17}, {x + 10, 22.5f}, {x + 5, 28}, {x + 5, 25}, {x, 25}}, kGreen);
    go.Shade(kGreen, kGreen);
    for (int yy = 20; yy < 22; ++yy)
      for (int xx = 0; xx < kSize; ++xx)
        if (go.At(xx, yy) == kGreen) go.Set(xx, yy, kGreenLight);
    go.OverOutlined(img);
  });
}

void Bubble(IndexedImage& img, int bob, bool round) {
  Layer b;
  const float cy = 18.0f + static_cast<float>(bob);
  if (round) {
    b.Ellipse(22.5f, cy, 8.5f, 6.5f, kWhite);
  } else {
    b.Polygon({{14, cy - 6}, {31, cy - 6}, {31, cy + 5}, {14, cy + 5}}, kWhite);
  }
  b.Polygon({{16, cy + 3}, {21, cy + 4}, {14, cy + 11}}, kWhite);  // the tail
  b.Shade(kWhite, kPale);
  b.OverOutlined(img);
}

IndexedImage Friendly(int frame) {
  return SmallArrowWith([frame](IndexedImage& img) {
    Bubble(img, 0, true);
    // "..." typed out one dot a frame.
    for (int d = 0; d <= frame && d < 3; ++d) {
      const int x = 18 + 4 * d;
      img.at(x, 18) = img.at(x + 1, 18) = img.at(x, 19) = img.at(x + 1, 19) = kBlue;
    }
  });
}

IndexedImage TalkPoint(int frame) {
  return SmallArrowWith([frame](IndexedImage& img) {
    const int bob = frame == 1 ? -1 : 0;
    Bubble(img, bob, false);
    // An exclamation mark.
    const int top = 13 + bob;
    for (int y = top; y < top + 6; ++y) img.at(22, y) = img.at(23, y) = kRed;
    img.at(22, top + 7) = img.at(23, top + 7) = kRed;
    if (frame == 1) img.at(22, top) = kRedLight;
  });
}

IndexedImage Money(int frame) {
  return SmallArrowWith([frame](IndexedImage& img) {
    // Two coins: one lying behind, one standing in front.
    Layer back;
    back.Ellipse(25.5f, 26.0f, 5.5f, 3.5f, kGold);
    back.Shade(kGold, kGoldDark);
    back.OverOutlined(img);
    Layer coin;
    coin.Ellipse(20.5f, 20.5f, 7.0f, 7.0f, kGold);
    coin.Shade(kGold, kGoldDark);
    coin.Ellipse(20.5f, 20.5f, 4.0f, 4.0f, kGoldDark);
    coin.Ellipse(20.0f, 20.0f, 3.2f, 3.2f, kGold);
    coin.Rect(19, 17, 20, 23, kGoldLight);  // the stamp
    coin.OverOutlined(img);
    // The glint goes round the rim; the last frame rests.
    static constexpr int kGlint[4][2] = {{16, 16}, {19, 15}, {23, 16}, {-9, -9}};
    if (frame < 3) Sparkle(img, kGlint[frame][0], kGlint[frame][1], frame == 1);
  });
}

IndexedImage Hostile(int frame) {
  return SmallArrowWith([frame](IndexedImage& img) {
    // Two swords crossed, blades up.
    for (int s = 0; s < 2; ++s) {
      Layer sword;
      const float sign = s == 0 ? 1.0f : -1.0f;
      const float hx = 22.5f - sign * 7.0f, hy = 29.0f;  // pommel
      const float tx = 22.5f + sign * 7.5f, ty = 12.0f;  // tip
      sword.Line(hx + sign * 2.5f, hy - 4.5f, tx, ty, 3.0f, kSteel);
      sword.Line(hx, hy, hx + sign * 2.5f, hy - 4.5f, 2.6f, kWood);
      sword.Line(hx + sign * 0.2f - 2.6f, hy - 6.4f, hx + sign * 0.2f + 2.6f + sign * 2.0f, hy - 3.4f + sign * -1.0f, 2.0f,
                 kGold);
      sword.OverOutlined(img);
    }
    // The blades' edges and a glint running up one of them.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x + 1 < kSize; ++x)
        if (img.at(x, y) == kSteel && img.at(x + 1, y) == kInk) img.at(x, y) = kSteelDark;
    static constexpr int kGlint[3][2] = {{19, 22}, {21, 18}, {-9, -9}};
    if (frame < 2) Sparkle(img, 22 + kGlint[frame][0] - 19 + (frame == 1 ? 4 : 0), kGlint[frame][1], false);
  });
}

IndexedImage ItemUse(int frame) {
  return SmallArrowWith([frame](IndexedImage& img) {
    // An open hand, palm up...
    Layer hand;
    hand.Ellipse(22.0f, 26.5f, 8.5f, 4.0f, kSkin);
    hand.Polygon({{13.5f, 27}, {15, 22}, {18, 23}, {17, 28}}, kSkin);  // thumb
    hand.Shade(kSkin, kSkinDark);
    hand.OverOutlined(img);
    // ...with a flask held above it, bobbing.
    const float bob = frame == 1 ? -1.0f : 0.0f;
    Layer flask;
    flask.Ellipse(23.0f, 18.5f + bob, 4.5f, 4.5f, kRed);
    flask.Rect(22, static_cast<int>(11 + bob), 24, static_cast<int>(14 + bob), kPale);  // neck
    flask.Rect(22, static_cast<int>(10 + bob), 24, static_cast<int>(10 + bob), kWood);  // cork
    flask.Shade(kRed, kRed);
    flask.Set(21, static_cast<int>(17 + bob), kRedLight);
    flask.Set(21, static_cast<int>(16 + bob), frame == 1 ? kSpark : kRedLight);
    flask.OverOutlined(img);
  });
}

}  // namespace

std::vector<DataFile> BuildBattleCursor() {
  // The world's pointer, a glint running down its edge over the four frames
  // (the battle shows each for 256 ms).
  const content::Palette555 palette = CursorPalette();
  std::vector<content::SetPicture> pictures;
  for (int frame = 0; frame < 4; ++frame) {
    IndexedImage img = Canvas();
    Arrow(1.0f, frame < 3 ? 1 + 5 * frame : -1).OverOutlined(img);
    if (frame == 3) Sparkle(img, 2, 2, false);
    pictures.push_back({content::EncodeCompactSprite(img, palette), false});
  }
  const content::ImageSetFiles set = content::BuildImageSetPair(pictures);
  return {{"GW/MOUSE/MOUSE.TAB", set.table}, {"GW/MOUSE/MOUSE.DAT", set.data}};
}

WorldCursorFiles BuildWorldCursor() {
  using Draw = IndexedImage (*)(int);
  struct Shape {
    Draw draw;
    u8 frames;
  };
  // In the order of the cursor shapes: pointer, map exit, friendly person,
  // items and money, talk point, hostile person, item use, two spares.
  const Shape shapes[kCursorShapes] = {
      {Pointer, 2}, {MapExit, 3}, {Friendly, 3}, {Money, 4}, {TalkPoint, 2},
      {Hostile, 3}, {ItemUse, 2}, {Pointer, 2},  {Pointer, 2},
  };
  const content::Palette555 palette = CursorPalette();
  std::vector<content::SetPicture> pictures;
  std::vector<u8> counts;
  for (const Shape& s : shapes) {
    counts.push_back(s.frames);
    for (int f = 0; f < s.frames; ++f)
      pictures.push_back({content::EncodePaletteSprite(s.draw(f), palette, 0, 0), false});
  }
  WorldCursorFiles files;
  files.images = content::BuildImageSetSingle(pictures);
  files.animations =
      "; world cursor: frames of each shape, in order\n"
      "; pointer, exit, friendly, items, talk, hostile, use, spare, spare\n" +
      content::EncodeAnimationList(counts);
  return files;
}

}  // namespace velqara::demo
