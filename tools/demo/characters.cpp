// The demo's people: the hero, his two companions, the villagers, the
// elder and his granddaughter, the woodcutter, a bandit, the bandits' chief
// and a guard of their fort, each built from a skeleton posed frame by frame and dressed in
// ellipsoids, rendered in the eight facings with the five actions.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "demo/demo.h"
#include "demo/figure.h"
#include "demo/people.h"

namespace velqara::demo {
namespace people {

using content::Rgb;

constexpr float kPi = 3.14159265f;

// ------------------------------------------------------------------- poses

constexpr std::size_t kPoseFloats = sizeof(Pose) / sizeof(float);
// Fails unless Pose's size is a whole number of floats, which Mix relies on when it walks the
// struct as a float array.
static_assert(sizeof(Pose) == kPoseFloats * sizeof(float));

// Blends every field as a float, a + (b - a) * k. With k 0 the result is a and with k 1 it is b.
// For example, lean 0 and 0.42 at k 0.5 give 0.21.
Pose Mix(const Pose& a, const Pose& b, float k) {
  Pose out;
  const float* pa = reinterpret_cast<const float*>(&a);
  const float* pb = reinterpret_cast<const float*>(&b);
  float* po = reinterpret_cast<float*>(&out);
  for (std::size_t i = 0; i < kPoseFloats; ++i) po[i] = pa[i] + (pb[i] - pa[i]) * k;
  return out;
}

// Smoothstep: 0, 0.5 and 1 map to themselves, with zero slope at both ends, so keyed poses ease in
// and out. For example, k 0.25 gives 0.0625 * 2.5 = 0.156.
float Smooth(float k) { return k * k * (3.0f - 2.0f * k); }

// Keys must be non-empty and sorted by rising t. Times before the first key or after the last hold
// that key's pose. For example, with keys at 0 (rest) and 0.22 (raised), t 0.11 gives k 0.5, which
// Smooth leaves at 0.5: halfway.
Pose Along(const std::vector<Key>& keys, float t) {
  if (t <= keys.front().t) return keys.front().pose;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].t) {
      // The 1e-4 floor keeps the division finite when two neighbouring keys are very close in
      // time.
      const float k = (t - keys[i - 1].t) / std::max(1e-4f, keys[i].t - keys[i - 1].t);
      return Mix(keys[i - 1].pose, keys[i].pose, Smooth(k));
    }
  return keys.back().pose;
}

// ----------------------------------------------------------------- designs

namespace {

// Narrows each channel to u8; the callers keep their values within 0-255, using std::min where
// they add.
Rgb C(int r, int g, int b) { return {static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b)}; }

// Skin, eyes, steel and wood every figure shares; the rest per figure.
void CommonMaterials(Character& c, Rgb skinMid) {
  FigurePalette& p = c.palette;
  Design& d = c.design;
  d.skin = p.Ramp(C(skinMid.r * 2 / 5, skinMid.g * 2 / 7, skinMid.b / 4), skinMid,
                  C(std::min(255, skinMid.r + 36), std::min(255, skinMid.g + 46), std::min(255, skinMid.b + 52)), 7);
  d.eye = p.Ramp(C(16, 12, 16), C(36, 28, 30), C(60, 48, 48), 3);
  d.metal = p.Ramp(C(54, 60, 74), C(164, 172, 186), C(246, 250, 255), 8);
  d.hilt = p.Ramp(C(60, 36, 12), C(176, 132, 48), C(252, 226, 140), 6);
  d.wood = p.Ramp(C(46, 28, 18), C(116, 78, 46), C(176, 132, 86), 6);
}

// Each case sets up one design. A case that assigns one ramp to two fields (hatColour = sash, legs
// = top) adds no second ramp to the palette. Fields a case leaves alone keep Design's starting
// values.
Character MakeCharacter(u32 shape) {
  Character c;
  Design& d = c.design;
  FigurePalette& p = c.palette;
  switch (shape) {
    case 2:  // the hero: a young swordsman in blue
      CommonMaterials(c, C(222, 168, 128));
      d.hairColour = p.Ramp(C(8, 8, 14), C(32, 30, 44), C(88, 86, 112), 6);
      d.top = p.Ramp(C(16, 26, 66), C(44, 84, 160), C(132, 176, 232), 8);
      d.trim = p.Ramp(C(120, 116, 120), C(222, 218, 210), C(255, 255, 250), 6);
      d.sash = p.Ramp(C(70, 16, 16), C(178, 44, 40), C(246, 126, 96), 6);
      d.legs = p.Ramp(C(30, 30, 40), C(78, 80, 96), C(150, 152, 168), 6);
      d.shoes = p.Ramp(C(12, 10, 12), C(40, 34, 34), C(96, 84, 80), 5);
      d.hatColour = d.sash;
      d.hair = Hair::Topknot;
      d.hat = Hat::Headband;
      d.sheath = true;
      d.blade = true;
      d.gesture = Gesture::Salute;
      d.strike = Strike::Sword;
      break;
    case 3:  // a woman in light robes
      CommonMaterials(c, C(236, 184, 150));
      d.scale = 0.95f;
      d.bulk = 0.9f;
      d.hairColour = p.Ramp(C(12, 10, 16), C(38, 30, 42), C(104, 88, 110), 6);
      d.top = p.Ramp(C(70, 66, 118), C(168, 170, 216), C(246, 244, 255), 9);
      d.trim = p.Ramp(C(40, 96, 108), C(96, 176, 182), C(190, 240, 232), 6);
      d.sash = p.Ramp(C(110, 36, 72), C(214, 96, 140), C(255, 184, 208), 6);
      d.legs = d.top;
      d.shoes = p.Ramp(C(90, 40, 60), C(170, 82, 110), C(230, 150, 170), 5);
      // In Dress, robe is the hem's height above the ground, and any value above 0 draws the
      // skirt. So 1.0 falls almost to the feet, while the master's 9.0 stops about knee height
      // (ankle 1.7 plus shin 7.8 at scale 1).
      d.robe = 1.0f;
      d.robeFlare = 1.25f;
      d.wideSleeves = true;
      d.hair = Hair::BunTail;
      d.gesture = Gesture::Salute;
      d.strike = Strike::Palm;
      break;
    case 4:  // an older master of the fist
      CommonMaterials(c, C(206, 150, 110));
      d.bulk = 1.12f;
      d.hairColour = p.Ramp(C(92, 92, 100), C(178, 178, 184), C(250, 250, 248), 6);
      d.beardColour = d.hairColour;
      d.top = p.Ramp(C(70, 42, 14), C(164, 110, 46), C(236, 190, 112), 8);
      d.trim = p.Ramp(C(40, 30, 24), C(96, 76, 58), C(160, 136, 110), 6);
      d.sash = p.Ramp(C(20, 20, 22), C(58, 56, 60), C(120, 116, 118), 6);
      d.legs = p.Ramp(C(28, 24, 22), C(74, 64, 56), C(130, 118, 104), 6);
      d.shoes = p.Ramp(C(10, 10, 10), C(36, 32, 30), C(84, 76, 70), 5);
      d.robe = 9.0f;
      d.robeFlare = 1.15f;
      d.wideSleeves = true;
      d.hair = Hair::GreyBun;
      d.beard = true;
      d.gesture = Gesture::Salute;
      d.strike = Strike::Punch;
      break;
    case 60:  // 王大娘: an old woman, stooped over her cane, an apron over her skirt
      CommonMaterials(c, C(214, 160, 124));
      d.scale = 0.86f;
      d.hunch = 0.3f;
      d.hairColour = p.Ramp(C(100, 100, 108), C(186, 184, 190), C(250, 250, 250), 6);
      d.top = p.Ramp(C(44, 22, 52), C(110, 62, 120), C(186, 140, 190), 7);
      d.trim = p.Ramp(C(120, 110, 90), C(210, 200, 170), C(250, 246, 226), 6);
      d.sash = d.trim;
      d.legs = p.Ramp(C(20, 20, 32), C(56, 54, 80), C(110, 108, 140), 6);
      d.shoes = p.Ramp(C(10, 10, 10), C(36, 32, 30), C(84, 76, 70), 5);
      d.apronColour = p.Ramp(C(40, 60, 88), C(96, 128, 168), C(176, 204, 232), 6);
      d.robe = 1.5f;
      d.robeFlare = 1.2f;
      d.apron = true;
      d.hair = Hair::GreyBun;
      d.cane = true;
      d.gesture = Gesture::Wave;
      d.strike = Strike::Hop;
      break;
    case 61:  // 李漁夫: a fisherman in a bamboo hat, sleeves rolled up, his rod on his shoulder
      CommonMaterials(c, C(188, 122, 80));
      d.bulk = 1.06f;
      d.hairColour = p.Ramp(C(12, 10, 10), C(40, 32, 28), C(92, 80, 70), 6);
      d.beardColour = d.hairColour;
      d.top = p.Ramp(C(30, 48, 66), C(70, 106, 136), C(150, 184, 206), 7);
      d.trim = p.Ramp(C(60, 56, 46), C(150, 142, 120), C(220, 214, 190), 6);
      d.sash = p.Ramp(C(50, 32, 20), C(120, 84, 50), C(180, 140, 96), 6);
      d.legs = p.Ramp(C(62, 58, 50), C(140, 134, 116), C(206, 200, 180), 6);
      d.shoes = p.Ramp(C(60, 44, 24), C(140, 110, 64), C(210, 182, 120), 5);
      d.hatColour = p.Ramp(C(96, 72, 28), C(208, 172, 90), C(255, 236, 168), 7);
      d.bareArms = true;
      d.hair = Hair::Short;
      d.hat = Hat::Straw;
      d.rod = true;
      d.gesture = Gesture::Wave;
      d.strike = Strike::Hop;
      break;
    case 62:  // 小順子: a boy of eight, a tuft of hair, a red jacket
      CommonMaterials(c, C(232, 176, 136));
      d.scale = 0.7f;
      d.head = 1.18f;
      d.bulk = 0.95f;
      d.hairColour = p.Ramp(C(10, 8, 10), C(36, 30, 32), C(96, 86, 90), 6);
      d.top = p.Ramp(C(96, 20, 12), C(212, 66, 36), C(255, 160, 110), 7);
      d.trim = p.Ramp(C(120, 90, 10), C(236, 190, 60), C(255, 240, 160), 6);
      d.sash = d.trim;
      d.legs = p.Ramp(C(20, 30, 60), C(56, 78, 140), C(130, 156, 210), 6);
      d.shoes = p.Ramp(C(10, 10, 10), C(40, 34, 34), C(96, 84, 80), 5);
      d.hair = Hair::Tuft;
      d.gesture = Gesture::Wave;
      d.strike = Strike::Hop;
      break;
    case 63:  // 村長: the village elder, a black cap, a white beard, a long robe, a tall staff
      CommonMaterials(c, C(214, 158, 120));
      d.scale = 0.98f;
      d.hunch = 0.12f;
      d.hairColour = p.Ramp(C(130, 130, 136), C(214, 214, 218), C(255, 255, 255), 6);
      d.beardColour = d.hairColour;
      d.top = p.Ramp(C(50, 24, 22), C(122, 62, 50), C(196, 132, 110), 8);
      d.trim = p.Ramp(C(120, 106, 70), C(214, 196, 150), C(252, 244, 214), 6);
      d.sash = p.Ramp(C(20, 20, 22), C(58, 56, 60), C(120, 116, 118), 6);
      d.legs = d.top;
      d.shoes = p.Ramp(C(10, 10, 10), C(36, 32, 30), C(84, 76, 70), 5);
      d.hatColour = p.Ramp(C(6, 6, 10), C(30, 30, 40), C(96, 96, 112), 6);
      d.robe = 0.8f;
      d.robeFlare = 1.2f;
      d.wideSleeves = true;
      d.hair = Hair::Short;
      d.hat = Hat::Cap;
      d.beard = true;
      d.staff = true;
      d.gesture = Gesture::Salute;
      d.strike = Strike::Hop;
      break;
    case 64:  // 小蝶: a girl of twelve, two buns with ribbons, a rose jacket
      CommonMaterials(c, C(240, 188, 154));
      d.scale = 0.8f;
      d.head = 1.1f;
      d.bulk = 0.84f;
      d.hairColour = p.Ramp(C(10, 8, 12), C(36, 28, 38), C(104, 86, 110), 6);
      d.top = p.Ramp(C(120, 30, 60), C(232, 96, 136), C(255, 196, 214), 8);
      d.trim = p.Ramp(C(150, 110, 10), C(248, 206, 70), C(255, 246, 180), 6);
      d.sash = p.Ramp(C(30, 96, 80), C(80, 180, 146), C(180, 246, 216), 6);
      d.legs = p.Ramp(C(30, 90, 76), C(84, 170, 140), C(180, 240, 212), 6);
      d.shoes = p.Ramp(C(90, 40, 60), C(170, 82, 110), C(230, 150, 170), 5);
      d.hair = Hair::TwinBuns;
      d.gesture = Gesture::Wave;
      d.strike = Strike::Hop;
      break;
    case 65:  // 老樵夫: the old woodcutter, a straw hat, a grey beard, firewood on his back
      CommonMaterials(c, C(184, 124, 82));
      d.hunch = 0.1f;
      d.hairColour = p.Ramp(C(84, 80, 78), C(160, 156, 150), C(228, 224, 216), 6);
      d.beardColour = d.hairColour;
      d.top = p.Ramp(C(52, 44, 30), C(118, 100, 70), C(186, 166, 126), 7);
      d.trim = p.Ramp(C(40, 52, 30), C(92, 112, 70), C(160, 180, 120), 6);
      d.sash = d.trim;
      d.legs = p.Ramp(C(40, 34, 26), C(96, 84, 62), C(160, 146, 116), 6);
      d.shoes = p.Ramp(C(60, 44, 24), C(140, 110, 64), C(210, 182, 120), 5);
      d.hatColour = p.Ramp(C(90, 66, 26), C(190, 156, 80), C(246, 224, 156), 7);
      d.hair = Hair::Short;
      d.hat = Hat::Straw;
      d.beard = true;
      d.bundle = true;
      d.gesture = Gesture::Wave;
      d.strike = Strike::Hop;
      break;
    case 131:  // 黑風寨主: the bandits' chief, huge, shaven, bearded, a black coat trimmed with fur, a great sabre
      CommonMaterials(c, C(160, 100, 66));
      d.scale = 1.16f;
      d.head = 0.86f;
      d.bulk = 1.4f;
      d.belly = 0.7f;
      d.hairColour = p.Ramp(C(6, 6, 8), C(26, 22, 22), C(70, 62, 60), 6);
      d.beardColour = d.hairColour;
      d.top = p.Ramp(C(8, 8, 12), C(34, 34, 44), C(92, 92, 110), 8);
      d.trim = p.Ramp(C(60, 8, 8), C(140, 24, 20), C(220, 80, 60), 6);
      d.sash = p.Ramp(C(80, 50, 8), C(180, 130, 40), C(250, 214, 120), 6);
      d.legs = p.Ramp(C(14, 12, 12), C(44, 40, 40), C(96, 90, 88), 6);
      d.shoes = p.Ramp(C(20, 12, 8), C(60, 40, 26), C(120, 90, 60), 5);
      d.furColour = p.Ramp(C(34, 28, 22), C(96, 84, 70), C(180, 168, 148), 7);
      d.robe = 5.0f;
      d.robeFlare = 1.25f;
      d.fur = true;
      d.hair = Hair::Bald;
      d.beard = true;
      d.blade = true;
      d.broadBlade = true;
      d.bladeLength = 1.3f;
      d.gesture = Gesture::Taunt;
      d.strike = Strike::Cleave;
      break;
    case 132:  // a guard of the Black Wind band: a black headband, a dark jacket, a spear
      CommonMaterials(c, C(198, 136, 96));
      d.bulk = 1.08f;
      d.hairColour = p.Ramp(C(8, 8, 10), C(30, 26, 26), C(78, 70, 66), 6);
      d.top = p.Ramp(C(16, 18, 24), C(52, 58, 72), C(120, 128, 146), 7);
      d.trim = p.Ramp(C(10, 10, 12), C(36, 36, 40), C(90, 90, 96), 6);
      d.sash = p.Ramp(C(70, 10, 10), C(160, 30, 24), C(236, 96, 70), 6);
      d.legs = p.Ramp(C(50, 46, 40), C(116, 108, 94), C(184, 176, 160), 6);
      d.shoes = p.Ramp(C(12, 10, 10), C(40, 34, 32), C(96, 84, 80), 5);
      d.hatColour = p.Ramp(C(4, 4, 6), C(24, 24, 30), C(80, 80, 92), 6);
      d.hair = Hair::Short;
      d.hat = Hat::Headband;
      d.spear = true;
      d.blade = true;
      d.gesture = Gesture::Taunt;
      d.strike = Strike::Spear;
      break;
    case 130:  // a bandit with a sabre
    // Shape 130 and any shape not listed above become the sabre bandit.
    default:
      CommonMaterials(c, C(190, 124, 84));
      d.bulk = 1.22f;
      d.scale = 1.04f;
      d.hairColour = p.Ramp(C(8, 8, 10), C(30, 26, 26), C(78, 70, 66), 6);
      d.beardColour = d.hairColour;
      d.top = p.Ramp(C(30, 18, 12), C(92, 60, 36), C(156, 112, 70), 7);
      d.trim = p.Ramp(C(40, 36, 30), C(100, 92, 80), C(160, 150, 130), 6);
      d.sash = p.Ramp(C(70, 10, 10), C(160, 30, 24), C(236, 96, 70), 6);
      d.legs = p.Ramp(C(14, 14, 18), C(44, 44, 52), C(96, 96, 108), 6);
      d.shoes = p.Ramp(C(24, 16, 10), C(70, 48, 30), C(130, 96, 64), 5);
      d.hatColour = d.sash;
      d.bareArms = true;
      d.hair = Hair::Shaggy;
      d.hat = Hat::Headband;
      d.beard = true;
      d.blade = true;
      d.broadBlade = true;
      d.gesture = Gesture::Taunt;
      d.strike = Strike::Sabre;
      break;
  }
  return c;
}

}  // namespace

// Both the lookup and MakeCharacter run under the lock, so each shape is built at most once, and
// other callers wait meanwhile. Nothing here erases an entry, so the reference returned stays
// valid.
const Character& CharacterOf(u32 shape) {
  // Made once per shape; the sets may be drawn on several threads at once
  // (map entries stay where they are, so the reference outlives the lock).
  static std::mutex mutex;
  static std::map<u32, Character> cache;
  const std::lock_guard lock(mutex);
  auto it = cache.find(shape);
  if (it == cache.end()) it = cache.emplace(shape, MakeCharacter(shape)).first;
  return it->second;
}

// ---------------------------------------------------------------- skeleton

namespace {


// Angles are in radians. For example, a = pi/2 sends +z to +y and +y to -z.
V3 RotX(V3 v, float a) {  // tips +z toward +y
  const float c = std::cos(a), s = std::sin(a);
  return {v.x, v.y * c + v.z * s, -v.y * s + v.z * c};
}
V3 RotZ(V3 v, float a) {  // turns +x toward +y
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// A limb hanging down, swung forward by `swing` and out to its side by `out`.
V3 LimbDir(float swing, float out, float side) {
  return {side * std::sin(out), std::sin(swing) * std::cos(out), -std::cos(swing) * std::cos(out)};
}

enum Group { kTorso = 1, kHead, kArmL, kArmR, kLegL, kLegR, kBlade, kCane, kRobe };

}  // namespace

// Builds the figure in a fixed order: legs, then body, skirt, arms, head, hair, hat, weapon and
// props. Coordinates are z up and y forward. Later parts are placed from points found earlier,
// such as the pelvis, the shoulders, the hands and the head centre. When reach is given, it
// receives the blade's ends and both hands.
Figure Dress(const Design& d, const Pose& pose, Reach* reach) {
  Figure f;
  const float s = d.scale;
  // Every length scales with d.scale; bulk widens only girths such as the hips, shoulders and
  // body.
  const float thigh = 7.6f * s, shin = 7.8f * s, ankle = 1.7f * s;
  const float hipHalf = 2.6f * s * d.bulk;
  const float torsoLen = 13.0f * s, shoulderHalf = 5.4f * s * d.bulk;
  const float upperArm = 6.4f * s, foreArm = 6.0f * s;
  const float headR = 5.0f * s * d.head;
  const float side[2] = {-1.0f, 1.0f};

  // Legs first, to find how far the pelvis sits above the ground.
  const float stanceOut = 0.32f * pose.stance, stanceKnee = 0.75f * pose.stance;
  V3 hipLocal[2], kneeLocal[2], ankleLocal[2];
  float lowest = 1e9f;
  // The legs are first placed relative to the hip line, with z falling below it, to find the lower
  // foot.
  for (int i = 0; i < 2; ++i) {
    const float out = pose.legOut[i] + stanceOut;
    const float swing = pose.legSwing[i] + 0.35f * pose.stance;
    const float bend = pose.knee[i] + stanceKnee;
    hipLocal[i] = {side[i] * hipHalf, 0, 0};
    kneeLocal[i] = hipLocal[i] + LimbDir(swing, out, side[i]) * thigh;
    // The shin swings back from the thigh by the knee bend and spreads out half as far.
    ankleLocal[i] = kneeLocal[i] + LimbDir(swing - bend, out * 0.5f, side[i]) * shin;
    lowest = std::min(lowest, ankleLocal[i].z);
  }
  // ankle - lowest sets the lower ankle exactly ankle units above z = 0, so that foot meets the
  // ground, and rootZ and lift then move the whole body. With straight legs at scale 1, lowest is
  // -15.4 and the pelvis stands at 17.1.
  const V3 pelvis{pose.rootX, pose.rootY, ankle - lowest + pose.rootZ + pose.lift};
  V3 hip[2], knee[2], ankleP[2];
  for (int i = 0; i < 2; ++i) {
    hip[i] = pelvis + hipLocal[i];
    knee[i] = pelvis + kneeLocal[i];
    ankleP[i] = pelvis + ankleLocal[i];
  }

  // The torso's frame: leaning, then turned.
  const float lean = pose.lean + d.hunch;
  // The lean is applied about x before the twist about z, so after turning, the torso still leans
  // toward its own front.
  auto torso = [&](V3 v) { return RotZ(RotX(v, lean), pose.twist); };
  // The breath lifts the neck, shoulders and chest by up to 0.35.
  const float breath = 0.35f * pose.breathe;
  const V3 neck = pelvis + torso({0, 0, torsoLen + 1.2f * s + breath});
  const V3 shoulder[2] = {pelvis + torso({-shoulderHalf, 0, torsoLen - 0.8f * s + breath}),
                          pelvis + torso({shoulderHalf, 0, torsoLen - 0.8f * s + breath})};

  // Legs: trousers or the legs under a robe, and shoes.
  for (int i = 0; i < 2; ++i) {
    const int g = i == 0 ? kLegL : kLegR;
    f.Limb(hip[i], knee[i], 2.9f * s * d.bulk, 2.4f * s, d.legs, g);
    f.Limb(knee[i], ankleP[i], 2.4f * s, 1.9f * s, d.legs, g);
    const V3 toe = RotZ(V3{0, 2.0f * s, 0}, 0);
    f.Ellipsoid(ankleP[i] + V3{0, 1.0f * s, -0.7f * s}, {1.35f * s, 0, 0}, toe + V3{0, 0.4f * s, 0}, {0, 0, 1.05f * s},
                d.shoes, g);
  }

  // The body: hips, waist, chest.
  const V3 waist = pelvis + torso({0, 0, 4.5f * s});
  const V3 chest = pelvis + torso({0, 0.1f, 9.2f * s + breath});
  // When robed, the hips take the robe colour so the skirt below meets the body without a trouser
  // band.
  f.Ellipsoid(pelvis + torso({0, 0, 1.2f * s}), torso({3.7f * s * d.bulk, 0, 0}), torso({0, 2.7f * s * d.bulk, 0}),
              torso({0, 0, 3.2f * s}), d.robe > 0 ? d.top : d.legs, kTorso);
  // belly pushes the waist and sash forward and wider. The chief's 0.7 adds 0.21 forward, 0.21 to
  // the width and 0.56 to the depth.
  f.Ellipsoid(waist + torso({0, 0.3f * d.belly, 0}), torso({3.5f * s * d.bulk + 0.3f * d.belly, 0, 0}),
              torso({0, 2.5f * s * d.bulk + 0.8f * d.belly, 0}), torso({0, 0, 3.6f * s}), d.top, kTorso);
  f.Ellipsoid(chest, torso({4.6f * s * d.bulk, 0, 0}), torso({0, 2.8f * s * d.bulk, 0}), torso({0, 0, 4.4f * s}),
              d.top, kTorso);
  // The collar: the inner robe shows at the neck.
  f.Ellipsoid(pelvis + torso({0, 1.2f * s, torsoLen - 0.6f * s + breath}), torso({1.7f * s, 0, 0}),
              torso({0, 1.4f * s, 0}), torso({0, 0, 1.3f * s}), d.trim, kTorso);
  // The sash round the waist.
  f.Ellipsoid(waist + torso({0, 0.3f * d.belly, -0.6f * s}), torso({3.8f * s * d.bulk + 0.3f * d.belly, 0, 0}),
              torso({0, 2.8f * s * d.bulk + 0.8f * d.belly, 0}), torso({0, 0, 1.25f * s}), d.sash, kTorso);
  // Sixteen spheres circle the shoulders. front is sin(a), positive on the +y half, so the sphere
  // at a = pi/2 shrinks to 1.6 * s and drops 0.8 * s, while the back ones keep 2.2 * s.
  if (d.fur) {  // a collar of fur over the shoulders
    for (int k = 0; k < 16; ++k) {
      const float a = 2.0f * kPi * static_cast<float>(k) / 16.0f;
      const float front = std::max(0.0f, std::sin(a));  // thinner where the coat opens at the chest
      f.Sphere(pelvis + torso({std::cos(a) * 4.3f * s * d.bulk, std::sin(a) * 2.9f * s * d.bulk, torsoLen - 0.4f * s - front * 0.8f * s}),
               (2.2f - 0.6f * front) * s, d.furColour, kTorso);
    }
  }
  // These caps pair with the sleeve choice in the arm loop, where bare arms are drawn in skin.
  if (d.bareArms) {  // a sleeveless vest: the shoulders are cloth, the rest skin
    f.Sphere(shoulder[0], 2.4f * s, d.top, kTorso);
    f.Sphere(shoulder[1], 2.4f * s, d.top, kTorso);
  }

  // The robe's skirt: rings from the waist to the hem, following the legs.
  if (d.robe > 0) {
    // The hem rises with lift, so the skirt leaves the ground during a jump.
    const float top = waist.z - 1.5f * s, hem = d.robe + pose.lift + 0.4f;
    // One ring is drawn per 0.3 of height, at least 2. Since k runs to rings inclusive, a 10.7
    // drop gives 35 rings and 36 ellipsoids.
    const int rings = std::max(2, static_cast<int>((top - hem) / 0.3f));
    for (int k = 0; k <= rings; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(rings);
      const float z = top + (hem - top) * t;
      // Between the knees (and lower the ankles): where the legs are at this height.
      V3 mid{};
      // For each leg, finds the point on the thigh (above the knee) or the shin at height z. The
      // clamp keeps it on the segment, the 0.1 floor guards a nearly level segment, and the two
      // points are averaged.
      for (int i = 0; i < 2; ++i) {
        const V3 a = hip[i], b = knee[i], c2 = ankleP[i];
        V3 at;
        if (z >= b.z) at = a + (b - a) * std::clamp((a.z - z) / std::max(0.1f, a.z - b.z), 0.0f, 1.0f);
        else at = b + (c2 - b) * std::clamp((b.z - z) / std::max(0.1f, b.z - c2.z), 0.0f, 1.0f);
        mid = mid + at * 0.5f;
      }
      // The ring is pulled 20% toward the waist in x and 10% in y, so the skirt only partly
      // follows the legs.
      const V3 centre{mid.x * 0.8f + waist.x * 0.2f, mid.y * 0.9f + waist.y * 0.1f, z};
      // A stride opens the knees front to back, and the skirt widens by 35% of that gap at the
      // hem. For example, a gap of 4 adds 1.4 at t = 1.
      const float spread = std::fabs(knee[0].y - knee[1].y) * 0.35f * t;
      // The radius grows linearly from the waist width. At t = 1 with flare 1.2 and scale 1, it
      // adds 1.8 * 1.2 + 1.2 = 3.36.
      const float r = (3.6f * s * d.bulk + 0.3f * d.belly) + t * (1.8f * s * d.robeFlare + d.robeFlare) ;
      f.Ellipsoid(centre, {r, 0, 0}, {0, r * 0.8f + spread, 0}, {0, 0, 1.2f}, d.top, kRobe);
      f.last().upright = 1.0f;
      // The apron covers only the upper 80% of the rings and sits on each ring's front surface.
      if (d.apron && t < 0.8f) {  // the apron lies over the skirt's front
        f.Ellipsoid(centre + V3{0, r * 0.8f + spread - 0.2f, 0}, {r * (0.5f + 0.15f * t), 0, 0}, {0, 0.7f, 0}, {0, 0, 1.2f},
                    d.apronColour, kRobe);
        f.last().upright = 1.0f;
      }
      // Only the hem ring gets the edge: 30 fur tufts or a trim band. (j * 7) % 3 cycles 0, 1, 2,
      // so the tuft sizes repeat 1, 1.25, 1.5 around the hem.
      if (k == rings && d.fur) {
        for (int j = 0; j < 30; ++j) {
          const float a = 2.0f * kPi * static_cast<float>(j) / 30.0f;
          const float tuft = 1.0f + 0.25f * static_cast<float>((j * 7) % 3);
          f.Sphere(centre + V3{std::cos(a) * r, std::sin(a) * (r * 0.8f + spread), 0.6f}, 1.25f * s * tuft, d.furColour, kRobe);
        }
      } else if (k == rings) {
        f.Ellipsoid(centre + V3{0, 0, 0.5f}, {r + 0.25f, 0, 0}, {0, r * 0.8f + spread + 0.25f, 0}, {0, 0, 0.6f}, d.trim, kRobe);
      }
    }
  }

  // Arms.
  V3 hand[2], elbowP[2];
  V3 foreDir[2];
  for (int i = 0; i < 2; ++i) {
    const int g = i == 0 ? kArmL : kArmR;
    // Both arm segments are built in the torso frame. The forearm adds the elbow bend to the swing
    // and spreads out 60% as far.
    const V3 upper = torso(LimbDir(pose.armSwing[i], pose.armOut[i], side[i]));
    const V3 lower = torso(LimbDir(pose.armSwing[i] + pose.elbow[i], pose.armOut[i] * 0.6f, side[i]));
    elbowP[i] = shoulder[i] + upper * upperArm;
    hand[i] = elbowP[i] + lower * foreArm;
    foreDir[i] = lower;
    const int sleeve = d.bareArms ? d.skin : d.top;
    f.Limb(shoulder[i], elbowP[i], 2.1f * s * d.bulk, 1.8f * s, sleeve, g);
    // Wide sleeves replace the forearm with a cloth cone reaching 72% of its length and a trim
    // cuff; the hand sphere below shows beneath it.
    if (d.wideSleeves) {
      f.Limb(elbowP[i], elbowP[i] + lower * (foreArm * 0.72f), 1.9f * s, 2.5f * s, d.top, g);
      f.Sphere(elbowP[i] + lower * (foreArm * 0.74f), 2.5f * s, d.trim, g);
    } else {
      // The forearm stops 0.8 short of the hand, leaving room for the cuff: fur, trim when
      // sleeved, and for bare arms the wrist wraps drawn below.
      f.Limb(elbowP[i], hand[i] - lower * 0.8f, 1.7f * s, 1.45f * s, d.bareArms ? d.skin : d.top, g);
      if (d.fur) f.Sphere(hand[i] - lower * 1.5f, 1.95f * s, d.furColour, g);
      else if (!d.bareArms) f.Sphere(hand[i] - lower * 1.3f, 1.6f * s, d.trim, g);
    }
    if (d.bareArms) f.Sphere(hand[i] - lower * 1.3f, 1.55f * s, d.trim, g);  // wrist wraps
    f.Sphere(hand[i], 1.45f * s, d.skin, g);
  }

  // Head and hair.
  const V3 headC = neck + torso(RotX(V3{0, 0.4f * s, headR * 0.95f}, pose.nod));
  // head maps a head-local offset through nod, then the torso frame, then adds headC. Subtracting
  // headC turns a call into a rotated direction, which is how the ellipsoid axes below are built.
  auto head = [&](V3 v) { return headC + torso(RotX(v, pose.nod)); };
  f.Limb(neck - torso({0, 0, 1.0f}), headC, 1.6f * s, 1.6f * s, d.skin, kHead);
  f.Sphere(headC, headR, d.skin, kHead, d.hair == Hair::Bald ? 0.35f : 0.0f);
  // Eyes: two dark dots on the face.
  for (float x : {-1.7f, 1.7f}) f.Sphere(head({x * s, headR * 0.86f, 0.1f * s}), 0.8f * s, d.eye, kHead);
  f.Sphere(head({0, headR * 0.96f, -0.9f * s}), 0.7f * s, d.skin, kHead);  // the nose
  // The hair: a cap over the top and the back (thinner for grey hair drawn back).
  if (d.hair == Hair::Bald) {
    // A shaven head: a dark shadow of stubble at the back, a knot of hair on the crown.
    f.Ellipsoid(head({0, -1.6f * s, -0.2f * s}), head({headR * 0.9f, 0, 0}) - headC, head({0, headR * 0.75f, 0}) - headC,
                head({0, 0, headR * 0.7f}) - headC, d.hairColour, kHead, 0.1f);
    // A small knot on the crown, set toward the back.
    f.Sphere(head({0, -headR * 0.45f, headR * 0.92f}), 1.3f * s, d.hairColour, kHead, 0.3f);
  } else if (d.hair == Hair::GreyBun)
    f.Ellipsoid(head({0, -1.4f * s, 1.6f * s}), head({headR + 0.1f, 0, 0}) - headC, head({0, headR * 0.9f, 0}) - headC,
                head({0, 0, headR * 0.8f}) - headC, d.hairColour, kHead, 0.2f);
  else
    f.Ellipsoid(head({0, -0.9f * s, 1.1f * s}), head({headR + 0.25f, 0, 0}) - headC, head({0, headR + 0.1f, 0}) - headC,
                head({0, 0, headR * 0.92f}) - headC, d.hairColour, kHead, 0.25f);
  // Each style adds pieces beyond the cap drawn above; Short and Bald add none.
  switch (d.hair) {
    case Hair::Topknot:
      f.Sphere(head({0, -0.9f * s, headR + 0.9f * s}), 1.6f * s, d.hairColour, kHead, 0.25f);
      break;
    case Hair::BunTail:
      f.Sphere(head({0, -1.8f * s, headR + 0.3f * s}), 2.2f * s, d.hairColour, kHead, 0.25f);
      // The tail hangs from the back of the head about 9 * s down.
      f.Limb(head({0, -headR, 0.5f * s}), head({0, -headR - 1.0f, -9.0f * s}), 1.9f * s, 0.8f * s, d.hairColour, kHead,
             0.2f);
      f.Sphere(head({1.8f * s, -1.4f * s, headR + 0.8f * s}), 0.8f * s, d.trim, kHead, 0.4f);  // a hairpin
      break;
    case Hair::GreyBun:
      f.Sphere(head({0, -1.5f * s, headR + 0.6f * s}), 1.9f * s, d.hairColour, kHead, 0.2f);
      break;
    case Hair::TwinBuns:
      for (float x : {-1.0f, 1.0f}) {
        // Each ribbon sits outside and below its bun.
        f.Sphere(head({x * 3.4f * s, -0.4f * s, headR * 0.95f}), 2.0f * s, d.hairColour, kHead, 0.25f);
        f.Sphere(head({x * 4.5f * s, -0.2f * s, headR * 0.62f}), 1.05f * s, d.trim, kHead, 0.3f);  // a ribbon
      }
      break;
    case Hair::Tuft:
      f.Sphere(head({0, 1.2f * s, headR + 0.2f * s}), 1.5f * s, d.hairColour, kHead, 0.25f);
      break;
    case Hair::Short:
    case Hair::Bald:
      break;
    case Hair::Shaggy:
      // Five clumps at angles from -1.2 to 1.2 rad are spread around the back of the head
      // (negative y), below the crown. At a = 0 the clump sits at x 0, y -0.7 * headR - 0.6.
      for (int k = 0; k < 5; ++k) {
        const float a = -1.2f + 0.6f * static_cast<float>(k);
        f.Sphere(head({std::sin(a) * headR * 0.9f, -std::cos(a) * headR * 0.7f - 0.6f, -1.0f * s}), 1.7f * s, d.hairColour,
                 kHead);
      }
      break;
  }
  if (d.beard) {
    // A Shaggy head gets a beard half as tall and set higher; any other hair gets the full beard.
    const bool full = d.hair != Hair::Shaggy;
    f.Ellipsoid(head({0, headR * 0.7f, full ? -3.4f * s : -2.8f * s}), head({2.3f * s, 0, 0}) - headC,
                head({0, 1.7f * s, 0}) - headC, head({0, 0, full ? 3.2f * s : 1.6f * s}) - headC, d.beardColour, kHead);
  }
  // The straw hat is a wide flat brim of radius 8.2 * s with a rounded crown above it. The
  // headband is a thin ring with tails trailing behind the head.
  switch (d.hat) {
    case Hat::Straw:
      f.Ellipsoid(head({0, 0, 2.3f * s}), head({8.2f * s, 0, 0}) - headC, head({0, 8.2f * s, 0}) - headC,
                  head({0, 0, 1.3f * s}) - headC, d.hatColour, kHead);
      f.Ellipsoid(head({0, 0, 3.6f * s}), head({4.0f * s, 0, 0}) - headC, head({0, 4.0f * s, 0}) - headC,
                  head({0, 0, 3.0f * s}) - headC, d.hatColour, kHead);
      break;
    case Hat::Cap:
      f.Ellipsoid(head({0, -0.3f * s, 2.0f * s}), head({headR + 0.4f, 0, 0}) - headC, head({0, headR + 0.4f, 0}) - headC,
                  head({0, 0, 2.9f * s}) - headC, d.hatColour, kHead, 0.3f);
      break;
    case Hat::Headband:
      f.Ellipsoid(head({0, 0, 2.6f * s}), head({headR - 0.1f, 0, 0}) - headC, head({0, headR - 0.1f, 0}) - headC,
                  head({0, 0, 0.75f * s}) - headC, d.hatColour, kHead);
      // Its tails fly behind.
      f.Limb(head({0.6f, -headR + 0.5f, 2.4f * s}), head({1.8f, -headR - 4.0f * s, -1.0f * s}), 0.8f * s, 0.6f * s, d.hatColour,
             kHead);
      break;
    case Hat::None:
      break;
  }

  // The sword: sheathed at the left hip, drawn in the right hand.
  if (d.sheath) {
    // The sheath sits outside the left hip (negative x) and slopes back and down in the torso
    // frame.
    const V3 at = pelvis + torso({-hipHalf - 1.6f * s, 0.5f * s, 2.6f * s});
    const V3 dir = torso(Normalised({-0.15f, -0.85f, -0.5f}));
    f.Limb(at - dir * 4.0f, at + dir * 9.0f, 0.9f * s, 0.8f * s, d.trim == d.top ? d.shoes : d.shoes, kCane);
    // swordOut is blended like every field, so the hilt here vanishes, and the drawn blade below
    // appears, once the blend passes 0.5. From rest (0) to ready (1), that happens halfway between
    // the two keys.
    if (pose.swordOut < 0.5f) {
      f.Limb(at - dir * 4.0f, at - dir * 5.2f, 1.3f * s, 1.3f * s, d.hilt, kCane, 0.5f);
      f.Limb(at - dir * 5.2f, at - dir * 8.6f, 0.75f * s, 0.75f * s, d.sash, kCane);
    }
  }
  // The spear is checked first, so a design with both spear and blade, such as the guard, never
  // draws a separate sword.
  if (d.spear) {
    // At rest it stands upright by the right hand, its butt on the ground;
    // levelled, it runs along the forearm, the point well ahead.
    const V3 grip = hand[1];
    V3 butt, tip;
    // Levelled, the spear follows the forearm's direction plus swordPitch, running 11 * s behind
    // the grip and 21 * s ahead. At rest it stands 47 * s tall from just above the ground.
    if (pose.swordOut >= 0.5f) {
      const V3 dir = Normalised(torso(LimbDir(pose.armSwing[1] + pose.elbow[1] + pose.swordPitch, pose.armOut[1] * 0.6f, 1)));
      butt = grip - dir * 11.0f * s;
      tip = grip + dir * 21.0f * s;
    } else {
      butt = {grip.x + 0.3f * s, grip.y + 0.6f * s, 0.3f};
      tip = butt + V3{0, 0.4f * s, 47.0f * s};
    }
    const V3 along = Normalised(tip - butt);
    // The shaft stops 3.2 * s short of the tip, where the tassel and the metal head take over.
    f.Limb(butt, tip - along * 3.2f * s, 0.55f * s, 0.5f * s, d.wood, kBlade);
    f.Sphere(tip - along * 3.4f * s, 1.2f * s, d.sash, kBlade);  // the tassel
    f.Limb(tip - along * 3.2f * s, tip, 0.8f * s, 0.15f * s, d.metal, kBlade, 0.9f);
    if (reach) {
      // The reach segment covers the last 8 * s of the spear: the head and part of the shaft.
      reach->bladeBase = tip - along * 8.0f * s;
      reach->bladeTip = tip;
    }
  } else if (d.blade && pose.swordOut >= 0.5f) {
    const V3 grip = hand[1];
    const V3 dir = Normalised(torso(LimbDir(pose.armSwing[1] + pose.elbow[1] + pose.swordPitch, pose.armOut[1] * 0.6f, 1)));
    // The grip is wood for broad blades and sash-coloured otherwise.
    f.Limb(grip - dir * 2.0f, grip + dir * 0.8f, 0.75f * s, 0.75f * s, d.broadBlade ? d.wood : d.sash, kBlade);
    f.Sphere(grip + dir * 1.2f, 1.25f * s, d.hilt, kBlade, 0.6f);
    // For the chief, 14 * 1.16 * 1.3 gives a sabre about 21.1 long.
    const float len = (d.broadBlade ? 14.0f : 16.0f) * s * d.bladeLength;
    if (d.broadBlade) {
      // A sabre: a flat blade, broadest near its point, its back curving
      // away from the edge, which leads the swing.
      const V3 edge = Normalised(torso(LimbDir(pose.armSwing[1] + pose.elbow[1] + pose.swordPitch + kPi / 2, pose.armOut[1] * 0.6f, 1)));
      const V3 flat = Normalised(Cross(dir, edge));
      // The width grows with bladeLength: the chief's 1.3 gives a factor of 0.95.
      const float wide = 1.3f * s * (0.8f + 0.5f * (d.bladeLength - 1.0f));
      // One thin ellipsoid is drawn per 0.35 * s of length. The chief's 21.1 at scale 1.16 gives
      // 52 steps, so 53 slices.
      const int steps = static_cast<int>(len / (0.35f * s));
      for (int k = 0; k <= steps; ++k) {
        const float u = static_cast<float>(k) / static_cast<float>(steps);
        // The width grows from 0.75 to 1.2 times wide along the blade, then falls to zero over the
        // last tenth by a square root. For example, u 0.975 gives a factor of 0.5.
        const float w = wide * (0.75f + 0.45f * u) * (u > 0.9f ? std::sqrt(std::max(0.0f, (1.0f - u) / 0.1f)) : 1.0f);
        // The - 0.9 * s * u * u term bends the back away from the edge toward the point. The +
        // 0.25 * w term moves each slice's centre toward the edge.
        const V3 at = grip + dir * (1.8f + (len - 1.8f) * u) - edge * (0.9f * s * u * u) + edge * (0.25f * w);
        // The 0.2 * s floor keeps the slices at the point from going flat.
        f.Ellipsoid(at, dir * (0.3f * s), edge * std::max(0.2f * s, w), flat * (0.28f * s), d.metal, kBlade, 0.7f);
      }
    } else {
      f.Limb(grip + dir * 1.8f, grip + dir * len, 0.65f * s, 0.35f * s, d.metal, kBlade, 0.9f);
    }
    if (reach) {
      reach->bladeBase = grip + dir * 1.8f;
      reach->bladeTip = grip + dir * len;
    }
  } else if (reach) {
    // With no weapon drawn, the blade's ends collapse onto the right hand.
    reach->bladeBase = reach->bladeTip = hand[1];
  }
  if (reach) {
    reach->hand = hand[1];
    reach->leftHand = hand[0];
  }
  // The cane runs from just above the right hand to the ground at z = 0, a little ahead of the
  // hand, with a knob on top.
  if (d.cane) {
    const V3 top = hand[1] + V3{0, 0, 1.0f};
    const V3 foot{hand[1].x + 0.5f, hand[1].y + 1.5f, 0.0f};
    f.Limb(top, foot, 0.75f * s, 0.6f * s, d.wood, kCane);
    f.Sphere(top + V3{0, 0, 0.6f}, 1.1f * s, d.wood, kCane);
  }
  if (d.staff) {  // taller than its bearer, planted ahead of him, a gourd tied below its head
    // The foot is planted on the ground ahead of the hand, and the top lies 47 * s from it along
    // the line through the hand. The gourd is two spheres tied below the top.
    const V3 foot{hand[1].x + 1.4f * s, hand[1].y + 2.2f * s, 0.0f};
    const V3 top = foot + Normalised(hand[1] - foot) * 47.0f * s;
    f.Limb(foot, top, 0.6f * s, 0.75f * s, d.wood, kCane);
    f.Sphere(top, 1.2f * s, d.wood, kCane);
    f.Sphere(top + V3{0.9f * s, 0.6f * s, -3.0f * s}, 1.25f * s, d.hilt, kCane, 0.4f);
    f.Sphere(top + V3{0.9f * s, 0.6f * s, -1.5f * s}, 0.8f * s, d.hilt, kCane, 0.4f);
  }
  if (d.rod) {  // over the right shoulder, the line hanging from its tip
    // The rod's direction is fixed in the torso frame, while the line drops 7 * s straight down in
    // world z.
    const V3 dir = torso(Normalised({0.22f, -0.5f, 0.84f}));
    const V3 tip = hand[1] + dir * 26.0f * s;
    f.Limb(hand[1] - dir * 2.0f * s, tip, 0.5f * s, 0.22f * s, d.wood, kCane);
    f.Limb(tip, tip + V3{0, 0, -7.0f * s}, 0.16f * s, 0.16f * s, d.trim, kCane);
  }
  if (d.bundle) {  // firewood tied across the back
    // Four sticks are stacked 1.7 * s apart starting 7.5 * s up the torso. Every other stick is
    // pushed 0.9 * s further back, and each slopes 0.8 * s upward across the back; a vertical cord
    // binds them.
    for (int k = 0; k < 4; ++k) {
      const float z = (7.5f + 1.7f * static_cast<float>(k)) * s;
      const float dy = (k % 2) * 0.9f * s;
      f.Limb(pelvis + torso({-5.2f * s, -3.4f * s * d.bulk - dy, z}), pelvis + torso({5.4f * s, -3.4f * s * d.bulk - dy, z + 0.8f * s}),
             0.95f * s, 0.85f * s, d.wood, kCane);
    }
    f.Limb(pelvis + torso({0.3f * s, -4.5f * s * d.bulk, 6.5f * s}), pelvis + torso({0.3f * s, -4.5f * s * d.bulk, 14.0f * s}),
           0.5f * s, 0.5f * s, d.trim, kCane);
  }
  (void)foreDir;
  (void)elbowP;
  return f;
}

// ------------------------------------------------------------------ actions

namespace {

constexpr int kStandFrames = 64;  // about a second: a slow breath
constexpr int kStandPoses = 8;
constexpr int kWalkFrames = 8;    // one frame a step: two strides a cell
constexpr int kRunFrames = 8;
constexpr int kGestureFrames = 32;
// The five counts total 136, which must stay within u8 because CharacterActionFrames narrows the
// total to u8.
constexpr int kStrikeFrames = 24;

}  // namespace

// t runs over one breath, and breathe goes 0, 1, 0. At t = 0.5 that gives armOut 0.19 and nod
// 0.02. The prop and strike checks run in order and later ones overwrite arm fields, so the Cleave
// and beard-with-Punch settings win wherever they overlap.
Pose Standing(const Design& d, float t) {
  Pose p;
  p.breathe = 0.5f - 0.5f * std::cos(2.0f * kPi * t);
  p.armOut[0] = p.armOut[1] = 0.16f + 0.03f * p.breathe;
  p.nod = 0.05f - 0.03f * p.breathe;
  if (d.sheath) {  // the left hand rests on the hilt
    p.armSwing[0] = 0.35f;
    p.armOut[0] = 0.42f;
    p.elbow[0] = 0.9f;
  }
  if (d.cane) {
    p.armSwing[1] = 0.5f;
    p.elbow[1] = 0.5f;
  }
  if (d.staff) {  // the right hand out on the staff
    p.armSwing[1] = 0.45f;
    p.armOut[1] = 0.5f;
    p.elbow[1] = 0.9f;
  }
  if (d.spear) {  // the right hand holds the spear upright
    p.armSwing[1] = 0.35f;
    p.armOut[1] = 0.3f;
    p.elbow[1] = 0.85f;
  }
  if (d.rod) {  // the right hand at the shoulder, on the rod
    p.armSwing[1] = 0.55f;
    p.armOut[1] = 0.25f;
    p.elbow[1] = 1.7f;
  }
  if (d.strike == Strike::Sabre || d.strike == Strike::Spear) p.stance = 0.25f;
  if (d.strike == Strike::Cleave) {  // feet planted wide, the great sabre held low at his side
    p.stance = 0.4f;
    p.swordOut = 1;
    p.armSwing[1] = 0.25f;
    p.armOut[1] = 0.3f;
    p.elbow[1] = 0.35f;
    p.swordPitch = 0.2f;
    p.armOut[0] = 0.45f;
    p.elbow[0] = 0.7f;
  }
  // Among the designs here, only the master has both a beard and Punch.
  if (d.beard && d.strike == Strike::Punch) {  // hands clasped behind
    p.armSwing[0] = p.armSwing[1] = -0.35f;
    p.elbow[0] = p.elbow[1] = 0.9f;
    p.armOut[0] = p.armOut[1] = 0.3f;
  }
  return p;
}

namespace {

// t covers one cycle. The legs run half a cycle apart, and each arm swings opposite to the leg on
// its side.
Pose Walking(const Design& d, float t, bool run) {
  Pose p;
  const float a = 2.0f * kPi * t;
  const float swing = run ? 0.7f : 0.42f;
  for (int i = 0; i < 2; ++i) {
    const float ph = a + (i == 0 ? 0.0f : kPi);
    p.legSwing[i] = swing * std::sin(ph);
    // The knee folds while the leg comes forward.
    p.knee[i] = (run ? 0.3f : 0.1f) + (run ? 1.15f : 0.65f) * std::pow(std::max(0.0f, std::cos(ph)), 1.5f);
    p.armSwing[i] = (run ? 0.55f : 0.35f) * -std::sin(ph) + (run ? 0.25f : 0.0f);
    // Running fixes the elbow at 1.5. Walking starts at 0.3 and bends up to 0.15 more while that
    // arm swings forward.
    p.elbow[i] = run ? 1.5f : 0.3f + 0.15f * std::max(0.0f, -std::sin(ph));
  }
  p.lean = run ? 0.22f : 0.04f;
  p.twist = (run ? -0.14f : -0.08f) * std::sin(a);
  // A walk dips the pelvis by up to 0.2 twice a cycle. A run instead lifts the body by up to 2.2
  // twice a cycle, on the positive half of sin(2a + 0.6).
  p.rootZ = run ? 0.0f : -0.2f * std::fabs(std::sin(a));
  p.lift = run ? 2.2f * std::max(0.0f, std::sin(2.0f * a + 0.6f)) : 0.0f;
  if (d.cane) {
    p.armSwing[1] = 0.5f + 0.15f * std::sin(a);
    p.elbow[1] = 0.5f;
  }
  // The staff and the spear keep their standing grip, swaying 0.1 with the step.
  if (d.staff || d.spear) {
    p.armSwing[1] = (d.staff ? 0.45f : 0.35f) + 0.1f * std::sin(a);
    p.armOut[1] = d.staff ? 0.5f : 0.3f;
    p.elbow[1] = d.staff ? 0.9f : 0.85f;
  }
  if (d.rod) {
    p.armSwing[1] = 0.55f;
    p.armOut[1] = 0.25f;
    p.elbow[1] = 1.7f;
  }
  if (d.strike == Strike::Cleave) {  // the great sabre carried at his side
    p.swordOut = 1;
    p.armSwing[1] = 0.25f + 0.1f * std::sin(a);
    p.armOut[1] = 0.3f;
    p.elbow[1] = 0.35f;
    p.swordPitch = 0.2f;
  }
  // The hand rests on the hilt only when walking; running leaves both arms to swing.
  if (d.sheath && !run) {
    p.armSwing[0] = 0.35f;
    p.armOut[0] = 0.42f;
    p.elbow[0] = 0.9f;
  }
  return p;
}

// Every gesture begins and ends on Standing(d, 0), the first stand pose, so the loop returns to
// rest.
Pose Gesturing(const Design& d, float t) {
  const Pose rest = Standing(d, 0);
  Pose p = rest;
  switch (d.gesture) {
    case Gesture::Salute: {  // fist in palm before the chest, a bow
      Pose bow = rest;
      bow.lean = 0.42f;
      bow.nod = 0.3f;
      for (int i = 0; i < 2; ++i) {
        bow.armSwing[i] = 1.05f;
        bow.armOut[i] = 0.05f;
        bow.elbow[i] = 1.25f;
      }
      Pose raised = bow;
      raised.lean = 0.05f;
      raised.nod = 0.0f;
      // The figure rises, bows, holds the bow from 0.45 to 0.7, rises again and returns to rest.
      return Along({{0.0f, rest}, {0.22f, raised}, {0.45f, bow}, {0.7f, bow}, {0.85f, raised}, {1.0f, rest}}, t);
    }
    case Gesture::Wave: {
      // With the right hand, unless it holds a cane, a staff or a rod.
      const int w = d.cane || d.staff || d.rod || d.spear ? 0 : 1;
      Pose up = rest;
      up.armSwing[w] = 2.2f;
      up.armOut[w] = 0.7f;
      up.elbow[w] = 0.5f;
      Pose other = up;
      other.elbow[w] = 1.1f;
      // The elbow alternates between 0.5 and 1.1 three times with the arm held up.
      return Along({{0.0f, rest}, {0.2f, up}, {0.35f, other}, {0.5f, up}, {0.65f, other}, {0.8f, up}, {1.0f, rest}}, t);
    }
    case Gesture::Nod: {
      Pose down = rest;
      down.nod = 0.5f;
      down.lean += 0.12f;
      // The head dips twice, returning to rest between the dips.
      return Along({{0.0f, rest}, {0.3f, down}, {0.5f, rest}, {0.75f, down}, {1.0f, rest}}, t);
    }
    case Gesture::Taunt: {
      Pose up = rest;
      up.armSwing[0] = 2.6f;
      up.armOut[0] = 0.35f;
      up.elbow[0] = 0.9f;
      up.lean = -0.12f;
      up.nod = -0.2f;
      up.swordOut = 1;
      up.armSwing[1] = 0.6f;
      up.elbow[1] = 0.5f;
      up.swordPitch = 0.8f;
      Pose shake = up;
      shake.elbow[0] = 0.4f;
      // The left fist is raised and shaken while the right hand holds the blade up at pitch 0.8.
      // For a figure whose rest has swordOut 0, the blade appears partway to t = 0.25.
      return Along({{0.0f, rest}, {0.25f, up}, {0.4f, shake}, {0.55f, up}, {0.7f, shake}, {1.0f, rest}}, t);
    }
  }
  // Reached only if the gesture matches no case above.
  return p;
}

}  // namespace

// Sword, sabre and cleave share one sequence: ready by 0.12, raised by 0.35, the cut at 0.5 held
// to 0.75, then back through ready to rest.
Pose Striking(const Design& d, float t) {
  const Pose rest = Standing(d, 0);
  switch (d.strike) {
    case Strike::Sword:
    case Strike::Sabre:
    case Strike::Cleave: {
      Pose ready = rest;
      ready.swordOut = 1;
      ready.stance = 0.35f;
      ready.armSwing[1] = 0.7f;
      ready.elbow[1] = 0.6f;
      ready.swordPitch = 0.9f;
      ready.armSwing[0] = 0.4f;
      ready.elbow[0] = 0.8f;
      Pose raise = ready;
      raise.armSwing[1] = 2.75f;
      raise.armOut[1] = 0.25f;
      raise.elbow[1] = 0.7f;
      raise.swordPitch = 0.5f;
      raise.lean = -0.12f;
      raise.twist = 0.35f;
      raise.armSwing[0] = -0.3f;
      Pose cut = ready;
      cut.armSwing[1] = 0.85f;
      cut.armOut[1] = 0.05f;
      cut.elbow[1] = 0.05f;
      cut.swordPitch = 0.25f;
      cut.lean = 0.3f;
      cut.twist = -0.4f;
      cut.legSwing[1] = 0.55f;
      cut.legSwing[0] = -0.35f;
      cut.knee[1] = 0.5f;
      cut.armSwing[0] = -0.6f;
      cut.armOut[0] = 0.5f;
      // The keys were copied before this point, so only raise and cut change; ready stays shared.
      if (d.strike == Strike::Cleave) {  // a heavier blow: higher, further, lower
        raise.armSwing[1] = 3.0f;
        raise.lean = -0.22f;
        cut.lean = 0.42f;
        cut.stance = 0.6f;
        cut.armSwing[1] = 0.7f;
      }
      return Along({{0.0f, rest}, {0.12f, ready}, {0.35f, raise}, {0.5f, cut}, {0.75f, cut}, {0.9f, ready}, {1.0f, rest}}, t);
    }
    case Strike::Spear: {  // the spear levelled, then a lunging thrust
      Pose ready = rest;
      ready.swordOut = 1;
      ready.stance = 0.45f;
      ready.armSwing[1] = 1.0f;
      ready.armOut[1] = 0.15f;
      ready.elbow[1] = 1.3f;
      ready.swordPitch = -0.75f;
      ready.armSwing[0] = 0.9f;
      ready.elbow[0] = 0.6f;
      ready.twist = -0.3f;
      Pose thrust = ready;
      thrust.armSwing[1] = 1.5f;
      thrust.elbow[1] = 0.1f;
      thrust.swordPitch = -0.05f;
      thrust.twist = 0.3f;
      thrust.lean = 0.3f;
      // rootY moves the pelvis, and with it the whole body, 3 units forward in the lunge.
      thrust.rootY = 3.0f;
      thrust.legSwing[1] = 0.6f;
      thrust.knee[1] = 0.5f;
      thrust.legSwing[0] = -0.45f;
      return Along({{0.0f, rest}, {0.2f, ready}, {0.45f, thrust}, {0.7f, thrust}, {0.85f, ready}, {1.0f, rest}}, t);
    }
    case Strike::Palm:
    case Strike::Punch: {
      // A punch takes the deeper stance (0.8 against 0.4) but the shorter step.
      const bool punch = d.strike == Strike::Punch;
      Pose draw = rest;
      draw.stance = punch ? 0.8f : 0.4f;
      draw.armSwing[1] = 0.2f;
      draw.elbow[1] = 1.9f;
      draw.armOut[1] = 0.2f;
      draw.armSwing[0] = 0.9f;
      draw.elbow[0] = 0.9f;
      draw.twist = 0.35f;
      Pose hit = draw;
      hit.armSwing[1] = 1.5f;
      hit.elbow[1] = 0.0f;
      hit.armOut[1] = 0.0f;
      hit.armSwing[0] = -0.2f;
      hit.elbow[0] = 1.8f;
      hit.twist = -0.45f;
      hit.lean = 0.12f;
      hit.legSwing[1] = punch ? 0.2f : 0.5f;
      hit.legSwing[0] = punch ? -0.1f : -0.3f;
      return Along({{0.0f, rest}, {0.25f, draw}, {0.45f, hit}, {0.7f, hit}, {1.0f, rest}}, t);
    }
    case Strike::Hop: {  // a startled little jump, arms thrown up
      Pose crouch = rest;
      crouch.stance = 0.5f;
      crouch.lean = 0.2f;
      Pose up = rest;
      up.lift = 4.0f;
      up.armSwing[0] = up.armSwing[1] = 2.4f;
      up.armOut[0] = up.armOut[1] = 0.5f;
      up.elbow[0] = up.elbow[1] = 0.4f;
      up.knee[0] = up.knee[1] = 0.5f;
      up.legSwing[0] = up.legSwing[1] = 0.25f;
      up.nod = -0.2f;
      // A cane or staff keeps the right hand low, and the hop rises only 1.5 instead of 4.
      if (d.cane || d.staff) {
        up.armSwing[1] = d.staff ? 0.5f : 0.8f;
        up.lift = 1.5f;
      }
      if (d.rod) up.armSwing[1] = 1.3f;
      return Along({{0.0f, rest}, {0.2f, crouch}, {0.45f, up}, {0.7f, crouch}, {1.0f, rest}}, t);
    }
  }
  return rest;
}

// The radius follows scale and bulk, adds 1 for a robe and shrinks 0.35 per unit of lift. The
// chief at rest gets 9.5 * 1.16 * 1.16 + 1, about 13.8; at the top of a hop (lift 4) it would lose
// 1.4.
ShadowShape ShadowFor(const Design& d, const Pose& p) {
  ShadowShape s;
  s.radius = 9.5f * d.scale * (0.6f + 0.4f * d.bulk) + (d.robe > 0 ? 1.0f : 0.0f) - 0.35f * p.lift;
  return s;
}

}  // namespace people

using namespace people;

const std::array<u32, kCharacterShapeCount>& CharacterShapes() {
  static const std::array<u32, kCharacterShapeCount> shapes = {2, 3, 4, 60, 61, 62, 63, 64, 65, 130, 131, 132};
  return shapes;
}

// Index 0 holds the total, 136, followed by stand, walk, run, gesture and strike, in action order.
std::array<u8, 6> CharacterActionFrames() {
  return {static_cast<u8>(kStandFrames + kWalkFrames + kRunFrames + kGestureFrames + kStrikeFrames), kStandFrames,
          kWalkFrames, kRunFrames, kGestureFrames, kStrikeFrames};
}

CharacterFrame RenderCharacterFrame(u32 shape, int facing, int action, int frame) {
  const Character& c = CharacterOf(shape);
  const std::array<u8, 6> counts = CharacterActionFrames();
  const int n = counts[static_cast<std::size_t>(action + 1)];
  Pose pose;
  switch (action) {
    case 0: {
      // Eight poses along the breath, each held for a few frames.
      const int step = frame * kStandPoses / n;
      pose = Standing(c.design, static_cast<float>(step) / kStandPoses);
      break;
    }
    // t runs from 0 to 0.875 in eighths, so the last frame leads back into the first.
    case 1: pose = Walking(c.design, static_cast<float>(frame) / static_cast<float>(n), false); break;
    case 2: pose = Walking(c.design, static_cast<float>(frame) / static_cast<float>(n), true); break;
    // Rounding the frame down to even renders frames in pairs, the same pairs PoseKey merges.
    // Dividing by n - 2 makes the last pair land on t = 1 (30/30 for gestures, 22/22 for strikes),
    // which is the rest pose.
    case 3: pose = Gesturing(c.design, static_cast<float>(frame / 2 * 2) / static_cast<float>(n - 2)); break;
    default: pose = Striking(c.design, static_cast<float>(frame / 2 * 2) / static_cast<float>(n - 2)); break;
  }
  // Dress is called without a Reach, so only the figure is built.
  const FigureFrame f = RenderFigure(Dress(c.design, pose), facing, c.palette, ShadowFor(c.design, pose));
  return {f.image, f.feetX, f.feetY, c.palette.Stored()};
}

}  // namespace velqara::demo
