// The shop's small buttons, 18 x 18 each, in the lacquer and gold of the
// menus: up arrows for one line and for ten (a single and a double
// chevron, files 6 and 7), down arrows (8 and 9), and a round knob (10), a
// gilt coin with a red lacquer face and a jade bead, which serves to close,
// to pay and as the spare control. Every button has three looks: at rest
// a glint now and then, pressed (the face sunk a pixel), and under the
// mouse a glow that swells and fades.
#include <cmath>
#include <cstdio>

#include "content/button_files.h"
#include "demo/demo.h"
#include "demo/menu_kit.h"
#include "demo/paint.h"

namespace velqara::demo {
namespace {

using menu::C;
using paint::Canvas;
using paint::Col;

constexpr int kSize = 18;
constexpr float kButtonPi = 3.14159265f;
// Frames of each state: at rest, pressed, under the mouse.
constexpr std::array<u8, content::kButtonStates> kStateFrames = {8, 2, 6};

enum class Face { Up, UpTen, Down, DownTen, Knob };

struct Look {
  int state = 0;
  int frame = 0;
  // 0..1: the glint's place across the button at rest (negative: none), the
  // glow under the mouse.
  float glint = -1.0f;
  float glow = 0.0f;
  float sink = 0.0f;  // pixels the face is pressed down
};

Look LookOf(int state, int frame) {
  Look l;
  l.state = state;
  l.frame = frame;
  if (state == 0) {
    // Still for most of the cycle; the glint crosses in the last frames.
    if (frame >= 5) l.glint = 0.15f + 0.35f * static_cast<float>(frame - 5);
  } else if (state == 1) {
    l.sink = 1.0f;
  } else {
    // Lit at once, then swelling to full and back.
    l.glow = 0.55f + 0.45f * (0.5f - 0.5f * std::cos(2.0f * kButtonPi * static_cast<float>(frame) / kStateFrames[2]));
  }
  return l;
}

paint::Area All() { return {0, 0, kSize, kSize}; }

// Gold lit from the top, with a glint: a bright band slanting across.
paint::Paint GiltWith(const Look& l, float bright) {
  return [l, bright](float x, float y) {
    float t = 0.75f - 0.035f * y + 0.25f * bright;
    if (l.glint >= 0) {
      const float band = (x + y) / (2.0f * kSize) - l.glint;
      t += 0.55f * std::exp(-band * band / 0.006f);
    }
    return menu::kGold.At(t);
  };
}

// The raised lacquer tile of the arrows, its gold rim lit by the glow.
void Tile(Canvas& cv, const Look& l) {
  const float s = l.sink;
  const Col rimGlow = paint::Mix(menu::kGold.At(0.6f), C(255, 238, 170), l.glow);
  cv.Part(All(), [=](float x, float y) { return paint::RoundedBox(x, y, 1.0f, 1.0f + s * 0.5f, 17.0f, 17.0f, 4.0f); },
          [=](float x, float y) { return l.glow > 0 ? paint::Mix(GiltWith(l, 0.2f)(x, y), rimGlow, 0.75f) : GiltWith(l, 0.0f)(x, y); },
          1.0f);
  cv.Fill(All(), [=](float x, float y) { return paint::RoundedBox(x, y, 2.6f, 2.6f + s, 15.4f, 15.4f, 2.6f); },
          [=](float, float y) {
            const float t = 0.5f - 0.018f * (y - s - 9.0f) + 0.22f * l.glow - 0.12f * s;
            return menu::LacquerAt(0, y, t, 7);
          });
}

// A chevron pointing up (dir -1) or down (dir 1), its tip at (9, tipY).
void Chevron(Canvas& cv, const Look& l, float tipY, float dir, float size, float width) {
  const float s = l.sink;
  const float x0 = 9.0f - size, x1 = 9.0f + size, tip = tipY + s, base = tipY - dir * size + s;
  auto shape = [=](float x, float y) {
    return std::min(paint::Segment(x, y, x0, base, 9.0f, tip, width), paint::Segment(x, y, 9.0f, tip, x1, base, width));
  };
  // A dark cut under the gold makes it read on the red.
  cv.Fill(All(), [=](float x, float y) { return shape(x, y - 1.0f); }, paint::Flat(menu::kLacquer.At(0.05f)), 0.55f);
  const Col hot = C(255, 242, 180);
  cv.Fill(All(), shape, [=](float x, float y) { return paint::Mix(GiltWith(l, 0.3f)(x, y), hot, 0.6f * l.glow); });
}

// The knob: a gilt coin, a red lacquer face, a jade bead in the middle.
void Knob(Canvas& cv, const Look& l) {
  const float cx = 9.0f, cy = 9.0f + 0.5f * l.sink;
  const Col rimGlow = C(255, 238, 170);
  cv.Part(All(), [=](float x, float y) { return paint::Ellipse(x, y, cx, cy, 7.6f, 7.6f); },
          [=](float x, float y) {
            Col c = GiltWith(Look{}, 0.0f)(x, y);
            // At rest a glint runs round the rim.
            if (l.glint >= 0) {
              const float a = std::atan2(y - cy, x - cx) / (2.0f * kButtonPi) + 0.5f;
              float d = std::fabs(a - std::fmod(l.glint * 0.5f + 0.6f, 1.0f));
              d = std::min(d, 1.0f - d);
              c = paint::Mix(c, menu::kGold.light, std::exp(-d * d / 0.004f));
            }
            return paint::Mix(c, rimGlow, 0.7f * l.glow);
          },
          1.0f);
  cv.Fill(All(), [=](float x, float y) { return paint::Ellipse(x, y, cx, cy, 5.5f, 5.5f); },
          [=](float x, float y) {
            const float t = 0.5f - 0.05f * (y - cy) - 0.04f * (x - cx) + 0.25f * l.glow - 0.15f * l.sink;
            return menu::kCinnabar.At(t);
          });
  // A fine gold ring inside the face.
  cv.Fill(All(), [=](float x, float y) { return std::fabs(paint::Ellipse(x, y, cx, cy, 4.2f, 4.2f)) - 0.35f; },
          paint::Flat(menu::kGold.At(0.7f)), 0.7f);
  const float bead = 2.3f + 0.5f * l.glow;
  cv.Fill(All(), [=](float x, float y) { return paint::Ellipse(x, y, cx, cy, bead, bead); },
          [=](float x, float y) {
            const float t = 0.45f + 0.5f * l.glow - 0.12f * (x - cx + y - cy);
            return menu::kJade.At(t);
          });
  cv.Fill(All(), [=](float x, float y) { return paint::Ellipse(x, y, cx - 0.8f, cy - 0.8f, 0.8f, 0.8f); },
          paint::Flat(menu::kJade.light), 0.8f + 0.2f * l.glow);
}

content::ButtonPicture Draw(Face face, const Look& l) {
  Canvas cv(kSize, kSize);
  switch (face) {
    case Face::Up:
      Tile(cv, l);
      Chevron(cv, l, 6.2f, -1.0f, 4.5f, 1.15f);
      break;
    case Face::UpTen:
      Tile(cv, l);
      Chevron(cv, l, 4.6f, -1.0f, 3.6f, 0.95f);
      Chevron(cv, l, 8.9f, -1.0f, 3.6f, 0.95f);
      break;
    case Face::Down:
      Tile(cv, l);
      Chevron(cv, l, 11.8f, 1.0f, 4.5f, 1.15f);
      break;
    case Face::DownTen:
      Tile(cv, l);
      Chevron(cv, l, 9.1f, 1.0f, 3.6f, 0.95f);
      Chevron(cv, l, 13.4f, 1.0f, 3.6f, 0.95f);
      break;
    case Face::Knob:
      Knob(cv, l);
      break;
  }
  const paint::Indexed q = paint::Quantise(cv, 255, 0.5f, false);
  return {q.image, q.palette};
}

}  // namespace

std::vector<DataFile> ButtonFileSet(u32 number, const std::array<u8, content::kButtonStates>& stateFrames,
                                    const std::function<content::ButtonPicture(int state, int frame)>& draw) {
  std::vector<content::ButtonPicture> pictures;
  for (int state = 0; state < static_cast<int>(content::kButtonStates); ++state)
    for (int frame = 0; frame < stateFrames[static_cast<std::size_t>(state)]; ++frame)
      pictures.push_back(draw(state, frame));
  char name[16];
  std::snprintf(name, sizeof name, "%05u", number);
  const std::string list = content::EncodeButtonAnimation(stateFrames);
  return {{std::string("ui/btd") + name, content::BuildButtonPictures(pictures)},
          {std::string("ui/ani") + name, content::Bytes(list.begin(), list.end())}};
}

std::vector<DataFile> BuildShopButtons() {
  const Face faces[] = {Face::Up, Face::UpTen, Face::Down, Face::DownTen, Face::Knob};
  std::vector<DataFile> files;
  for (u32 k = 0; k < std::size(faces); ++k) {
    const auto set = ButtonFileSet(kShopButtonFiles[k], kStateFrames,
                                   [&](int state, int frame) { return Draw(faces[k], LookOf(state, frame)); });
    files.insert(files.end(), set.begin(), set.end());
  }
  return files;
}

}  // namespace velqara::demo
