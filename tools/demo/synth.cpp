/*
 * Renders the demo's music offline as float signals and converts them to 16-bit PCM. Shared
 * helpers (a sine table, one-pole and state-variable filters, decaying sines and noise bursts)
 * build each instrument: a plucked delay-line string, an additive flute, a bell, drums, a cymbal
 * and a wood block. Each instrument renders one note into a buffer of its own and scales it to a
 * common level. Loop mixes the notes into a circular stereo buffer, so a note running past its end
 * carries on at its start; Reverb then adds echoes that wrap the same way.
 */
#include "demo/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velqara::demo::synth {
namespace {

constexpr std::size_t kTableSize = 4096;

// One extra entry past a full cycle holds sin(2π), so interpolating from the last index still has
// a right-hand neighbour. The table is built once, on first use.
const std::array<float, kTableSize + 1>& SineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    for (std::size_t i = 0; i <= kTableSize; ++i) t[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * static_cast<double>(i) / kTableSize));
    return t;
  }();
  return table;
}

// A note is cut where it has fallen this far below its start.
constexpr float kInaudible = 1e-4f;

// The first `n` samples rise from silence (a raised cosine).
void RampIn(Signal& s, std::size_t n) {
  // n is capped at the signal's length; sample 0 gets gain 0 and the gain nears 1 by sample n-1.
  n = std::min(n, s.size());
  for (std::size_t i = 0; i < n; ++i) s[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(n));
}
// Mirrors RampIn from the end, so the very last sample is silenced.
void RampOut(Signal& s, std::size_t n) {
  n = std::min(n, s.size());
  for (std::size_t i = 0; i < n; ++i)
    s[s.size() - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(n));
}

// A silent signal is left alone rather than divided by zero.
void ScaleToPeak(Signal& s, float peak) {
  const float p = Peak(s);
  if (p > 0) for (float& v : s) v *= peak / p;
}

}  // namespace

// Takes a phase in cycles, so any whole number of cycles adds nothing. For example, 1.25 cycles
// wraps to 0.25, f = 1024 and the result is t[1024] = 1.
float SinCycles(double cycles) {
  const auto& t = SineTable();
  const double f = (cycles - std::floor(cycles)) * kTableSize;
  // Rounding can push f up to kTableSize; capping i there keeps i + 1 inside the table.
  const std::size_t i = std::min(static_cast<std::size_t>(f), kTableSize - 1);
  const float frac = static_cast<float>(f - static_cast<double>(i));
  return t[i] + (t[i + 1] - t[i]) * frac;
}

// Semitones in equal temperament: note 69 gives 440 Hz, 81 gives 880 Hz and 57 gives 220 Hz.
float NoteHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// The clamp keeps k strictly between 0 and 1, so the filter neither stalls nor overshoots.
void OnePole::Tune(float hz) { k_ = 1.0f - std::exp(-2.0f * kPi * std::clamp(hz, 1.0f, kRate * 0.49f) / kRate); }

void Svf::Tune(float hz, float q) {
  // The trapezoidal form: stable at any cutoff below the Nyquist rate.
  f_ = std::tan(kPi * std::clamp(hz, 10.0f, kRate * 0.45f) / kRate);
  // q is floored at 0.05, so the damping never exceeds 20.
  damp_ = 1.0f / std::max(q, 0.05f);
}

// Advances both integrator states by one sample and keeps the low, band and high outputs, but
// returns the band-pass. AddNoiseBurst and Cymbal use this value as their band-pass.
float Svf::Step(float x) {
  const float a1 = 1.0f / (1.0f + f_ * (f_ + damp_));
  const float a2 = f_ * a1, a3 = f_ * a2;
  const float v3 = x - low_state_;
  const float v1 = a1 * band_state_ + a2 * v3;
  const float v2 = low_state_ + a2 * band_state_ + a3 * v3;
  band_state_ = 2.0f * v1 - band_state_;
  low_state_ = 2.0f * v2 - low_state_;
  low_ = v2;
  band_ = v1;
  high_ = x - damp_ * v1 - v2;
  return band_;
}

// Mixes into out, adding to what is already there. The amplitude falls by a factor of e every tau
// seconds. When hzEnd is positive, the pitch starts at hz and glides toward hzEnd with time
// constant glideTau.
void AddDampedSine(Signal& out, std::size_t at, float hz, float amp, float tau, float hzEnd, float glideTau, double phase) {
  const float decay = std::exp(-1.0f / (tau * kRate));
  // The floor on glideTau keeps the exponent finite when no glide is wanted.
  const float glide = std::exp(-1.0f / (std::max(glideTau, 1e-4f) * kRate));
  const float target = hzEnd > 0 ? hzEnd : hz;
  float a = amp, offset = hz - target;
  const std::size_t attack = 22;  // 1 ms
  // Stops at the buffer's end or once the amplitude is 80 dB below its start, whichever comes
  // first.
  for (std::size_t i = 0; at + i < out.size() && a > kInaudible * amp; ++i) {
    const float ramp = i < attack ? static_cast<float>(i) / attack : 1.0f;
    out[at + i] += a * ramp * SinCycles(phase);
    phase += (target + offset) / kRate;
    a *= decay;
    offset *= glide;
  }
}

// The same seed always gives the same burst. The level is held through the linear rise of at least
// one sample and starts to decay only after it.
void AddNoiseBurst(Signal& out, std::size_t at, float hz, float q, float amp, float tau, u32 seed, float attack) {
  Random rng(seed);
  Svf band(hz, q);
  const float decay = std::exp(-1.0f / (tau * kRate));
  const std::size_t rise = std::max<std::size_t>(1, Samples(attack));
  float a = amp;
  for (std::size_t i = 0; at + i < out.size() && a > kInaudible * amp; ++i) {
    const float ramp = i < rise ? static_cast<float>(i) / static_cast<float>(rise) : 1.0f;
    out[at + i] += a * ramp * band.Step(rng.Signed());
    if (i >= rise) a *= decay;
  }
}

void FadeEdges(Signal& s, float in, float out) {
  RampIn(s, Samples(in));
  RampOut(s, Samples(out));
}

float Peak(std::span<const float> s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// Every signal takes one common factor, so their relative levels stay as they were. For example,
// peaks of 0.5 and 0.25 with peak 1 become 1.0 and 0.5. If everything is silent, nothing changes.
void Normalise(std::span<Signal* const> signals, float peak) {
  float p = 0;
  for (const Signal* s : signals) p = std::max(p, Peak(*s));
  if (p <= 0) return;
  for (Signal* s : signals)
    for (float& v : *s) v *= peak / p;
}

namespace {
// Values outside ±1 are clipped first; -1 maps to -32767, not -32768.
i16 ToSample(float v) {
  const float x = std::round(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
  return static_cast<i16>(x);
}
}  // namespace

std::vector<i16> ToPcm16(const Signal& mono) {
  std::vector<i16> out(mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i) out[i] = ToSample(mono[i]);
  return out;
}

// Interleaves left and right samples; the output is only as long as the shorter channel.
std::vector<i16> ToPcm16(const Signal& left, const Signal& right) {
  const std::size_t n = std::min(left.size(), right.size());
  std::vector<i16> out(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = ToSample(left[i]);
    out[2 * i + 1] = ToSample(right[i]);
  }
  return out;
}

// ---------------------------------------------------------------- instruments

Signal Pluck(float hz, float seconds, const PluckStyle& style, u32 seed) {
  // A zero-length note returns at once, before any delay line is sized.
  Signal out(Samples(seconds));
  if (out.empty()) return out;
  Random rng(seed);
  // The loop's filter leans on the newer sample for a brighter string.
  const float lean = 0.5f - 0.38f * std::clamp(style.brightness, 0.0f, 1.0f);
  const float startHz = hz * std::pow(2.0f, style.bend / 12.0f);
  // The longest period in samples, at the lower of the bent and final pitches, sizes the delay
  // line.
  const float longest = kRate / std::min(hz, startHz);
  std::size_t size = 64;
  while (size < static_cast<std::size_t>(longest) + 8) size *= 2;
  std::vector<float> line(size, 0.0f);
  // The line's size is a power of two of at least 64, and 8 samples longer than the longest
  // period. The mask therefore wraps indices, and a read never reaches a sample already
  // overwritten.
  const std::size_t mask = size - 1;
  // The pluck: the string's shape when the nail lets it go, a triangle
  // peaking near one end, roughened with a little noise and softened by a
  // low-pass, one period long.
  const std::size_t burst = static_cast<std::size_t>(kRate / startHz);
  std::vector<float> excite(burst + 1);
  OnePole soften(1500.0f + 6000.0f * style.brightness);
  const float pick = 0.14f * static_cast<float>(burst);
  for (std::size_t i = 0; i < excite.size(); ++i) {
    const float x = static_cast<float>(i);
    const float shape = x < pick ? x / pick : (static_cast<float>(burst) - x) / (static_cast<float>(burst) - pick);
    excite[i] = soften.Low(shape - 0.5f + 0.3f * rng.Signed());
  }
  float mean = 0.0f;
  for (float e : excite) mean += e;
  mean /= static_cast<float>(excite.size());
  for (float& e : excite) e -= mean;  // no lasting offset
  // Each period keeps this much: 60 dB down after the decay time.
  const float t60 = style.decay * std::pow(220.0f / hz, 0.15f);
  // Taking keep once per period for t60·hz periods multiplies to 0.001.
  const float keep = std::pow(0.001f, 1.0f / (t60 * hz));
  const std::size_t bendEnd = Samples(style.bendSeconds);
  for (std::size_t t = 0; t < out.size(); ++t) {
    float now = hz;
    // The bend eases from style.bend semitones back to 0 along a smoothstep over bendSeconds.
    if (style.bend != 0 && t < bendEnd) {
      const float k = static_cast<float>(t) / static_cast<float>(bendEnd);
      now = hz * std::pow(2.0f, style.bend * (1.0f - k * k * (3.0f - 2.0f * k)) / 12.0f);
    }
    // Subtracting lean offsets the extra delay that the two-tap average adds, so the loop stays at
    // the intended pitch.
    const float delay = kRate / now - lean;
    const float at = static_cast<float>(t) - delay;
    float fed = 0.0f;
    // Reads start only at 1 or later, so the i - 1 tap never goes below index 0.
    if (at >= 1.0f) {
      const auto i = static_cast<std::size_t>(at);
      const float frac = at - static_cast<float>(i);
      const float a = line[i & mask] + (line[(i + 1) & mask] - line[i & mask]) * frac;
      const float b = line[(i - 1) & mask] + (line[i & mask] - line[(i - 1) & mask]) * frac;
      fed = keep * ((1.0f - lean) * a + lean * b);
    }
    const float y = (t < excite.size() ? excite[t] : 0.0f) + fed;
    line[t & mask] = y;
    out[t] = y;
  }
  // As loud as the other instruments over its first quarter second, where
  // it is heard; the pluck's edge may stand above that.
  double sum = 0.0;
  const std::size_t early = std::min(out.size(), Samples(0.25f));
  for (std::size_t t = 0; t < early; ++t) sum += static_cast<double>(out[t]) * out[t];
  const float rms = early ? static_cast<float>(std::sqrt(sum / static_cast<double>(early))) : 0.0f;
  OnePole settle(25.0f);  // no lasting offset
  // The early RMS is scaled to 0.45, using at most the first quarter second and fewer samples on a
  // shorter note. A silent note keeps a factor of 1.
  for (float& v : out) v = settle.High(v) * (rms > 0 ? 0.45f / rms : 1.0f);
  RampIn(out, 24);
  RampOut(out, Samples(0.03f));
  return out;
}

Signal Flute(float hz, float seconds, const FluteStyle& style, u32 seed) {
  static constexpr float kPartials[] = {1.0f, 0.42f, 0.24f, 0.13f, 0.085f, 0.055f, 0.035f, 0.025f};
  // The buffer holds the note plus its release; the release ramp lasts at least one sample.
  Signal out(Samples(seconds + style.release));
  Random rng(seed);
  Svf breath(std::min(hz * 2.5f, 6000.0f), 0.9f);
  OnePole drift(3.0f);
  const std::size_t held = Samples(seconds);
  const std::size_t release = std::max<std::size_t>(1, out.size() - std::min(out.size(), held));
  double phase = 0.0, vibrato = 0.0;
  int partials = 0;
  while (partials < static_cast<int>(std::size(kPartials)) && hz * static_cast<float>(partials + 1) < 9500.0f) ++partials;
  // The envelopes' exponentials, stepped by their factor per sample.
  const auto factor = [](float tau) { return std::exp(-1.0f / (tau * kRate)); };
  // The push term is 0 at the start, rises within about 10 ms and falls over about 80 ms. It adds
  // up to 12% of overshoot to the attack.
  const float riseStep = factor(style.attack * 0.45f), pushStep = factor(0.08f), pushRiseStep = factor(0.01f),
              hissStep = factor(0.06f), slideStep = factor(0.045f);
  float rise = 1.0f, push = 1.0f, pushRise = 1.0f, hissFall = 1.0f, slideFall = 1.0f;
  for (std::size_t t = 0; t < out.size(); ++t) {
    const float sec = static_cast<float>(t) / kRate;
    // Rise with a little push at the start, and a release after the note.
    float env = (1.0f - rise) * (1.0f + 0.12f * push * (1.0f - pushRise));
    rise *= riseStep;
    push *= pushStep;
    pushRise *= pushRiseStep;
    // After the held part, the level falls linearly to zero by the buffer's end.
    if (t >= held) env *= std::max(0.0f, 1.0f - static_cast<float>(t - held) / static_cast<float>(release));
    // Vibrato stays off for 0.16 s, then its depth grows over 0.35 s along a square curve.
    const float grow = std::clamp((sec - 0.16f) / 0.35f, 0.0f, 1.0f);
    const float depth = style.vibratoDepth * grow * grow;
    float now = hz * (1.0f + depth * SinCycles(vibrato));
    if (style.slide > 0) {
      // A slide starts that many semitones flat and returns to pitch with a 45 ms time constant.
      now *= std::exp2(-style.slide * slideFall / 12.0f);
      slideFall *= slideStep;
    }
    vibrato += style.vibratoHz / kRate;
    float v = 0.0f;
    // Only partials below 9500 Hz are summed. At 1500 Hz that is six of the eight, up to 9000 Hz.
    // Multiplying one shared phase keeps every partial locked to the vibrato.
    for (int k = 0; k < partials; ++k) {
      const float a = k == 0 ? kPartials[0] : kPartials[k] * style.brightness;
      v += a * SinCycles(phase * (k + 1));
    }
    phase += now / kRate;
    // The player's breath wavers a little, and hisses most at the attack.
    const float waver = 1.0f + 0.04f * drift.Low(rng.Signed() * 8.0f);
    const float hiss = style.breath * (0.6f + 2.5f * hissFall) * breath.Step(rng.Signed());
    hissFall *= hissStep;
    out[t] = env * (waver * v * 0.62f + hiss);
  }
  ScaleToPeak(out, 1.0f);
  RampIn(out, 24);
  RampOut(out, 24);
  return out;
}

Signal Bell(float hz, float decay, float seconds) {
  Signal out(Samples(seconds));
  struct Part {
    float ratio, amp, life;
  };
  // Each part holds a frequency ratio, a level and a share of the decay time; the upper ratios are
  // inharmonic.
  static constexpr Part kParts[] = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.32f, 0.6f}, {3.0f, 0.12f, 0.4f}, {4.2f, 0.09f, 0.22f}, {5.43f, 0.05f, 0.15f}};
  for (const Part& p : kParts)
    if (hz * p.ratio < 10000.0f) AddDampedSine(out, 0, hz * p.ratio, p.amp, decay * p.life);
  ScaleToPeak(out, 1.0f);
  RampOut(out, Samples(0.02f));
  return out;
}

Signal BigDrum(float hz, float decay, u32 seed) {
  // After five time constants the tone is down to e^-5, under 1%; 50 ms is added after that.
  Signal out(Samples(decay * 5.0f + 0.05f));
  // The pitch drops from 2.4 times hz to hz within roughly 28 ms, which gives the thump.
  AddDampedSine(out, 0, hz * 2.4f, 1.0f, decay, hz, 0.028f);
  AddDampedSine(out, 0, hz * 3.6f, 0.28f, decay * 0.35f, hz * 1.52f, 0.03f);
  AddNoiseBurst(out, 0, 320.0f, 0.7f, 0.9f, 0.018f, seed);
  ScaleToPeak(out, 1.0f);
  RampOut(out, Samples(0.02f));
  return out;
}

Signal SmallDrum(float hz, u32 seed) {
  Signal out(Samples(0.35f));
  AddDampedSine(out, 0, hz * 1.3f, 0.8f, 0.07f, hz, 0.02f);
  AddNoiseBurst(out, 0, 1800.0f, 0.8f, 1.4f, 0.045f, seed);
  // seed + 1 keeps the two noise bands from sharing the same noise.
  AddNoiseBurst(out, 0, 4200.0f, 1.0f, 0.5f, 0.02f, seed + 1);
  ScaleToPeak(out, 1.0f);
  RampOut(out, Samples(0.02f));
  return out;
}

Signal Cymbal(float decay, u32 seed) {
  Signal out(Samples(decay * 4.0f + 0.05f));
  Random rng(seed);
  Svf hiss(6500.0f, 0.6f);
  OnePole body(3000.0f);
  const float fall = std::exp(-1.0f / (decay * kRate));
  float a = 1.0f;
  for (std::size_t t = 0; t < out.size(); ++t) {
    const float n = rng.Signed();
    // A band of hiss around 6500 Hz, plus a high-passed share of the same noise.
    out[t] = a * (hiss.Step(n) + 0.35f * body.High(n));
    a *= fall;
  }
  // A clang of inharmonic partials under the hiss.
  static constexpr float kRatios[] = {1.0f, 1.483f, 1.932f, 2.546f, 3.171f, 3.81f, 4.62f};
  // Each later partial decays faster, from 0.7 of the decay time down to 0.34 for the seventh.
  // Their start phases are 0.13 cycles apart.
  for (std::size_t k = 0; k < std::size(kRatios); ++k)
    AddDampedSine(out, 0, 470.0f * kRatios[k], 0.09f, decay * (0.7f - 0.06f * static_cast<float>(k)), 0.0f, 0.05f, 0.13 * k);
  ScaleToPeak(out, 1.0f);
  RampIn(out, 12);
  RampOut(out, Samples(0.03f));
  return out;
}

Signal WoodBlock(float hz) {
  Signal out(Samples(0.12f));
  AddDampedSine(out, 0, hz, 1.0f, 0.02f);
  AddDampedSine(out, 0, hz * 2.71f, 0.35f, 0.008f);
  // The seed is fixed, so every block sounds the same.
  AddNoiseBurst(out, 0, hz * 3.2f, 2.0f, 0.5f, 0.004f, 7);
  ScaleToPeak(out, 1.0f);
  RampOut(out, Samples(0.01f));
  return out;
}

// ---------------------------------------------------------------- the loop

void Loop::Add(std::size_t at, std::span<const float> note, float gain, float pan) {
  // An empty loop takes nothing.
  const std::size_t n = frames();
  if (n == 0) return;
  // Constant-power panning: pan -1 to 1 maps the angle from 0 to π/2.
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi / 4.0f;
  // The √2 factor gives a centred note gain 1 on each channel (0.707 × 1.414). A hard-left note
  // gets 1.414 times gain on the left and nothing on the right.
  const float gl = gain * std::cos(angle) * 1.41421356f, gr = gain * std::sin(angle) * 1.41421356f;
  // The start position and each following sample wrap modulo the loop's length.
  std::size_t i = at % n;
  for (float v : note) {
    left_[i] += gl * v;
    right_[i] += gr * v;
    if (++i == n) i = 0;
  }
}

namespace {

// A feedback comb with a one-pole low-pass in its loop; damp is the share of the previous filtered
// value kept each step.
class Comb {
 public:
  Comb(std::size_t length, float feedback, float damp) : line_(length, 0.0f), feedback_(feedback), damp_(damp) {}
  float Step(float x) {
    const float y = line_[i_];
    store_ = y * (1.0f - damp_) + store_ * damp_;
    line_[i_] = x + store_ * feedback_;
    if (++i_ == line_.size()) i_ = 0;
    return y;
  }

 private:
  std::vector<float> line_;
  std::size_t i_ = 0;
  float feedback_, damp_, store_ = 0.0f;
};

// A delay line with feedback 0.5 that returns the delayed value minus the input.
class Allpass {
 public:
  explicit Allpass(std::size_t length) : line_(length, 0.0f) {}
  float Step(float x) {
    const float b = line_[i_];
    line_[i_] = x + b * 0.5f;
    if (++i_ == line_.size()) i_ = 0;
    return b - x;
  }

 private:
  std::vector<float> line_;
  std::size_t i_ = 0;
};

float Rms(const Signal& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// One channel's hall: parallel combs into allpasses in series, the
// channels' lengths a little apart for width.
Signal Hall(const Signal& in, std::size_t spread, float roomSize, float damping) {
  static constexpr std::size_t kCombs[] = {558, 594, 639, 678, 711, 746};
  static constexpr std::size_t kAllpasses[] = {278, 221, 171, 113};
  std::vector<Comb> combs;
  // Feedback runs from 0.7 to 0.98 as roomSize goes from 0 to 1.
  for (std::size_t c : kCombs) combs.emplace_back(c + spread, 0.7f + 0.28f * roomSize, damping * 0.4f);
  std::vector<Allpass> allpasses;
  for (std::size_t a : kAllpasses) allpasses.emplace_back(a + spread / 2);
  Signal out(in.size());
  // On the second pass the combs and allpasses still hold the echoes of the first pass. The loop's
  // end therefore rings over its start, as it will when the loop repeats. Only the second pass's
  // output is kept.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t t = 0; t < in.size(); ++t) {
      float y = 0.0f;
      for (Comb& c : combs) y += c.Step(in[t]);
      for (Allpass& a : allpasses) y = a.Step(y);
      out[t] = y;
    }
  return out;
}

}  // namespace

void Loop::Reverb(float wet, float roomSize, float damping) {
  Signal mid(frames());
  for (std::size_t t = 0; t < frames(); ++t) mid[t] = 0.5f * (left_[t] + right_[t]);
  // The right channel's combs are 11 samples longer and its allpasses 5 longer, so the two sides
  // differ.
  const Signal l = Hall(mid, 0, roomSize, damping), r = Hall(mid, 11, roomSize, damping);
  // The echoes as loud as what made them, then `wet` of them.
  const float dry = Rms(mid), echo = 0.5f * (Rms(l) + Rms(r));
  if (echo <= 0) return;
  // For example, with wet 0.3, dry RMS 0.2 and echo RMS 0.5, k is 0.12.
  const float k = wet * dry / echo;
  for (std::size_t t = 0; t < frames(); ++t) {
    left_[t] += k * l[t];
    right_[t] += k * r[t];
  }
}

}  // namespace velqara::demo::synth
