#pragma once
// The people's bodies, shared by the map's character sets and the battle's
// fighters: a design per shape (build, clothes and their colours, hair,
// what it carries, how it greets and strikes), a skeleton posed by a few
// angles, and the figure dressed over it (figure.h renders it).
#include <vector>

#include "core/types.h"
#include "demo/figure.h"

namespace velqara::demo::people {

// Angles in radians. Index 0 is the figure's left side, 1 its right.
struct Pose {
  float rootX = 0, rootY = 0, rootZ = 0;  // the pelvis moved from its rest
  float lift = 0;                          // off the ground (a running leap)
  float lean = 0;                          // torso forward
  float twist = 0;                         // torso turned left (right shoulder ahead)
  float nod = 0;                           // head forward
  float breathe = 0;                       // 0..1
  float legSwing[2] = {0, 0};
  float knee[2] = {0, 0};
  float legOut[2] = {0.04f, 0.04f};
  float armSwing[2] = {0.05f, 0.05f};
  float armOut[2] = {0.16f, 0.16f};
  float elbow[2] = {0.2f, 0.2f};
  float swordOut = 0;    // 1: the sword is in the right hand
  float swordPitch = 0;  // the blade's angle beyond the forearm
  float stance = 0;      // knees apart, pelvis down (a fighting stance)
};

Pose Mix(const Pose& a, const Pose& b, float k);
float Smooth(float k);

// A pose along keyframes (time 0..1 each), eased between them.
struct Key {
  float t;
  Pose pose;
};
Pose Along(const std::vector<Key>& keys, float t);

enum class Hair { Topknot, BunTail, GreyBun, Short, Shaggy, TwinBuns, Bald, Tuft };
enum class Hat { None, Straw, Cap, Headband };
enum class Gesture { Salute, Wave, Nod, Taunt };
// Spear: a thrust with a long spear; Cleave: a great sabre swung with the
// whole body (the chief's).
enum class Strike { Sword, Palm, Punch, Hop, Sabre, Spear, Cleave };

struct Design {
  float scale = 1.0f;
  float head = 1.0f;        // the head's size beyond the scale (a child's is larger)
  float bulk = 1.0f;        // width of the body
  float belly = 0.0f;
  float hunch = 0.0f;       // a bent back, always
  float robe = 0.0f;        // hem height above the ground; 0 for trousers
  float robeFlare = 1.0f;
  bool bareArms = false;
  bool wideSleeves = false;
  Hair hair = Hair::Short;
  Hat hat = Hat::None;
  bool beard = false;
  bool sheath = false;  // a sword at the left hip
  bool blade = false;   // a sword or sabre that comes out for the strike
  bool broadBlade = false;
  bool cane = false;
  bool staff = false;   // a walking staff taller than its bearer
  bool spear = false;   // a spear: upright at rest, levelled to strike
  bool rod = false;     // a fishing rod over the shoulder
  bool bundle = false;  // a bundle of firewood on the back
  bool fur = false;     // fur at the collar, the cuffs and the coat's hem
  bool apron = false;
  float bladeLength = 1.0f;
  Gesture gesture = Gesture::Salute;
  Strike strike = Strike::Sword;
  // Materials.
  int skin = 0, hairColour = 0, top = 0, trim = 0, sash = 0, legs = 0, shoes = 0, hatColour = 0, metal = 0,
      hilt = 0, eye = 0, beardColour = 0, wood = 0, furColour = 0, apronColour = 0;
};

struct Character {
  FigurePalette palette;
  Design design;
};
// The design of a shape (2, 3, 4, 60..65, 131, 132; anything else the bandit),
// made once; safe to call from several threads.
const Character& CharacterOf(u32 shape);

// Where the dressed figure's weapon or striking hand ends, in the figure's
// own frame (x to its right, y ahead, z up), for placing a blow.
struct Reach {
  V3 hand;       // the right hand
  V3 leftHand;
  V3 bladeTip;   // the blade's tip when the blade is out, else the hand
  V3 bladeBase;  // where the blade leaves the hilt
};
Figure Dress(const Design& d, const Pose& pose, Reach* reach = nullptr);

Pose Standing(const Design& d, float t);
Pose Striking(const Design& d, float t);
ShadowShape ShadowFor(const Design& d, const Pose& p);

}  // namespace velqara::demo::people
