// The battle's fighters: the people of the map (the same bodies, clothes
// and colours) three times larger, turned toward the other side and a
// little toward the viewer: the party faces right, the opponents left. Each set stands on guard
// breathing (pose 0), recoils from a blow (1) and strikes two ways (2, 3);
// the blows land on the hit frames written in the poses' "z" files, at the
// point where the blade, fist or palm reaches. The hero's cuts trail
// a glowing arc, the second part of their frames, drawn by adding light.
//
// Frames advance every logic step (43 ms) while a party fighter stands or
// recoils and every second step otherwise, so a party fighter's breath
// shows each of its eight poses four times, an opponent's twice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "content/battle_files.h"
#include "demo/art.h"
#include "demo/demo.h"
#include "demo/light.h"
#include "demo/people.h"
#include "demo/places.h"

namespace velqara::demo {
namespace {

using namespace people;

constexpr float kScale = 3.2f;
constexpr int kCanvasW = 280, kCanvasH = 260, kFeetY = 224;
constexpr int kBreaths = 8;
constexpr float kBodyHalfWidth = 22;

// One set: the world's shape whose body it shows, its side, and the set
// number that shows the same (the hero's set with story flag 44 set, the
// master's with flag 49), 0 for none.
struct SetPlan {
  u32 set;
  u32 shape;
  bool party;
  u32 copy;
};
constexpr SetPlan kSets[] = {{21, 2, true, 20},           {80, 3, true, 0},
                             {40, 4, true, 41},           {130, 130, false, 0},
                             {kChiefFighterSet, kChiefShape, false, 0}, {kLackeyFighterSet, kLackeyShape, false, 0}};

// ------------------------------------------------------------------ poses

Pose Guard(const Design& d, float breath) {
  Pose p = Standing(d, 0);
  p.breathe = breath;
  switch (d.strike) {
    case Strike::Sword:
      p.stance = 0.55f;
      p.swordOut = 1;
      p.armSwing[1] = 1.0f, p.elbow[1] = 0.45f, p.armOut[1] = 0.15f, p.swordPitch = 0.55f;
      p.armSwing[0] = 0.75f, p.armOut[0] = 0.35f, p.elbow[0] = 1.25f;  // the left hand before the chest
      p.twist = 0.3f, p.lean = 0.06f;
      p.legSwing[1] = 0.3f, p.legSwing[0] = -0.3f;
      break;
    case Strike::Palm:
      p.stance = 0.5f;
      p.armSwing[1] = 1.25f, p.elbow[1] = 0.35f, p.armOut[1] = 0.1f;
      p.armSwing[0] = 0.75f, p.elbow[0] = 1.55f, p.armOut[0] = 0.25f;
      p.twist = 0.25f;
      p.legSwing[1] = 0.35f, p.legSwing[0] = -0.25f;
      break;
    case Strike::Punch:
      p.stance = 0.85f;
      p.armSwing[1] = 0.55f, p.elbow[1] = 1.75f, p.armOut[1] = 0.25f;
      p.armSwing[0] = 1.15f, p.elbow[0] = 0.8f, p.armOut[0] = 0.15f;
      p.twist = -0.15f, p.lean = 0.1f;
      break;
    case Strike::Sabre:
    case Strike::Hop:
      p.stance = 0.5f;
      p.swordOut = 1;
      p.armSwing[1] = 2.1f, p.elbow[1] = 0.9f, p.armOut[1] = 0.35f, p.swordPitch = 0.5f;
      p.armSwing[0] = 0.95f, p.elbow[0] = 0.6f, p.armOut[0] = 0.3f;
      p.lean = 0.14f, p.twist = 0.2f;
      p.legSwing[1] = -0.2f, p.legSwing[0] = 0.35f;
      break;
    case Strike::Cleave:  // squat and wide, the great sabre over the shoulder, glaring from under his brows
      p.stance = 0.85f;
      p.swordOut = 1;
      p.armSwing[1] = 0.85f, p.elbow[1] = 1.35f, p.armOut[1] = 0.35f, p.swordPitch = 2.15f;
      p.armSwing[0] = 0.55f, p.elbow[0] = 1.0f, p.armOut[0] = 0.45f;
      p.lean = 0.2f, p.nod = 0.12f, p.twist = 0.15f;
      p.legSwing[1] = -0.15f, p.legSwing[0] = 0.3f;
      break;
    case Strike::Spear:  // the spear levelled at the foe in both hands
      p.stance = 0.55f;
      p.swordOut = 1;
      p.armSwing[1] = 0.85f, p.elbow[1] = 1.05f, p.armOut[1] = 0.2f, p.swordPitch = -0.15f;
      p.armSwing[0] = 1.2f, p.elbow[0] = 0.35f, p.armOut[0] = -0.4f;
      p.twist = 0.35f, p.lean = 0.08f;
      p.legSwing[1] = -0.3f, p.legSwing[0] = 0.35f;
      break;
  }
  // The breath lifts the arms a little and settles the body.
  p.rootZ -= 0.35f * breath;
  p.armSwing[0] += 0.05f * breath;
  p.armSwing[1] += 0.04f * breath;
  p.nod += 0.04f * breath;
  return p;
}

Pose Recoil(const Design& d) {
  Pose p = Guard(d, 0);
  if (d.strike == Strike::Cleave) {  // he hardly gives ground
    p.lean = -0.15f, p.nod = -0.25f, p.rootY = -1.2f;
    p.twist -= 0.25f;
    p.armOut[0] = 0.6f;
    return p;
  }
  p.lean = -0.4f, p.nod = -0.35f, p.rootY = -2.5f;
  p.twist -= 0.35f;
  p.armSwing[0] = 0.5f, p.armOut[0] = 0.7f, p.elbow[0] = 0.5f;
  p.armSwing[1] = std::min(p.armSwing[1], 1.1f), p.armOut[1] = 0.6f;
  p.stance = 0.75f;
  p.legSwing[1] = 0.45f, p.legSwing[0] = -0.45f;
  return p;
}

// A strike: keyframes by frame number over `frames` frames, and where its
// blows land.
enum class Contact { Blade, Hand };
enum class Glow { None, Steel, Ember };
struct Attack {
  std::vector<std::pair<int, Pose>> keys;
  std::vector<int> hits;  // frame numbers (from 0) where blows land
  Contact contact = Contact::Hand;
  Glow trail = Glow::None;  // a glowing arc behind the blade
  int shock = -1;           // the frame the blow strikes the ground: dust and light burst from it
};

Attack AttackOf(const Design& d, int which, int frames) {
  const Pose guard = Guard(d, 0);
  const int last = frames - 1;
  // Frame numbers for fractions of the pose.
  auto f = [last](float t) { return static_cast<int>(std::lround(t * static_cast<float>(last))); };
  Attack a;
  switch (d.strike) {
    case Strike::Sword:
      a.contact = Contact::Blade;
      a.trail = Glow::Steel;
      if (which == 0) {  // a rising step and a diagonal cut
        Pose wind = guard;
        wind.armSwing[1] = 2.9f, wind.armOut[1] = 0.3f, wind.elbow[1] = 0.5f, wind.swordPitch = 0.6f;
        wind.twist = -0.35f, wind.lean = -0.1f, wind.rootY = -1.0f;
        wind.armSwing[0] = 0.9f, wind.armOut[0] = 0.4f, wind.elbow[0] = 0.6f;
        Pose cut = guard;
        cut.armSwing[1] = 1.45f, cut.elbow[1] = 0.05f, cut.armOut[1] = 0.1f, cut.swordPitch = 0.05f;
        cut.twist = 0.45f, cut.lean = 0.3f, cut.rootY = 5.0f;
        cut.legSwing[1] = 0.8f, cut.knee[1] = 0.6f, cut.legSwing[0] = -0.55f;
        cut.armSwing[0] = -0.4f, cut.armOut[0] = 0.7f, cut.elbow[0] = 0.4f;
        Pose through = cut;
        through.armSwing[1] = 0.7f, through.swordPitch = 0.3f, through.twist = 0.6f;
        a.keys = {{0, guard}, {f(0.3f), wind}, {f(0.45f), cut}, {f(0.65f), through}, {last, guard}};
        a.hits = {f(0.45f)};
      } else {  // two quick thrusts from a lunge
        Pose draw = guard;
        draw.armSwing[1] = 1.1f, draw.elbow[1] = 1.3f, draw.swordPitch = -0.85f;
        draw.twist = -0.3f, draw.stance = 0.7f;
        Pose thrust = guard;
        thrust.armSwing[1] = 1.5f, thrust.elbow[1] = 0.0f, thrust.armOut[1] = 0.05f, thrust.swordPitch = 0.0f;
        thrust.twist = 0.55f, thrust.lean = 0.25f, thrust.rootY = 6.0f;
        thrust.legSwing[1] = 0.95f, thrust.knee[1] = 0.9f, thrust.legSwing[0] = -0.7f;
        thrust.armSwing[0] = -0.3f, thrust.armOut[0] = 0.8f, thrust.elbow[0] = 0.9f;
        Pose again = thrust;
        again.armSwing[1] = 1.3f, again.elbow[1] = 0.9f, again.swordPitch = -0.6f, again.rootY = 4.5f;
        a.keys = {{0, guard}, {f(0.2f), draw}, {f(0.35f), thrust}, {f(0.5f), again}, {f(0.65f), thrust}, {f(0.85f), draw},
                  {last, guard}};
        a.hits = {f(0.35f), f(0.65f)};
      }
      break;
    case Strike::Palm:
      a.contact = Contact::Hand;
      if (which == 0) {  // a step and an open palm
        Pose draw = guard;
        draw.armSwing[1] = 0.3f, draw.elbow[1] = 1.9f, draw.armOut[1] = 0.25f;
        draw.twist = -0.4f, draw.stance = 0.65f;
        Pose hit = guard;
        hit.armSwing[1] = 1.5f, hit.elbow[1] = 0.0f, hit.armOut[1] = 0.05f;
        hit.armSwing[0] = 0.3f, hit.elbow[0] = 1.6f;
        hit.twist = 0.5f, hit.lean = 0.18f, hit.rootY = 5.0f;
        hit.legSwing[1] = 0.75f, hit.knee[1] = 0.5f, hit.legSwing[0] = -0.45f;
        a.keys = {{0, guard}, {f(0.3f), draw}, {f(0.45f), hit}, {f(0.7f), hit}, {last, guard}};
        a.hits = {f(0.45f)};
      } else {  // a leap and both palms at once
        Pose gather = guard;
        gather.stance = 0.85f, gather.lean = 0.15f, gather.twist = 0.0f;
        gather.armSwing[0] = gather.armSwing[1] = 0.35f, gather.elbow[0] = gather.elbow[1] = 1.9f;
        gather.armOut[0] = gather.armOut[1] = 0.35f;
        Pose leap = gather;
        leap.lift = 5.0f, leap.rootY = 4.0f, leap.stance = 0.3f, leap.lean = 0.05f;
        leap.armSwing[0] = leap.armSwing[1] = 1.0f, leap.elbow[0] = leap.elbow[1] = 1.2f;
        Pose push = guard;
        push.stance = 0.55f, push.twist = 0.1f, push.lean = 0.2f, push.rootY = 7.0f;
        push.armSwing[0] = push.armSwing[1] = 1.5f, push.elbow[0] = push.elbow[1] = 0.0f;
        push.armOut[0] = push.armOut[1] = 0.12f;
        push.legSwing[1] = 0.7f, push.knee[1] = 0.5f, push.legSwing[0] = -0.5f;
        a.keys = {{0, guard}, {f(0.2f), gather}, {f(0.35f), leap}, {f(0.5f), push}, {f(0.75f), push}, {last, guard}};
        a.hits = {f(0.5f)};
      }
      break;
    case Strike::Punch:
      a.contact = Contact::Hand;
      if (which == 0) {  // a straight punch from the horse stance
        Pose draw = guard;
        draw.armSwing[1] = 0.25f, draw.elbow[1] = 2.0f, draw.twist = -0.45f;
        Pose hit = guard;
        hit.armSwing[1] = 1.5f, hit.elbow[1] = 0.0f, hit.armOut[1] = 0.05f;
        hit.armSwing[0] = 0.2f, hit.elbow[0] = 2.0f;
        hit.twist = 0.55f, hit.lean = 0.2f, hit.rootY = 4.0f;
        hit.legSwing[1] = 0.4f, hit.legSwing[0] = -0.3f;
        a.keys = {{0, guard}, {f(0.3f), draw}, {f(0.45f), hit}, {f(0.7f), hit}, {last, guard}};
        a.hits = {f(0.45f)};
      } else {  // a jab and a cross
        Pose jab = guard;
        jab.armSwing[0] = 1.5f, jab.elbow[0] = 0.0f, jab.armOut[0] = 0.05f, jab.twist = -0.4f, jab.rootY = 3.0f;
        Pose cross = guard;
        cross.armSwing[1] = 1.5f, cross.elbow[1] = 0.0f, cross.armOut[1] = 0.05f;
        cross.armSwing[0] = 0.3f, cross.elbow[0] = 1.9f;
        cross.twist = 0.6f, cross.lean = 0.25f, cross.rootY = 5.0f;
        cross.legSwing[1] = 0.5f, cross.legSwing[0] = -0.4f;
        a.keys = {{0, guard}, {f(0.25f), jab}, {f(0.4f), guard}, {f(0.6f), cross}, {f(0.8f), cross}, {last, guard}};
        a.hits = {f(0.25f), f(0.6f)};
      }
      break;
    case Strike::Sabre:
    case Strike::Hop:
      a.contact = Contact::Blade;
      if (which == 0) {  // an overhead chop
        Pose raise = guard;
        raise.armSwing[1] = 2.95f, raise.elbow[1] = 0.6f, raise.armOut[1] = 0.2f, raise.swordPitch = 0.5f;
        raise.lean = -0.2f, raise.twist = -0.3f;
        raise.armSwing[0] = 0.4f;
        Pose chop = guard;
        chop.armSwing[1] = 1.3f, chop.elbow[1] = 0.05f, chop.armOut[1] = 0.05f, chop.swordPitch = 0.15f;
        chop.lean = 0.4f, chop.twist = 0.35f, chop.rootY = 5.0f;
        chop.legSwing[0] = 0.8f, chop.knee[0] = 0.6f, chop.legSwing[1] = -0.5f;
        chop.armSwing[0] = -0.4f, chop.armOut[0] = 0.5f;
        a.keys = {{0, guard}, {f(0.3f), raise}, {f(0.45f), chop}, {f(0.75f), chop}, {last, guard}};
        a.hits = {f(0.45f)};
      } else {  // a wide sweep across
        Pose back = guard;
        back.armSwing[1] = 1.3f, back.armOut[1] = 1.3f, back.elbow[1] = 0.3f, back.swordPitch = 0.2f;
        back.twist = -0.8f, back.stance = 0.7f;
        Pose sweep = back;
        sweep.armOut[1] = 0.1f, sweep.armSwing[1] = 1.5f;
        sweep.twist = 0.6f, sweep.lean = 0.25f, sweep.rootY = 5.0f;
        sweep.legSwing[0] = 0.7f, sweep.knee[0] = 0.5f, sweep.legSwing[1] = -0.4f;
        a.keys = {{0, guard}, {f(0.3f), back}, {f(0.5f), sweep}, {f(0.75f), sweep}, {last, guard}};
        a.hits = {f(0.5f)};
      }
      break;
    case Strike::Cleave:
      a.contact = Contact::Blade;
      if (which == 0) {  // the great sabre swept wide across, the body turning behind it
        Pose back = guard;
        back.armSwing[1] = 1.35f, back.armOut[1] = 1.45f, back.elbow[1] = 0.35f, back.swordPitch = 0.15f;
        back.armSwing[0] = 1.1f, back.armOut[0] = -0.2f, back.elbow[0] = 1.2f;
        back.twist = -0.95f, back.lean = 0.05f, back.nod = 0.05f, back.stance = 0.75f;
        Pose sweep = back;
        sweep.armOut[1] = 0.05f, sweep.armSwing[1] = 1.55f, sweep.elbow[1] = 0.05f, sweep.swordPitch = 0.05f;
        sweep.armSwing[0] = -0.3f, sweep.armOut[0] = 0.8f, sweep.elbow[0] = 0.5f;
        sweep.twist = 0.55f, sweep.lean = 0.3f, sweep.rootY = 6.0f;
        sweep.legSwing[0] = 0.75f, sweep.knee[0] = 0.55f, sweep.legSwing[1] = -0.45f;
        Pose through = sweep;
        through.armOut[1] = -0.55f, through.armSwing[1] = 1.35f, through.elbow[1] = 0.25f;
        through.twist = 1.05f, through.lean = 0.22f;
        a.keys = {{0, guard}, {f(0.3f), back}, {f(0.46f), sweep}, {f(0.6f), through}, {f(0.8f), through}, {last, guard}};
        a.hits = {f(0.46f)};
        a.trail = Glow::Ember;
      } else {  // a leap with the sabre raised in both hands, brought down to split the ground
        Pose crouch = guard;
        crouch.stance = 1.0f, crouch.lean = 0.35f, crouch.nod = 0.1f, crouch.rootZ = -1.0f;
        crouch.armSwing[1] = 1.2f, crouch.elbow[1] = 1.7f, crouch.swordPitch = 0.6f;
        Pose leap = guard;
        leap.lift = 7.0f, leap.rootY = 5.0f, leap.stance = 0.2f, leap.lean = -0.2f, leap.nod = -0.15f;
        leap.knee[0] = leap.knee[1] = 0.9f, leap.legSwing[0] = 0.5f, leap.legSwing[1] = 0.2f;
        leap.armSwing[1] = 2.75f, leap.elbow[1] = 0.5f, leap.armOut[1] = 0.15f, leap.swordPitch = 1.35f;
        leap.armSwing[0] = 2.65f, leap.elbow[0] = 0.5f, leap.armOut[0] = -0.1f;
        leap.twist = 0.05f;
        Pose smash = guard;
        smash.stance = 1.05f, smash.lean = 0.62f, smash.nod = 0.2f, smash.rootY = 9.0f, smash.rootZ = -1.5f;
        smash.armSwing[1] = 1.05f, smash.elbow[1] = 0.05f, smash.armOut[1] = 0.05f, smash.swordPitch = 0.55f;
        smash.armSwing[0] = 1.0f, smash.elbow[0] = 0.15f, smash.armOut[0] = 0.0f;
        smash.twist = 0.05f;
        smash.legSwing[1] = 0.55f, smash.knee[1] = 0.7f, smash.legSwing[0] = -0.35f;
        a.keys = {{0, guard}, {f(0.18f), crouch}, {f(0.36f), leap}, {f(0.5f), smash}, {f(0.78f), smash}, {last, guard}};
        // The blow counts on the frame after the blade meets the ground: an
        // effect that starts with the blow holds the frame before it, so
        // the wind rises while he crouches over the split ground, not while
        // he hangs in the air.
        a.shock = f(0.5f);
        a.hits = {a.shock + 1};
      }
      break;
    case Strike::Spear:
      a.contact = Contact::Blade;
      if (which == 0) {  // drawn back, then a long lunging thrust
        Pose draw = guard;
        draw.armSwing[1] = 0.55f, draw.elbow[1] = 1.55f, draw.swordPitch = -0.55f;
        draw.armSwing[0] = 0.9f, draw.elbow[0] = 0.9f;
        draw.twist = -0.2f, draw.rootY = -2.0f, draw.stance = 0.65f;
        Pose thrust = guard;
        thrust.armSwing[1] = 1.5f, thrust.elbow[1] = 0.05f, thrust.armOut[1] = 0.05f, thrust.swordPitch = 0.35f;
        thrust.armSwing[0] = 1.45f, thrust.elbow[0] = 0.1f, thrust.armOut[0] = -0.45f;
        thrust.twist = 0.5f, thrust.lean = 0.32f, thrust.rootY = 7.0f;
        thrust.legSwing[1] = 0.85f, thrust.knee[1] = 0.8f, thrust.legSwing[0] = -0.6f;
        a.keys = {{0, guard}, {f(0.3f), draw}, {f(0.45f), thrust}, {f(0.7f), thrust}, {last, guard}};
        a.hits = {f(0.45f)};
      } else {  // the spear swung up and brought down on the head
        Pose raise = guard;
        raise.armSwing[1] = 2.7f, raise.elbow[1] = 0.6f, raise.swordPitch = 0.4f, raise.armOut[1] = 0.2f;
        raise.armSwing[0] = 2.5f, raise.elbow[0] = 0.6f;
        raise.lean = -0.2f, raise.twist = -0.1f;
        Pose down = guard;
        down.armSwing[1] = 1.35f, down.elbow[1] = 0.1f, down.swordPitch = 0.45f, down.armOut[1] = 0.05f;
        down.armSwing[0] = 1.2f, down.elbow[0] = 0.3f;
        down.lean = 0.4f, down.twist = 0.25f, down.rootY = 5.0f;
        down.legSwing[0] = 0.7f, down.knee[0] = 0.55f, down.legSwing[1] = -0.45f;
        a.keys = {{0, guard}, {f(0.3f), raise}, {f(0.48f), down}, {f(0.75f), down}, {last, guard}};
        a.hits = {f(0.48f)};
      }
      break;
  }
  return a;
}

Pose AlongFrames(const std::vector<std::pair<int, Pose>>& keys, int frame) {
  std::vector<Key> k;
  for (const auto& [at, pose] : keys) k.push_back({static_cast<float>(at), pose});
  return Along(k, static_cast<float>(frame));
}

// ---------------------------------------------------------------- drawing

struct Drawn {
  content::Bytes sprite;
  V3 contact;  // on the screen, from the feet: (x, y, unused)
  V3 bladeBase, bladeTip;
};

struct Viewer {
  const Character& c;
  FigureView view;
  Viewer(const Character& ch, bool party) : c(ch) {
    view.angle = (party ? 2.3f : 5.7f) * 0.785398163f;
    view.scale = kScale;
    view.width = kCanvasW;
    view.height = kCanvasH;
    view.feetX = party ? 100 : kCanvasW - 100;
    view.feetY = kFeetY;
    view.dither = true;
    view.outline = 1;
  }
  // A point of the figure's own frame on the screen, from the feet.
  V3 Screen(V3 p) const {
    const V3 forward{std::sin(view.angle), std::cos(view.angle), 0};
    const V3 right{forward.y, -forward.x, 0};
    const V3 w = (right * p.x + forward * p.y + V3{0, 0, p.z}) * view.scale;
    return {w.x, -(w.z + 0.5f * w.y), 0};
  }
  Drawn Draw(const Pose& pose, Contact contact) const {
    Reach reach;
    const Figure figure = Dress(c.design, pose, &reach);
    ShadowShape shadow = ShadowFor(c.design, pose);
    shadow.radius *= 1.15f;
    const FigureFrame frame = RenderFigure(figure, view, c.palette, shadow);
    const Art art = Crop(frame.image, frame.feetX, frame.feetY);
    Drawn d;
    d.sprite = content::EncodePaletteSprite(art.image, c.palette.Stored(), art.hotX, art.hotY);
    const V3 at = contact == Contact::Blade ? reach.bladeBase + (reach.bladeTip - reach.bladeBase) * 0.8f
                  : reach.leftHand.y > reach.hand.y ? reach.leftHand
                                                    : reach.hand;
    d.contact = Screen(at);
    d.bladeBase = Screen(reach.bladeBase);
    d.bladeTip = Screen(reach.bladeTip);
    return d;
  }
};

// The light of a blade sweeping from where it was to where it is: the arc
// between, brightest at the blade, as a picture added over the frame.
content::Bytes BladeTrail(const Drawn& before, const Drawn& now, float strength, int feetX, Glow colour) {
  light::Light glow(kCanvasW, kCanvasH);
  const float fx = static_cast<float>(feetX), fy = static_cast<float>(kFeetY);
  // Enough steps that the tip's path shows no gaps.
  const float sweep = std::hypot(now.bladeTip.x - before.bladeTip.x, now.bladeTip.y - before.bladeTip.y);
  const int kSteps = std::max(14, static_cast<int>(sweep / 3.0f));
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    auto lerp = [t](V3 a, V3 b) { return a + (b - a) * t; };
    const V3 base = lerp(before.bladeBase, now.bladeBase), tip = lerp(before.bladeTip, now.bladeTip);
    glow.Streak(fx + base.x, fy + base.y, fx + tip.x, fy + tip.y, 4.0f + 3.0f * t, strength * (0.12f + 0.3f * t * t));
  }
  glow.Streak(fx + now.bladeBase.x, fy + now.bladeBase.y, fx + now.bladeTip.x, fy + now.bladeTip.y, 3.0f, strength * 0.9f);
  glow.Blob(fx + now.bladeTip.x, fy + now.bladeTip.y, 9, 9, strength * 0.8f);
  const content::Palette555 palette =
      colour == Glow::Ember ? light::RampPalette({{0, 0, 0}, {70, 8, 16}, {170, 36, 24}, {250, 128, 52}, {255, 226, 170}})
                            : light::RampPalette({{0, 0, 0}, {14, 34, 90}, {50, 110, 210}, {150, 210, 255}, {240, 250, 255}});
  const Art art = Crop(light::Quantise(glow), feetX, kFeetY);
  return content::EncodePaletteSprite(art.image, palette, art.hotX, art.hotY);
}

// Where a blow splits the ground: a flash at the point, a ring of dust
// light racing out along the ground and cracks of light running from it;
// `t` from 0 (the impact) to 1 (faded).
content::Bytes GroundShock(const Drawn& impact, float t, int feetX) {
  light::Light glow(kCanvasW, kCanvasH);
  const float x = static_cast<float>(feetX) + impact.bladeTip.x, y = static_cast<float>(kFeetY);
  const float fade = 1.0f - t;
  glow.Blob(x, y - 6, 26 + 30 * t, 16 + 12 * t, 1.6f * fade * fade);
  glow.Ring(x, y, 14 + 56 * t, 5 + 4 * t, 1.1f * fade);
  for (int k = 0; k < 7; ++k) {
    const float a = 3.14159265f * (0.1f + 0.8f * static_cast<float>(k) / 6.0f) + (k % 2 ? 0.15f : -0.1f);
    const float len = (30 + 12 * static_cast<float>(k % 3)) * (0.6f + 0.5f * t);
    glow.Streak(x, y, x + std::cos(a) * len * (k % 2 ? 1.0f : -1.0f), y - std::sin(a) * len * 0.28f + 4, 2.0f, 0.7f * fade);
  }
  // Stones thrown up.
  for (int k = 0; k < 9; ++k) {
    const float dx = (static_cast<float>(k) - 4.0f) * 9.0f, rise = (30 + 7.0f * static_cast<float>((k * 5) % 4)) * t;
    glow.Blob(x + dx * (0.6f + t), y - rise + 40 * t * t, 3, 3, 0.9f * fade);
  }
  const content::Palette555 palette =
      light::RampPalette({{0, 0, 0}, {60, 30, 10}, {150, 84, 34}, {236, 170, 90}, {255, 240, 200}});
  const Art art = Crop(light::Quantise(glow), feetX, kFeetY);
  return content::EncodePaletteSprite(art.image, palette, art.hotX, art.hotY);
}

std::string SetFileName(bool party, u32 set, u32 pose, const char* suffix) {
  char name[40];
  std::snprintf(name, sizeof name, party ? "GW/RP/P%03u_%02u%s" : "GW/RE/E%03u_%02u%s", set, pose, suffix);
  return name;
}

}  // namespace

std::vector<u32> BattleSpriteSets() {
  std::vector<u32> sets;
  for (const SetPlan& p : kSets) sets.push_back(p.set);
  return sets;
}

std::vector<DataFile> BuildFighterSet(u32 setNumber) {
  const SetPlan* plan = nullptr;
  for (const SetPlan& p : kSets)
    if (p.set == setNumber) plan = &p;
  if (!plan) throw std::invalid_argument("the demo has no battle sprite set " + std::to_string(setNumber));
  const Character& c = CharacterOf(plan->shape);
  const Viewer viewer(c, plan->party);
  const int hold = plan->party ? 4 : 2;  // see the header comment
  std::vector<DataFile> files;
  auto add = [&](u32 pose, const std::vector<content::PoseFrame>& frames, const content::PoseHits& hits) {
    const content::PoseFiles pf = content::BuildPoseFiles(frames, hits);
    for (u32 set : {plan->set, plan->copy}) {
      if (set == 0) continue;
      files.push_back({SetFileName(plan->party, set, pose, ""), pf.data});
      files.push_back({SetFileName(plan->party, set, pose, "t"), pf.table});
      files.push_back({SetFileName(plan->party, set, pose, "z"), pf.info});
    }
  };

  // 0: on guard, one breath.
  std::vector<content::PoseFrame> stand;
  for (int b = 0; b < kBreaths; ++b) {
    const float breath = 0.5f - 0.5f * std::cos(2.0f * 3.14159265f * static_cast<float>(b) / kBreaths);
    const Drawn d = viewer.Draw(Guard(c.design, breath), Contact::Hand);
    for (int h = 0; h < hold; ++h) stand.push_back({d.sprite, std::nullopt});
  }
  add(0, stand, {});

  // 1: thrown back by a blow, then on guard again.
  const Pose guard = Guard(c.design, 0), recoil = Recoil(c.design);
  const std::vector<std::pair<int, Pose>> hurtKeys = {{0, guard}, {2, recoil}, {3, recoil}, {7, guard}};
  const int hurtOrder[] = {1, 2, 2, 3, 3, 4, 5, 6, 7, 7};
  std::vector<content::Bytes> hurtDrawn;
  for (int i = 0; i <= 7; ++i) hurtDrawn.push_back(viewer.Draw(AlongFrames(hurtKeys, i), Contact::Hand).sprite);
  std::vector<content::PoseFrame> hurt;
  for (int i : hurtOrder) {
    if (!plan->party && i % 2 == 0) continue;  // the opponents' plays at half the pace
    hurt.push_back({hurtDrawn[static_cast<std::size_t>(i)], std::nullopt});
  }
  add(1, hurt, {});

  // 2, 3: the two strikes; the chief's are slower and heavier.
  const int frames = plan->party ? 11 : c.design.strike == Strike::Cleave ? 14 : 10;
  for (int which = 0; which < 2; ++which) {
    const Attack attack = AttackOf(c.design, which, frames);
    std::vector<Drawn> drawn;
    for (int i = 0; i < frames; ++i) drawn.push_back(viewer.Draw(AlongFrames(attack.keys, i), attack.contact));
    std::vector<content::PoseFrame> pose;
    for (int i = 0; i < frames; ++i) {
      content::PoseFrame frame{drawn[static_cast<std::size_t>(i)].sprite, std::nullopt};
      if (attack.trail != Glow::None && i > 0) {
        // The arc glows from the frame before a blow to the one after it.
        int nearest = 99;
        for (int h : attack.hits) nearest = std::min(nearest, std::abs(i - h));
        if (nearest <= 1)
          frame.second = BladeTrail(drawn[static_cast<std::size_t>(i - 1)], drawn[static_cast<std::size_t>(i)],
                                    nearest == 0 ? 1.0f : 0.55f, viewer.view.feetX, attack.trail);
      }
      if (attack.shock >= 0) {
        // From the blow on, for a few frames.
        const int since = i - attack.shock;
        if (since >= 0 && since < 4)
          frame.second = GroundShock(drawn[static_cast<std::size_t>(attack.shock)], static_cast<float>(since) / 4.0f,
                                     viewer.view.feetX);
      }
      pose.push_back(std::move(frame));
    }
    content::PoseHits hits;
    for (std::size_t h = 0; h < attack.hits.size() && h < hits.hitFrames.size(); ++h)
      hits.hitFrames[h] = static_cast<u8>(attack.hits[h]);
    // Where the (first) blow lands: on the target, half a body past the
    // weapon's reach (the approach stops that far short of the target, so
    // the blade or fist meets it), at the height it strikes.
    float furthest = 0, height = 0;
    for (int h : attack.hits) {
      const V3 at = drawn[static_cast<std::size_t>(h)].contact;
      if (std::abs(at.x) >= furthest) furthest = std::abs(at.x), height = at.y;
    }
    const float reach = std::max(70.0f, furthest + kBodyHalfWidth);
    hits.hitX = static_cast<i32>(std::lround(plan->party ? reach : -reach));
    hits.hitY = static_cast<i32>(std::lround(std::clamp(height, -115.0f, -60.0f)));
    add(static_cast<u32>(2 + which), pose, hits);
  }
  return files;
}

}  // namespace velqara::demo
