// The interface's own pictures: the nine coverage tiles of the framed
// highlight behind menu entries, the object and move icons, and the mouse
// cursor of the menus.
//
// Everything is drawn as anti-aliased shapes on a small colour canvas
// (4 x 4 samples a pixel), then cut to what the formats hold: bitmaps keep
// every pixel, run bitmaps only the pixels at least half covered, whose
// soft edges are mixed into a dark ink outline drawn around the shape.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "content/ui_files.h"
#include "demo/demo.h"

namespace velqara::demo {
namespace {

struct Colour {
  float r = 0, g = 0, b = 0;
};
Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Colour kInk{28, 18, 14};
constexpr Colour kGoldLight{255, 236, 160};
constexpr Colour kGold{228, 176, 64};
constexpr Colour kGoldDark{150, 96, 28};
constexpr Colour kCinnabar{200, 42, 36};
constexpr Colour kCinnabarLight{244, 110, 90};
constexpr Colour kJade{96, 196, 140};
constexpr Colour kJadeLight{196, 244, 208};
constexpr Colour kJadeDark{36, 118, 86};
constexpr Colour kPaper{240, 226, 190};
constexpr Colour kPaperShade{196, 172, 128};
constexpr Colour kWood{130, 78, 40};
constexpr Colour kWoodDark{82, 46, 24};
constexpr Colour kLacquer{74, 22, 20};
constexpr Colour kLacquerDark{36, 10, 12};
constexpr Colour kSteel{214, 222, 232};
constexpr Colour kSteelDark{120, 132, 150};
constexpr Colour kGourd{232, 168, 72};
constexpr Colour kGourdDark{164, 96, 36};

using Inside = std::function<bool(float x, float y)>;
using Shade = std::function<Colour(float x, float y)>;

Shade Flat(Colour c) {
  return [c](float, float) { return c; };
}

// A colour canvas; pixel (x, y) covers [x, x + 1) x [y, y + 1).
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), colour_(static_cast<std::size_t>(w) * h), alpha_(colour_.size(), 0.0f) {}

  // Lays the shape over the canvas, `opacity` times its coverage.
  void Fill(const Inside& inside, const Shade& shade, float opacity = 1.0f) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        int hits = 0;
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 4; ++i)
            if (inside(x + (i + 0.5f) / 4.0f, y + (j + 0.5f) / 4.0f)) ++hits;
        if (hits == 0) continue;
        const float a = opacity * static_cast<float>(hits) / 16.0f;
        const std::size_t k = Index(x, y);
        const Colour c = shade(x + 0.5f, y + 0.5f);
        const float outA = a + alpha_[k] * (1 - a);
        // Colours are kept as they would show over black: premultiplied.
        colour_[k] = {c.r * a + colour_[k].r * (1 - a), c.g * a + colour_[k].g * (1 - a), c.b * a + colour_[k].b * (1 - a)};
        alpha_[k] = outA;
      }
  }

  // Every pixel left less than half covered that touches one at least half
  // covered (sideways or up and down) becomes ink.
  void Outline(Colour ink) {
    std::vector<float> before = alpha_;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        if (before[Index(x, y)] >= 0.5f) continue;
        bool touches = false;
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
          const int nx = x + dx[d], ny = y + dy[d];
          if (nx >= 0 && ny >= 0 && nx < w_ && ny < h_ && before[Index(nx, ny)] >= 0.5f) touches = true;
        }
        if (!touches) continue;
        const std::size_t k = Index(x, y);
        colour_[k] = {ink.r, ink.g, ink.b};
        alpha_[k] = 1.0f;
      }
  }

  // Opaque pixels over `background`.
  content::UiPicture Bitmap(Colour background) const {
    content::UiPicture p = Empty();
    for (std::size_t k = 0; k < colour_.size(); ++k) {
      const Colour c{colour_[k].r + background.r * (1 - alpha_[k]), colour_[k].g + background.g * (1 - alpha_[k]),
                     colour_[k].b + background.b * (1 - alpha_[k])};
      p.pixels[k] = Pack(c);
    }
    return p;
  }

  // The pixels at least half covered; their missing part is ink.
  content::UiPicture RunBitmap(Colour edge) const {
    content::UiPicture p = Empty();
    p.opaque.assign(colour_.size(), 0);
    for (std::size_t k = 0; k < colour_.size(); ++k) {
      if (alpha_[k] < 0.5f) continue;
      const Colour c{colour_[k].r + edge.r * (1 - alpha_[k]), colour_[k].g + edge.g * (1 - alpha_[k]),
                     colour_[k].b + edge.b * (1 - alpha_[k])};
      p.pixels[k] = Pack(c);
      p.opaque[k] = 1;
    }
    return p;
  }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
  content::UiPicture Empty() const {
    content::UiPicture p;
    p.width = static_cast<u32>(w_);
    p.height = static_cast<u32>(h_);
    p.pixels.assign(colour_.size(), 0);
    return p;
  }
  static u16 Pack(Colour c) {
    const auto byte = [](float v) { return static_cast<u8>(std::clamp(std::lround(v), 0L, 255L)); };
    return content::To565(byte(c.r), byte(c.g), byte(c.b));
  }

  int w_, h_;
  std::vector<Colour> colour_;  // premultiplied by alpha_
  std::vector<float> alpha_;
};

// ------------------------------------------------------------------ shapes

Inside Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
Inside Ring(float cx, float cy, float outer, float inner) {
  return [=](float x, float y) {
    const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d <= outer * outer && d >= inner * inner;
  };
}
Inside Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    const float u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0f;
  };
}
Inside Rect(float x0, float y0, float x1, float y1) {
  return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
// A line from a to b with round ends.
Inside Capsule(float ax, float ay, float bx, float by, float r) {
  return [=](float x, float y) {
    const float vx = bx - ax, vy = by - ay;
    const float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return dx * dx + dy * dy <= r * r;
  };
}
struct Pt {
  float x, y;
};
Inside Polygon(std::vector<Pt> pts) {
  return [pts = std::move(pts)](float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      if ((pts[i].y > y) != (pts[j].y > y) &&
          x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
        in = !in;
    }
    return in;
  };
}
// Lit from the top left: light at the top-left of (cx, cy), dark away from it.
Shade Lit(Colour dark, Colour mid, Colour light, float cx, float cy, float r) {
  return [=](float x, float y) {
    const float d = std::sqrt((x - (cx - r * 0.45f)) * (x - (cx - r * 0.45f)) +
                              (y - (cy - r * 0.45f)) * (y - (cy - r * 0.45f))) / (r * 1.6f);
    const float t = std::clamp(d, 0.0f, 1.0f);
    return t < 0.4f ? Mix(light, mid, t / 0.4f) : Mix(mid, dark, (t - 0.4f) / 0.6f);
  };
}

// ------------------------------------------------------------------ frame

constexpr int kTile = 18;
constexpr int kFrame = 3 * kTile;  // the nine tiles drawn as one frame
constexpr float kCornerRadius = 9.0f;

// How far inside the frame's rounded outline a point lies.
float InsideDistance(float x, float y) {
  const float r = kCornerRadius;
  const float cx = std::clamp(x, r, kFrame - r), cy = std::clamp(y, r, kFrame - r);
  const float dx = x - cx, dy = y - cy;
  const bool inCorner = (x < r || x > kFrame - r) && (y < r || y > kFrame - r);
  if (inCorner) return r - std::sqrt(dx * dx + dy * dy);
  return std::min(std::min(x, kFrame - x), std::min(y, kFrame - y));
}

// Coverage at one point of the frame: a bold outer band, a finer inner
// line, a gilt stud in each corner and a translucent middle.
float FrameCoverage(float x, float y) {
  const float d = InsideDistance(x, y);
  if (d < 0) return 0;
  float c = 0.40f;                       // the middle
  if (d < 3.0f) c = 1.0f;                // outer band
  else if (d >= 5.0f && d < 6.2f) c = 0.78f;  // inner line
  for (float sx : {8.4f, kFrame - 8.4f})
    for (float sy : {8.4f, kFrame - 8.4f}) {
      const float ex = x - sx, ey = y - sy;
      if (ex * ex + ey * ey <= 1.9f * 1.9f) c = 1.0f;
    }
  return c;
}

content::Bytes FrameTiles() {
  // The whole frame at 4 x 4 samples a pixel, then cut into its nine tiles.
  std::vector<u8> frame(kFrame * kFrame);
  for (int y = 0; y < kFrame; ++y)
    for (int x = 0; x < kFrame; ++x) {
      float sum = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) sum += FrameCoverage(x + (i + 0.5f) / 4.0f, y + (j + 0.5f) / 4.0f);
      frame[y * kFrame + x] = static_cast<u8>(std::lround(sum / 16.0f * 255.0f));
    }
  std::vector<content::Bytes> tiles;
  for (int ty = 0; ty < 3; ++ty)
    for (int tx = 0; tx < 3; ++tx) {
      content::ByteWriter w;
      w.u16v(kTile);
      w.u16v(kTile);
      for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) w.u8v(frame[(ty * kTile + y) * kFrame + tx * kTile + x]);
      tiles.push_back(w.take());
    }
  return content::BuildIndexedFile(tiles);
}

// ------------------------------------------------------------------ icons

constexpr int kIcon = 22;

// 0: a bound manual of moves on a lacquered slot (a plain bitmap).
content::UiPicture ManualIcon() {
  Canvas c(kIcon, kIcon);
  c.Fill(Rect(0, 0, kIcon, kIcon), [](float, float y) { return Mix(kLacquer, kLacquerDark, y / kIcon); });
  c.Fill([](float x, float y) { return (x < 1 || y < 1 || x >= kIcon - 1 || y >= kIcon - 1); }, Flat(kGoldDark));
  // The book: cover, paper edge, stitched spine, title slip.
  c.Fill(Polygon({{5, 4}, {17, 3}, {18, 17}, {6, 18}}), Flat(kPaperShade));
  c.Fill(Polygon({{4, 4}, {16, 3}, {17, 17}, {5, 18}}),
         [](float x, float y) { return Mix(Colour{70, 96, 150}, Colour{40, 58, 100}, (x + y) / 36.0f); });
  for (float y : {5.5f, 9.0f, 12.5f, 16.0f}) c.Fill(Capsule(4.2f, y, 6.0f, y - 0.1f, 0.5f), Flat(kPaper));
  c.Fill(Polygon({{11, 5}, {14, 5}, {14.8f, 14}, {11.8f, 14}}), Flat(kPaper));
  for (float y : {7.0f, 9.0f, 11.0f}) c.Fill(Rect(12.2f, y, 13.8f, y + 0.8f), Flat(kInk));
  return c.Bitmap(kLacquerDark);
}

// 1: a medicine gourd tied with a red cord.
content::UiPicture GourdIcon() {
  Canvas c(kIcon, kIcon);
  c.Fill(Rect(9.5f, 1.5f, 12.5f, 4.5f), Flat(kWood));
  c.Fill(Circle(11, 7.5f, 3.8f), Lit(kGourdDark, kGourd, kGoldLight, 11, 7.5f, 3.8f));
  c.Fill(Circle(11, 14.5f, 6.2f), Lit(kGourdDark, kGourd, kGoldLight, 11, 14.5f, 6.2f));
  c.Fill(Ellipse(11, 10.3f, 3.4f, 1.0f), Flat(kCinnabar));
  c.Fill(Capsule(13.5f, 10.5f, 16.5f, 14.0f, 0.7f), Flat(kCinnabar));
  c.Fill(Circle(8.6f, 12.4f, 1.3f), Flat(Colour{255, 246, 210}), 0.8f);
  c.Outline(kInk);
  return c.RunBitmap(kInk);
}

// 2: a jade disc on a red cord with a tassel: a key object.
content::UiPicture JadeIcon() {
  Canvas c(kIcon, kIcon);
  c.Fill(Capsule(11, 1.5f, 11, 5.5f, 0.7f), Flat(kCinnabar));
  c.Fill(Circle(11, 5.0f, 1.4f), Flat(kCinnabarLight));
  c.Fill(Ring(11, 11.5f, 6.3f, 2.2f), Lit(kJadeDark, kJade, kJadeLight, 11, 11.5f, 6.3f));
  c.Fill(Ring(11, 11.5f, 4.6f, 4.1f), Flat(kJadeDark), 0.6f);
  c.Fill(Polygon({{10, 17}, {12, 17}, {13.2f, 21}, {8.8f, 21}}), Flat(kCinnabar));
  c.Outline(kInk);
  return c.RunBitmap(kInk);
}

// 3: a straight sword with a gilt guard and a tassel.
content::UiPicture SwordIcon() {
  Canvas c(kIcon, kIcon);
  c.Fill(Capsule(3.5f, 18.5f, 6.0f, 16.0f, 1.3f), Flat(kWoodDark));
  c.Fill(Capsule(6.5f, 15.5f, 18.5f, 3.5f, 1.4f),
         [](float x, float y) { return (x - y > 3.0f) ? kSteelDark : kSteel; });
  c.Fill(Capsule(4.6f, 13.4f, 8.6f, 17.4f, 1.1f), Flat(kGold));
  c.Fill(Capsule(3.0f, 19.0f, 2.0f, 21.0f, 0.8f), Flat(kCinnabar));
  c.Outline(kInk);
  return c.RunBitmap(kInk);
}

content::Bytes Icons() {
  const std::vector<content::IconFileEntry> icons = {
      {1, 1, content::EncodeUiBitmap(ManualIcon()), false},
      {1, 1, content::EncodeUiRunBitmap(GourdIcon()), true},
      {1, 1, content::EncodeUiRunBitmap(JadeIcon()), true},
      {1, 1, content::EncodeUiRunBitmap(SwordIcon()), true},
  };
  return content::BuildIconTable(icons);
}

// ------------------------------------------------------------------ cursor

// A gilt arrow with a jade inlay, its tip at the top-left pixel.
content::Bytes Cursor() {
  Canvas c(18, 26);
  const std::vector<Pt> arrow = {{1, 1}, {1, 19.5f}, {5.6f, 15.2f}, {9.0f, 23.0f}, {12.2f, 21.6f}, {8.8f, 14.0f}, {15.0f, 14.0f}};
  c.Fill(Polygon(arrow), [](float x, float y) {
    const float t = std::clamp((x + y) / 30.0f, 0.0f, 1.0f);
    return t < 0.5f ? Mix(kGoldLight, kGold, t * 2) : Mix(kGold, kGoldDark, (t - 0.5f) * 2);
  });
  c.Fill(Polygon({{3.2f, 6.0f}, {3.2f, 14.5f}, {7.6f, 11.0f}}), Lit(kJadeDark, kJade, kJadeLight, 4.5f, 10.5f, 4.0f));
  c.Fill(Capsule(2.0f, 2.5f, 2.0f, 16.0f, 0.5f), Flat(Colour{255, 248, 220}), 0.7f);
  c.Outline(kInk);
  c.Fill(Rect(0, 0, 1, 1), Flat(kInk));  // the tip itself, where the pointer is
  return content::EncodeUiRunBitmap(c.RunBitmap(kInk));
}

}  // namespace

InterfaceFiles BuildInterfaceArt() { return {FrameTiles(), Icons(), Cursor()}; }

}  // namespace velqara::demo
