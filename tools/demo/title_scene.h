#pragma once
// The demo's title scene: mountains at dusk in layers of mist, a cliff with
// a pavilion and a leaning pine, and the hero looking out at the setting
// sun. The title's background shows it at full size; the opening movie pans
// over the same layers at half size, the nearer ones faster.
//
// The scene is laid out in title pixels (640 x 480, the title's framing);
// it runs on to the left of x 0, as far as kSceneLeft times a layer's depth,
// for the pan. A layer is painted into a canvas through a View: scene point
// (x, y) lands on canvas pixel ((x - left) * scale, (y - top) * scale).
#include <string_view>
#include <vector>

#include "demo/paint.h"

namespace velqara::demo::scene {

struct View {
  float scale = 1.0f;
  float left = 0.0f;
  float top = 0.0f;
};

enum class Layer { Sky, FarPeaks, MidPeaks, NearRidge, Cliff, Count };
inline constexpr int kLayers = static_cast<int>(Layer::Count);
// How far each layer moves when the eye moves by one: the sky hardly, the
// cliff fully.
inline constexpr float kDepth[kLayers] = {0.08f, 0.3f, 0.5f, 0.75f, 1.0f};
// The scene's left end for a layer of depth 1 (the pan's start).
inline constexpr float kSceneLeft = -260.0f;
inline constexpr float kSceneRight = 640.0f;
inline constexpr float kSceneHeight = 480.0f;
// The sun's place and radius.
inline constexpr float kSunX = 388.0f, kSunY = 244.0f, kSunR = 25.0f;

// Paints one layer over what `cv` holds (the sky covers everything; the
// others cover only their own shapes). `hero`: the hero stands at the
// cliff's edge.
void PaintLayer(paint::Canvas& cv, Layer layer, const View& view, bool hero = true);

// The game's name, 江湖行, in thick brushed lettering: `px` pixels a
// character, coverage 0..1 in a px x px square per character, row by row.
// The thin outline font is swelled and its edges roughened a little, as a
// brush would leave them.
std::vector<float> BrushGlyph(std::string_view utf8, int px, u32 seed);
// Lays brushed lettering over the canvas at (x, y) (its cell's top-left):
// a soft dark halo, a dark edge, then gilt that is lightest at the top of
// each stroke. `alpha` scales the whole.
void GiltLettering(paint::Canvas& cv, const std::vector<float>& cover, int px, float x, float y, float alpha = 1.0f);

}  // namespace velqara::demo::scene
