#pragma once
// The demo's sound workshop: everything the effects and the music are made
// of, computed from nothing but arithmetic. Oscillators read one shared
// sine table; filters are one-pole and state-variable; the instruments are
// a plucked string (a Karplus-Strong delay line, the zither), a breathy
// flute of a few partials with vibrato, small bells and drums. Signals are
// floats at 22050 samples a second, mono unless said otherwise.
#include <cstddef>
#include <span>
#include <vector>

#include "core/types.h"

namespace velqara::demo::synth {

inline constexpr u32 kRate = 22050;
inline constexpr float kPi = 3.14159265358979f;

using Signal = std::vector<float>;

// sin(2 pi cycles), from a table with linear interpolation.
float SinCycles(double cycles);
// The frequency of a note number (69 = A 440 Hz, 12 to the octave).
float NoteHz(float note);
inline std::size_t Samples(float seconds) { return seconds <= 0 ? 0 : static_cast<std::size_t>(seconds * kRate + 0.5f); }

// A small deterministic generator (xorshift).
class Random {
 public:
  explicit Random(u32 seed) : s_(seed ? seed : 0x9E3779B9u) {}
  u32 Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }  // [0, 1)
  float Signed() { return Unit() * 2.0f - 1.0f; }                        // [-1, 1)

 private:
  u32 s_;
};

// One-pole low-pass (and the high-pass that is its remainder).
class OnePole {
 public:
  explicit OnePole(float hz = 1000.0f) { Tune(hz); }
  void Tune(float hz);
  float Low(float x) { return z_ += k_ * (x - z_); }
  float High(float x) { return x - Low(x); }

 private:
  float k_ = 1.0f, z_ = 0.0f;
};

// A state-variable filter: Step returns the band-pass; low() and high()
// hold the other outputs of the same step.
class Svf {
 public:
  Svf(float hz = 1000.0f, float q = 1.0f) { Tune(hz, q); }
  void Tune(float hz, float q);
  float Step(float x);
  float low() const { return low_; }
  float high() const { return high_; }

 private:
  float f_ = 0.0f, damp_ = 1.0f, low_ = 0.0f, band_ = 0.0f, high_ = 0.0f;
  float low_state_ = 0.0f, band_state_ = 0.0f;
};

// Adds a decaying sine into `out` from sample `at`: amplitude `amp`, falling
// by e every `tau` seconds; the pitch glides from `hz` toward `hzEnd` (when
// given) by e every `glideTau` seconds. Stops at the buffer's end.
void AddDampedSine(Signal& out, std::size_t at, float hz, float amp, float tau, float hzEnd = 0.0f, float glideTau = 0.05f,
                   double phase = 0.0);
// Adds noise through a band-pass at `hz` (quality `q`) with the same decay.
void AddNoiseBurst(Signal& out, std::size_t at, float hz, float q, float amp, float tau, u32 seed, float attack = 0.001f);

// Ramps the first `in` and the last `out` seconds from and to silence.
void FadeEdges(Signal& s, float in, float out);
// The largest magnitude.
float Peak(std::span<const float> s);
// Scales so that the largest magnitude over every buffer is `peak`.
void Normalise(std::span<Signal* const> signals, float peak);
// Rounded to 16 bits (clipped); two buffers interleaved as stereo.
std::vector<i16> ToPcm16(const Signal& mono);
std::vector<i16> ToPcm16(const Signal& left, const Signal& right);

// ---- instruments: each answers a note that starts at its first sample
// and rises from silence there.

// A plucked string (the zither): `decay` seconds to fall by 60 dB at 220
// Hz (higher strings fall a little sooner); `brightness` 0..1 softens or
// sharpens the pluck; the pitch may bend by `bend` semitones over the
// note's first `bendSeconds` (a pressed string).
struct PluckStyle {
  float decay = 3.0f;
  float brightness = 0.5f;
  float bend = 0.0f;
  float bendSeconds = 0.12f;
};
Signal Pluck(float hz, float seconds, const PluckStyle& style, u32 seed);

// A transverse bamboo flute: a few partials with a buzz of upper ones, a
// breath of band-passed noise strongest at the attack, and a vibrato that
// grows in after the attack. The note lasts `seconds` plus its release;
// `slide` semitones below, it glides up into the note.
struct FluteStyle {
  float attack = 0.05f;
  float release = 0.12f;
  float breath = 0.07f;
  float vibratoDepth = 0.005f;  // of the pitch
  float vibratoHz = 5.2f;
  float slide = 0.0f;
  float brightness = 1.0f;  // scales the upper partials
};
Signal Flute(float hz, float seconds, const FluteStyle& style, u32 seed);

// A small bell or chime: partials 1, 2, 3 and an inharmonic one, the upper
// ones dying sooner.
Signal Bell(float hz, float decay, float seconds);
// Drums: a deep barrel drum (pitch falling into `hz`), a small high drum,
// a cymbal, and a wooden block.
Signal BigDrum(float hz, float decay, u32 seed);
Signal SmallDrum(float hz, u32 seed);
Signal Cymbal(float decay, u32 seed);
Signal WoodBlock(float hz);

// ---- a looping piece of music: a stereo buffer whose end runs on into its
// beginning. Whatever is added past the end wraps round to the start, so
// tails of late notes sound over the first bars, as they would when the
// piece plays again, and the loop has no seam.
class Loop {
 public:
  explicit Loop(std::size_t frames) : left_(frames, 0.0f), right_(frames, 0.0f) {}
  std::size_t frames() const { return left_.size(); }
  // The note from frame `at` (wrapping), `gain` times, placed by `pan`
  // (-1 left .. 1 right).
  void Add(std::size_t at, std::span<const float> note, float gain, float pan);
  // A hall's reverberation, wet `wet` over the dry: run over the loop
  // twice so that the echoes of the end carry into the beginning.
  void Reverb(float wet, float roomSize, float damping);
  Signal& left() { return left_; }
  Signal& right() { return right_; }

 private:
  Signal left_, right_;
};

}  // namespace velqara::demo::synth
