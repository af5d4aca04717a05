// The eighteen sound effects, in slot order: the click of every button, the
// map change, an object received, the story's landing and galloping horse,
// an object used, a character changing shape, a picture shown, the menu
// opening, thunder, and eight blows for the battle. Each is made here from
// oscillators, noise and envelopes: 22050 Hz, 16-bit, mono, peaking at
// half of full scale (-6 dBFS), faded in and out over a few milliseconds.
#include <array>
#include <cmath>
#include <string>

#include "content/sound_files.h"
#include "demo/demo.h"
#include "demo/synth.h"

namespace velqara::demo {
namespace {

using namespace synth;

constexpr float kEffectPeak = 0.5f;

void Mix(Signal& out, std::size_t at, const Signal& note, float gain) {
  for (std::size_t i = 0; i < note.size() && at + i < out.size(); ++i) out[at + i] += gain * note[i];
}

// Noise through a band-pass whose centre follows `hzAt(t)` (t in seconds)
// and whose loudness follows `ampAt(t)`.
template <typename HzAt, typename AmpAt>
void AddSweptNoise(Signal& out, std::size_t at, std::size_t length, float q, u32 seed, HzAt hzAt, AmpAt ampAt) {
  Random rng(seed);
  Svf band;
  for (std::size_t i = 0; i < length && at + i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    band.Tune(hzAt(t), q);
    out[at + i] += ampAt(t) * band.Step(rng.Signed());
  }
}

// A rising and falling hump over [0, 1]: 0 at both ends.
float Hump(float x) { return x <= 0 || x >= 1 ? 0.0f : std::sin(kPi * x) * std::sin(kPi * x); }

// A low blow's body: a sine whose pitch falls from hz0 to hz1.
void AddThump(Signal& out, std::size_t at, float hz0, float hz1, float amp, float tau) {
  AddDampedSine(out, at, hz0, amp, tau, hz1, tau * 0.5f);
}

// ---------------------------------------------------------------- the effects

// A soft wooden click, a tenth of a second.
Signal Click() {
  Signal s(Samples(0.1f));
  AddDampedSine(s, 0, 1420.0f, 0.8f, 0.011f);
  AddDampedSine(s, 0, 2650.0f, 0.25f, 0.005f);
  AddDampedSine(s, 0, 560.0f, 0.35f, 0.016f);
  AddNoiseBurst(s, 0, 3200.0f, 1.5f, 0.5f, 0.002f, 11);
  return s;
}

// A rush of air that rises and settles, and a chime as the new place comes.
Signal ChangeMap() {
  Signal s(Samples(1.3f));
  AddSweptNoise(
      s, 0, Samples(0.8f), 1.6f, 21, [](float t) { return 350.0f + 2300.0f * Hump(t / 0.9f + 0.05f); },
      [](float t) { return 1.4f * Hump(t / 0.8f); });
  const float chime[] = {NoteHz(81), NoteHz(88)};  // A5, E6
  for (int k = 0; k < 2; ++k) Mix(s, Samples(0.42f + 0.09f * k), Bell(chime[k], 0.5f, 0.8f), 0.45f);
  return s;
}

// A bright little run up a chord, the last note left to ring.
Signal GetObject() {
  Signal s(Samples(0.9f));
  const float notes[] = {NoteHz(81), NoteHz(85), NoteHz(88), NoteHz(93)};  // A5 C#6 E6 A6
  for (int k = 0; k < 4; ++k) Mix(s, Samples(0.075f * k), Bell(notes[k], k == 3 ? 0.45f : 0.18f, 0.8f), k == 3 ? 0.7f : 0.5f);
  return s;
}

// Feet coming down on the ground: a deep thud with a little grit.
Signal Landing() {
  Signal s(Samples(0.55f));
  AddThump(s, 0, 95.0f, 42.0f, 1.0f, 0.12f);
  AddNoiseBurst(s, 0, 260.0f, 0.7f, 1.1f, 0.05f, 31);
  AddNoiseBurst(s, Samples(0.01f), 2600.0f, 0.8f, 0.12f, 0.09f, 32);
  return s;
}

// A horse cantering past: strides of three hoof falls, louder as it nears.
Signal Horse() {
  Signal s(Samples(1.25f));
  Random rng(41);
  const float stride = 0.34f;
  for (int k = 0; k < 4; ++k)
    for (int h = 0; h < 3; ++h) {
      const std::size_t at = Samples(0.02f + stride * k + 0.075f * h + 0.008f * rng.Signed());
      const float loud = (0.55f + 0.45f * Hump((k + 0.5f) / 4.0f)) * (h == 2 ? 1.0f : 0.8f);
      const float pitch = 1.0f + 0.06f * rng.Signed();
      AddDampedSine(s, at, 430.0f * pitch, 0.9f * loud, 0.024f);
      AddDampedSine(s, at, 1080.0f * pitch, 0.35f * loud, 0.012f);
      AddThump(s, at, 150.0f, 95.0f, 0.6f * loud, 0.04f);
      AddNoiseBurst(s, at, 2200.0f, 1.2f, 0.35f * loud, 0.006f, rng.Next());
    }
  return s;
}

// A gulp or two of medicine, then a soft chime as it takes effect.
Signal UseObject() {
  Signal s(Samples(1.1f));
  for (int k = 0; k < 2; ++k) {
    const std::size_t at = Samples(0.21f * k);
    AddDampedSine(s, at, 190.0f, 0.9f, 0.05f, 430.0f, 0.03f);
    AddNoiseBurst(s, at, 700.0f, 2.5f, 0.25f, 0.03f, 51 + k);
  }
  Mix(s, Samples(0.45f), Bell(NoteHz(84), 0.5f, 0.65f), 0.5f);  // C6
  Mix(s, Samples(0.52f), Bell(NoteHz(91), 0.45f, 0.58f), 0.4f);  // G6
  return s;
}

// A shimmer: high glints scattered over a rising, trembling tone.
Signal ChangeShape() {
  Signal s(Samples(1.1f));
  Random rng(61);
  double phase = 0.0;
  for (std::size_t t = 0; t < s.size(); ++t) {
    const float x = static_cast<float>(t) / static_cast<float>(s.size());
    const float hz = 500.0f * std::pow(3.2f, x);
    s[t] += 0.28f * Hump(x) * (0.75f + 0.25f * SinCycles(18.0 * t / kRate)) * SinCycles(phase);
    phase += hz / kRate;
  }
  for (int k = 0; k < 26; ++k) {
    const float when = 0.75f * std::pow(rng.Unit(), 0.8f);
    const float hz = NoteHz(84.0f + 2.0f * std::floor(rng.Unit() * 9.0f));
    AddDampedSine(s, Samples(when), hz, 0.22f * (0.5f + rng.Unit()), 0.09f, 0.0f, 0.05f, rng.Unit());
  }
  return s;
}

// A scroll unrolled: a rustle of paper, then a low plucked reveal.
Signal ShowPicture() {
  Signal s(Samples(1.1f));
  Random flutter(71);
  OnePole smooth(40.0f);
  AddSweptNoise(
      s, 0, Samples(0.4f), 0.7f, 72, [](float t) { return 2600.0f + 1200.0f * t; },
      [&](float t) { return 2.4f * Hump(t / 0.4f) * (0.4f + 0.6f * std::fabs(smooth.Low(flutter.Signed() * 3.0f))); });
  const PluckStyle soft{2.2f, 0.35f};
  Mix(s, Samples(0.26f), Pluck(NoteHz(50), 0.84f, soft, 73), 0.4f);   // D3
  Mix(s, Samples(0.29f), Pluck(NoteHz(57), 0.8f, soft, 74), 0.3f);    // A3
  Mix(s, Samples(0.32f), Pluck(NoteHz(62), 0.78f, soft, 75), 0.22f);  // D4
  return s;
}

// The menu opening: two soft chimes a fifth apart.
Signal OpenMenu() {
  Signal s(Samples(0.65f));
  Mix(s, 0, Bell(NoteHz(76), 0.3f, 0.6f), 0.6f);             // E5
  Mix(s, Samples(0.065f), Bell(NoteHz(83), 0.32f, 0.58f), 0.5f);  // B5
  return s;
}

// Thunder: a crack overhead, then a rumble that rolls away.
Signal Thunder() {
  Signal s(Samples(2.9f));
  Random rng(91);
  OnePole surgeA(2.0f), surgeB(3.5f), crackEdge(1500.0f), flicker(35.0f), deepA(200.0f), deepB(200.0f), rollSoft(1200.0f);
  Svf rumbleBand(85.0f, 0.55f), rumbleBand2(140.0f, 0.5f), rollBand(520.0f, 0.7f);
  for (std::size_t t = 0; t < s.size(); ++t) {
    const float sec = static_cast<float>(t) / kRate;
    const float white = rng.Signed();
    // The crack: bright and flickering, over in a third of a second.
    const float gate = 0.5f + 3.0f * std::fabs(flicker.Low(rng.Signed()));
    const float crack = crackEdge.High(white) * std::exp(-sec / 0.07f) * std::min(1.0f, gate);
    // The roll: a mid rumble of slow uneven surges that dies over a second.
    const float surge = 0.45f + 1.6f * std::fabs(surgeA.Low(rng.Signed() * 4.0f));
    const float roll = rollSoft.Low(rollBand.Step(rng.Signed())) * (1.0f - std::exp(-sec / 0.05f)) * std::exp(-sec / 0.7f) * surge;
    // The rumble: deep, swelling in a moment and dying over two seconds and more.
    const float deep = 0.5f + 1.5f * std::fabs(surgeB.Low(rng.Signed() * 4.0f));
    const float low = deepB.Low(deepA.Low(rumbleBand.Step(white) + 0.6f * rumbleBand2.Step(rng.Signed())));
    const float rumble = low * (1.0f - std::exp(-sec / 0.15f)) *
                         std::exp(-sec / 1.0f) * deep;
    s[t] = 0.22f * crack + 0.5f * roll + 2.6f * rumble;
  }
  return s;
}

// The battle's blows.
Signal Punch() {
  Signal s(Samples(0.3f));
  AddThump(s, 0, 150.0f, 60.0f, 1.0f, 0.06f);
  AddNoiseBurst(s, 0, 1000.0f, 1.0f, 0.9f, 0.02f, 101);
  return s;
}

Signal HeavyPunch() {
  Signal s(Samples(0.45f));
  AddThump(s, 0, 110.0f, 45.0f, 1.0f, 0.1f);
  AddNoiseBurst(s, 0, 600.0f, 0.9f, 1.0f, 0.035f, 111);
  AddNoiseBurst(s, 0, 2400.0f, 1.0f, 0.25f, 0.01f, 112);
  for (float& v : s) v = std::tanh(1.6f * v);  // a little grit
  return s;
}

Signal Kick() {
  Signal s(Samples(0.45f));
  AddSweptNoise(
      s, 0, Samples(0.13f), 1.4f, 121, [](float t) { return 500.0f + 9000.0f * t; }, [](float t) { return 0.55f * Hump(t / 0.13f); });
  const std::size_t hit = Samples(0.12f);
  AddThump(s, hit, 130.0f, 55.0f, 1.0f, 0.08f);
  AddNoiseBurst(s, hit, 850.0f, 1.0f, 0.8f, 0.025f, 122);
  return s;
}

Signal BladeClash() {
  Signal s(Samples(0.6f));
  static constexpr float kRing[][3] = {{2310.0f, 0.7f, 0.2f}, {2345.0f, 0.45f, 0.17f}, {3170.0f, 0.45f, 0.14f},
                                       {4410.0f, 0.35f, 0.1f}, {5230.0f, 0.25f, 0.08f}, {6610.0f, 0.18f, 0.05f}};
  for (const auto& r : kRing) AddDampedSine(s, 0, r[0], r[1], r[2]);
  AddNoiseBurst(s, 0, 5500.0f, 0.7f, 1.6f, 0.018f, 131);
  AddNoiseBurst(s, 0, 1800.0f, 0.9f, 0.6f, 0.01f, 132);
  return s;
}

Signal BladeSlash() {
  Signal s(Samples(0.38f));
  AddSweptNoise(
      s, 0, Samples(0.2f), 2.2f, 141, [](float t) { return 3200.0f * std::exp(-t / 0.1f) + 700.0f; },
      [](float t) { return Hump(t / 0.2f); });
  AddDampedSine(s, Samples(0.08f), 3900.0f, 0.25f, 0.05f);
  AddNoiseBurst(s, Samples(0.08f), 1500.0f, 1.2f, 0.4f, 0.02f, 142);
  return s;
}

Signal PalmStrike() {
  Signal s(Samples(0.28f));
  AddNoiseBurst(s, 0, 2200.0f, 1.1f, 1.2f, 0.014f, 151);
  AddThump(s, 0, 210.0f, 90.0f, 0.7f, 0.04f);
  return s;
}

Signal DoubleHit() {
  Signal s(Samples(0.42f));
  AddThump(s, 0, 160.0f, 70.0f, 0.8f, 0.05f);
  AddNoiseBurst(s, 0, 1100.0f, 1.0f, 0.7f, 0.018f, 161);
  const std::size_t second = Samples(0.11f);
  AddThump(s, second, 140.0f, 55.0f, 1.0f, 0.07f);
  AddNoiseBurst(s, second, 1500.0f, 1.0f, 0.9f, 0.022f, 162);
  return s;
}

Signal GreatBlow() {
  Signal s(Samples(1.0f));
  AddThump(s, 0, 75.0f, 34.0f, 1.0f, 0.25f);
  AddNoiseBurst(s, 0, 900.0f, 0.7f, 1.1f, 0.03f, 171);
  AddNoiseBurst(s, 0, 180.0f, 0.8f, 0.8f, 0.2f, 172);
  static constexpr float kRing[][2] = {{520.0f, 0.3f}, {781.0f, 0.2f}, {1334.0f, 0.12f}};
  for (const auto& r : kRing) AddDampedSine(s, Samples(0.005f), r[0], r[1], 0.25f);
  return s;
}

struct Effect {
  const char* path;
  Signal (*make)();
};
constexpr Effect kEffects[kSoundEffectCount] = {
    {"Sndx/Click.pak", Click},       {"Sndx/ChgMap.pak", ChangeMap},    {"Sndx/GetObj.pak", GetObject},
    {"Sndx/Landing.pak", Landing},   {"Sndx/Hourse.pak", Horse},        {"Sndx/UseObj.pak", UseObject},
    {"Sndx/ChgModel.pak", ChangeShape}, {"Sndx/ShowPic.pak", ShowPicture}, {"Sndx/Openobui.pak", OpenMenu},
    {"Sndx/Thumder.pak", Thunder},   {"Sndx/fig01.pak", Punch},         {"Sndx/fig02.pak", HeavyPunch},
    {"Sndx/fig03.pak", Kick},        {"Sndx/fig04.pak", BladeClash},    {"Sndx/fig05.pak", BladeSlash},
    {"Sndx/fig06.pak", PalmStrike},  {"Sndx/fig07.pak", DoubleHit},     {"Sndx/fig08.pak", GreatBlow},
};

}  // namespace

std::vector<DataFile> BuildSoundEffects() {
  std::vector<DataFile> files;
  for (const Effect& e : kEffects) {
    Signal s = e.make();
    FadeEdges(s, 0.003f, 0.01f);
    Signal* one[] = {&s};
    Normalise(one, kEffectPeak);
    const std::vector<i16> pcm = ToPcm16(s);
    files.push_back({e.path, content::EncodeWave(content::WaveFromSamples16(pcm, 1, kRate))});
  }
  return files;
}

}  // namespace velqara::demo
