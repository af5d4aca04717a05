// The music: the title's theme, the village's tune, the pine wood's air,
// the elder's hall's qin, the fort's menace and two battle pieces. Each is a few bars of a pentatonic melody on a bamboo
// flute over a plucked zither, with a soft drone under the calm pieces and
// drums driving the battles. The pieces are written below as notes; they
// are played into a loop whose end runs on into its beginning, so every
// file loops without a seam. 22050 Hz, 16-bit stereo, peaking at -6 dBFS.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/sound_files.h"
#include "demo/art.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "demo/synth.h"

namespace velqara::demo {
namespace {

using namespace synth;

constexpr float kMusicPeak = 0.5f;

// ---------------------------------------------------------------- notation

// A pentatonic scale: its five pitch classes (0 = C), lowest first.
using Scale = std::array<int, 5>;
constexpr Scale kDGong = {2, 4, 6, 9, 11};   // D E F# A B
constexpr Scale kGGong = {2, 4, 7, 9, 11};   // G A B D E
constexpr Scale kAYu = {0, 2, 4, 7, 9};      // A C D E G
constexpr Scale kEYu = {2, 4, 7, 9, 11};     // E G A B D
constexpr Scale kCYu = {0, 3, 5, 7, 10};     // C Eb F G Bb
constexpr Scale kFGong = {0, 2, 5, 7, 9};    // F G A C D
constexpr Scale kDYu = {0, 2, 5, 7, 9};      // D F G A C

// The note `steps` scale steps above `note` (which lies in the scale).
int ScaleStep(const Scale& scale, int note, int steps) {
  int octave = note / 12, at = -1;
  for (int i = 0; i < 5; ++i)
    if (scale[static_cast<std::size_t>(i)] == note % 12) at = i;
  if (at < 0) throw std::logic_error("a note outside its scale");
  at += steps;
  octave += at >= 0 ? at / 5 : (at - 4) / 5;
  at = ((at % 5) + 5) % 5;
  return octave * 12 + scale[static_cast<std::size_t>(at)];
}

// A written note: its number (-1 a rest), where it starts and how long it
// lasts in beats, and whether it slides up into its pitch.
struct Note {
  int note = -1;
  float beat = 0.0f, beats = 0.0f;
  bool slide = false;
};

// "A4", "F#5", "Bb4" as a note number (C4 = 60).
int ParseNoteName(std::string_view s) {
  static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.empty() || s[0] < 'A' || s[0] > 'G') throw std::invalid_argument("a note name must start A..G");
  int pc = kLetters[s[0] - 'A'];
  std::size_t i = 1;
  if (i < s.size() && s[i] == '#') ++pc, ++i;
  else if (i < s.size() && s[i] == 'b') --pc, ++i;
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '8') throw std::invalid_argument("a note name ends in its octave");
  return (s[i] - '0' + 1) * 12 + pc;
}

// A melody written as "NAME:BEATS ..." ("r" a rest, "^" before a name a
// slide up into it).
std::vector<Note> ParseMelody(std::string_view text) {
  std::vector<Note> notes;
  float beat = 0.0f;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    at = end;
    const std::size_t colon = word.find(':');
    if (colon == std::string_view::npos) throw std::invalid_argument("a note is NAME:BEATS");
    Note n;
    n.beat = beat;
    n.beats = std::stof(std::string(word.substr(colon + 1)));
    std::string_view name = word.substr(0, colon);
    if (!name.empty() && name[0] == '^') {
      n.slide = true;
      name.remove_prefix(1);
    }
    if (name != "r") n.note = ParseNoteName(name);
    beat += n.beats;
    notes.push_back(n);
  }
  return notes;
}

float TotalBeats(const std::vector<Note>& notes) {
  return notes.empty() ? 0.0f : notes.back().beat + notes.back().beats;
}

// ---------------------------------------------------------------- the band

struct Piece {
  std::size_t samplesPerBeat;
  int beatsPerBar;
  int bars;
  u32 seed;
  std::size_t Frames() const { return samplesPerBeat * static_cast<std::size_t>(beatsPerBar * bars); }
  std::size_t At(float beat) const { return static_cast<std::size_t>(beat * static_cast<float>(samplesPerBeat) + 0.5f); }
  float BeatSeconds() const { return static_cast<float>(samplesPerBeat) / kRate; }
};

// The melody on the flute, each note held `legato` of its length.
void PlayMelody(Loop& loop, const Piece& piece, const std::vector<Note>& notes, int transpose, const FluteStyle& style,
                float gain, float pan, float legato = 0.94f) {
  if (TotalBeats(notes) != static_cast<float>(piece.beatsPerBar * piece.bars)) throw std::logic_error("the melody does not fill the piece");
  Random human(piece.seed + 1);
  u32 seed = piece.seed * 977;
  for (const Note& n : notes) {
    if (n.note < 0) continue;
    FluteStyle s = style;
    if (n.slide) s.slide = 2.0f;
    const float seconds = n.beats * piece.BeatSeconds() * legato;
    const Signal note = Flute(NoteHz(static_cast<float>(n.note + transpose)), seconds, s, ++seed);
    const std::size_t late = static_cast<std::size_t>(human.Unit() * 0.012f * kRate);
    loop.Add(piece.At(n.beat) + late, note, gain * (0.92f + 0.08f * human.Unit()), pan);
  }
}

// The zither: one pluck.
void PlayPluck(Loop& loop, const Piece& piece, float beat, int note, float gain, float pan, const PluckStyle& style,
               float seconds, u32 seed) {
  const Signal s = Pluck(NoteHz(static_cast<float>(note)), seconds, style, seed);
  loop.Add(piece.At(beat), s, gain, pan);
}

// A figure of plucks on every `step` beats through each bar, its notes the
// scale steps of `pattern` above that bar's root; the first of each bar a
// little louder.
void PlayFigure(Loop& loop, const Piece& piece, const Scale& scale, const std::vector<int>& roots,
                const std::vector<int>& pattern, float step, float gain, float pan, const PluckStyle& style, float seconds) {
  Random human(piece.seed + 2);
  u32 seed = piece.seed * 613;
  const int perBar = static_cast<int>(static_cast<float>(piece.beatsPerBar) / step + 0.5f);
  for (int bar = 0; bar < piece.bars; ++bar) {
    const int root = roots[static_cast<std::size_t>(bar) % roots.size()];
    for (int k = 0; k < perBar; ++k) {
      const int note = ScaleStep(scale, root, pattern[static_cast<std::size_t>(k) % pattern.size()]);
      const float accent = k == 0 ? 1.0f : (k % 2 == 0 ? 0.8f : 0.66f);
      const float beat = static_cast<float>(bar * piece.beatsPerBar) + step * static_cast<float>(k);
      PlayPluck(loop, piece, beat, note, gain * accent * (0.9f + 0.1f * human.Unit()), pan, style, seconds, ++seed);
    }
  }
}

// A drone of a few steady partials under the whole loop, breathing slowly.
// Every frequency makes whole cycles over the loop, so it runs on through
// the seam unbroken.
void PlayDrone(Loop& loop, int root, float gain) {
  const double frames = static_cast<double>(loop.frames());
  const auto whole = [&](float hz) { return std::round(hz * frames / kRate) / frames; };  // cycles a frame
  struct Voice {
    float hz, amp, pan;
  };
  const float r = NoteHz(static_cast<float>(root)), fifth = NoteHz(static_cast<float>(root + 7));
  const Voice voices[] = {{r, 1.0f, -0.2f}, {r + 0.35f, 0.5f, 0.2f}, {2 * r, 0.3f, 0.0f}, {fifth, 0.45f, 0.3f},
                          {fifth - 0.3f, 0.25f, -0.3f}, {3 * r, 0.1f, 0.0f}};
  const double breath = std::max(1.0, std::round(frames / kRate / 6.0)) / frames;  // about one swell in six seconds
  for (const Voice& v : voices) {
    const double step = whole(v.hz);
    Signal s(loop.frames());
    for (std::size_t t = 0; t < s.size(); ++t)
      s[t] = v.amp * (0.8f + 0.2f * SinCycles(breath * static_cast<double>(t))) * SinCycles(step * static_cast<double>(t));
    loop.Add(0, s, gain, v.pan);
  }
}

// Percussion on the beats listed for every bar ("beats in the bar").
void PlayHits(Loop& loop, const Piece& piece, const Signal& hit, const std::vector<float>& beats, float gain, float pan,
              int everyBars = 1, int firstBar = 0) {
  Random human(piece.seed + 3);
  for (int bar = firstBar; bar < piece.bars; bar += everyBars)
    for (float b : beats) {
      const float beat = static_cast<float>(bar * piece.beatsPerBar) + b;
      loop.Add(piece.At(beat) + static_cast<std::size_t>(human.Unit() * 0.006f * kRate), hit, gain * (0.88f + 0.12f * human.Unit()), pan);
    }
}

content::Bytes Finish(Loop& loop) {
  Signal* both[] = {&loop.left(), &loop.right()};
  Normalise(both, kMusicPeak);
  return content::EncodeWave(content::WaveFromSamples16(ToPcm16(loop.left(), loop.right()), 2, kRate));
}

// ---------------------------------------------------------------- the pieces

// 1: the title. D, slow (72 to the minute), the flute over a rippling
// zither and a drone.
content::Bytes TitleTheme() {
  const Piece p{18375, 4, 8, 1};
  Loop loop(p.Frames());
  const auto melody = ParseMelody(
      "A4:1.5 B4:0.5 D5:2 "
      "E5:1 D5:0.5 B4:0.5 A4:2 "
      "F#4:1 A4:1 B4:1 ^D5:1 "
      "E5:3 r:1 "
      "F#5:1.5 E5:0.5 D5:1 B4:1 "
      "A4:1 B4:0.5 A4:0.5 F#4:2 "
      "E4:1 F#4:1 A4:1 B4:0.5 A4:0.5 "
      "D4:3 r:1");
  FluteStyle flute;
  flute.breath = 0.08f;
  PlayMelody(loop, p, melody, 0, flute, 0.5f, 0.15f);
  const std::vector<int> roots = {50, 47, 52, 45, 50, 47, 45, 50};  // D3 B2 E3 A2 D3 B2 A2 D3
  PlayFigure(loop, p, kDGong, roots, {0, 3, 5, 6, 7, 6, 5, 3}, 0.5f, 0.45f, -0.3f, {3.2f, 0.55f}, 2.2f);
  PlayFigure(loop, p, kDGong, roots, {-5}, 4.0f, 0.5f, -0.1f, {5.0f, 0.35f}, 4.0f);
  PlayDrone(loop, 38, 0.05f);  // D2
  loop.Reverb(0.38f, 0.8f, 0.5f);
  return Finish(loop);
}

// The village's tune: G, lively (96), a bouncing zither, a wood block
// on the off beats.
content::Bytes VillageTune() {
  const Piece p{13781, 4, 8, 2};
  Loop loop(p.Frames());
  const auto melody = ParseMelody(
      "D5:0.5 E5:0.5 G5:1 E5:0.5 D5:0.5 B4:1 "
      "A4:0.5 B4:0.5 D5:1 B4:1 A4:1 "
      "G4:1 A4:0.5 B4:0.5 D5:1 ^E5:1 "
      "D5:3 r:1 "
      "E5:0.5 G5:0.5 A5:1 G5:0.5 E5:0.5 D5:1 "
      "B4:0.5 D5:0.5 E5:1 D5:0.5 B4:0.5 A4:1 "
      "G4:0.5 A4:0.5 B4:0.5 D5:0.5 A4:1 B4:1 "
      "G4:3 r:1");
  FluteStyle flute;
  flute.brightness = 1.1f;
  flute.vibratoDepth = 0.004f;
  PlayMelody(loop, p, melody, 0, flute, 0.5f, 0.2f, 0.88f);
  const std::vector<int> roots = {55, 50, 55, 50, 52, 52, 50, 55};  // G3 D3 G3 D3 E3 E3 D3 G3
  PlayFigure(loop, p, kGGong, roots, {0, 3, 5, 3, 6, 5, 3, 5}, 0.5f, 0.42f, -0.3f, {2.2f, 0.6f}, 1.6f);
  PlayFigure(loop, p, kGGong, roots, {-5, -2}, 2.0f, 0.45f, -0.1f, {3.0f, 0.35f}, 2.5f);
  PlayHits(loop, p, WoodBlock(1250.0f), {1.0f, 3.0f}, 0.13f, 0.45f);
  PlayDrone(loop, 43, 0.03f);  // G2
  loop.Reverb(0.28f, 0.6f, 0.5f);
  return Finish(loop);
}

// The pine wood's air: A minor, slow (84, three to the bar), a breathy low
// flute, a few high plucks like drops of water, and a drone.
content::Bytes ForestAir() {
  const Piece p{15750, 3, 12, 3};
  Loop loop(p.Frames());
  const auto melody = ParseMelody(
      "E4:2 G4:1 "
      "A4:3 "
      "C5:1.5 D5:0.5 C5:1 "
      "A4:3 "
      "G4:1 A4:1 ^C5:1 "
      "D5:2 E5:1 "
      "D5:1.5 C5:0.5 A4:1 "
      "G4:3 "
      "E4:1 G4:1 A4:1 "
      "C5:1 A4:1 G4:1 "
      "E4:2 D4:1 "
      "A4:2 r:1");
  FluteStyle flute;
  flute.breath = 0.1f;
  flute.brightness = 0.6f;
  flute.vibratoDepth = 0.007f;
  flute.vibratoHz = 4.6f;
  flute.attack = 0.09f;
  flute.release = 0.3f;
  PlayMelody(loop, p, melody, 0, flute, 0.5f, 0.1f, 0.97f);
  const std::vector<int> roots = {57, 57, 60, 57, 55, 50, 50, 55, 57, 60, 55, 57};
  PlayFigure(loop, p, kAYu, roots, {-5}, 3.0f, 0.5f, -0.2f, {5.0f, 0.3f}, 4.0f);
  // High notes at beats 2 and 2.5 of each bar, on alternate sides.
  Random drops(33);
  for (int bar = 0; bar < p.bars; ++bar) {
    const int root = roots[static_cast<std::size_t>(bar)];
    const float at = static_cast<float>(bar * p.beatsPerBar);
    PlayPluck(loop, p, at + 1.0f, ScaleStep(kAYu, root, 8), 0.26f, 0.45f, {3.5f, 0.7f}, 2.5f, 700 + bar);
    PlayPluck(loop, p, at + 1.5f, ScaleStep(kAYu, root, 10 + static_cast<int>(drops.Unit() * 2.0f)), 0.2f, -0.45f,
              {3.5f, 0.7f}, 2.5f, 800 + bar);
  }
  PlayDrone(loop, 45, 0.07f);  // A2
  loop.Reverb(0.5f, 0.88f, 0.45f);
  return Finish(loop);
}

// The elder's hall: F, slow (66), the zither alone as a qin, each note
// left to ring, sliding into some and answered by a harmonic an octave up
// like a bell; a low note under each bar, a drone barely heard, a breath
// of flute at the turn.
content::Bytes HallAir() {
  const Piece p{20045, 4, 7, 4};
  Loop loop(p.Frames());
  const auto melody = ParseMelody(
      "C4:1.5 D4:0.5 F4:2 "
      "^G4:1 A4:1 G4:1 F4:1 "
      "D4:2 ^F4:1.5 D4:0.5 "
      "C4:3 r:1 "
      "A4:1.5 C5:0.5 A4:1 G4:1 "
      "^F4:1 G4:0.5 F4:0.5 D4:2 "
      "C4:3 r:1");
  Random human(41);
  u32 seed = 4100;
  for (const Note& n : melody) {
    if (n.note < 0) continue;
    PluckStyle qin{4.5f, 0.32f, n.slide ? -2.0f : 0.0f, 0.22f};
    const std::size_t late = static_cast<std::size_t>(human.Unit() * 0.02f * kRate);
    const Signal s = Pluck(NoteHz(static_cast<float>(n.note - 12)), n.beats * p.BeatSeconds() + 2.5f, qin, ++seed);
    loop.Add(p.At(n.beat) + late, s, 0.55f * (0.9f + 0.1f * human.Unit()), -0.1f);
    // The long notes are answered by their harmonic.
    if (n.beats >= 2.0f) loop.Add(p.At(n.beat + 1.0f), Bell(NoteHz(static_cast<float>(n.note + 12)), 1.6f, 2.4f), 0.05f, 0.35f);
  }
  const std::vector<int> roots = {41, 43, 38, 36, 45, 38, 36};  // F2 G2 D2 C2 A2 D2 C2
  PlayFigure(loop, p, kFGong, roots, {0}, 4.0f, 0.42f, -0.25f, {6.0f, 0.22f}, 4.5f);
  PlayFigure(loop, p, kFGong, roots, {2, 4}, 2.0f, 0.14f, 0.3f, {4.0f, 0.3f}, 2.5f);
  FluteStyle xiao;
  xiao.breath = 0.14f;
  xiao.brightness = 0.45f;
  xiao.attack = 0.25f;
  xiao.release = 0.6f;
  xiao.vibratoDepth = 0.006f;
  loop.Add(p.At(17.0f), Flute(NoteHz(65), 2.2f, xiao, 4199), 0.22f, 0.3f);  // F4 at the turn
  PlayDrone(loop, 29, 0.025f);  // F1
  loop.Reverb(0.45f, 0.85f, 0.55f);
  return Finish(loop);
}

// The fort: D minor, steady and menacing (100): a heartbeat on the big
// drum, low strings trembling on the zither under a drone that rubs
// against its own semitone, small drums gathering every fourth bar, and a
// low flute calling now and then.
content::Bytes FortTheme() {
  const Piece p{13230, 4, 11, 5};
  Loop loop(p.Frames());
  const std::vector<int> roots = {38, 38, 41, 38, 36, 38, 43, 41, 38, 36, 38};  // D2 ... C2 D2
  // The tremolo: quick soft plucks on the root and its fifth.
  Random human(51);
  u32 seed = 5100;
  for (int bar = 0; bar < p.bars; ++bar) {
    const int root = roots[static_cast<std::size_t>(bar)];
    for (int k = 0; k < 16; ++k) {
      const float beat = static_cast<float>(bar * p.beatsPerBar) + 0.25f * static_cast<float>(k);
      const int note = k % 8 < 6 ? root : ScaleStep(kDYu, root, k % 8 == 6 ? 1 : 3);
      const float swell = 0.55f + 0.45f * std::sin(kPi * static_cast<float>(k) / 16.0f);
      PlayPluck(loop, p, beat, note, 0.2f * swell * (0.85f + 0.15f * human.Unit()), -0.2f, {1.6f, 0.4f}, 0.9f, ++seed);
    }
    PlayPluck(loop, p, static_cast<float>(bar * p.beatsPerBar), root - 12, 0.5f, 0.0f, {5.0f, 0.3f, -0.6f, 0.3f}, 3.5f, ++seed);
  }
  const Signal big = BigDrum(46.0f, 0.3f, 501), small = SmallDrum(210.0f, 502);
  PlayHits(loop, p, big, {0.0f, 0.75f}, 0.62f, 0.0f);
  PlayHits(loop, p, big, {2.5f}, 0.38f, 0.05f, 2, 1);
  PlayHits(loop, p, small, {2.0f}, 0.2f, 0.25f);
  PlayHits(loop, p, small, {3.0f, 3.25f, 3.5f, 3.75f}, 0.16f, 0.3f, 4, 3);
  PlayHits(loop, p, Cymbal(1.2f, 503), {3.75f}, 0.08f, -0.35f, 4, 3);
  PlayHits(loop, p, WoodBlock(900.0f), {1.5f, 3.5f}, 0.05f, 0.45f);
  // The flute's call: low, sliding, answered a fourth below.
  FluteStyle flute;
  flute.brightness = 0.7f;
  flute.breath = 0.12f;
  flute.attack = 0.08f;
  flute.release = 0.4f;
  flute.vibratoDepth = 0.008f;
  flute.vibratoHz = 4.0f;
  for (auto [beat, note, beats] : {std::tuple{8.0f, 62, 1.5f}, {9.5f, 65, 0.5f}, {10.0f, 64, 2.5f}, {24.0f, 69, 1.5f}, {25.5f, 67, 0.5f}, {26.0f, 62, 3.0f}}) {
    FluteStyle s = flute;
    if (note == 65 || note == 69) s.slide = 2.0f;
    loop.Add(p.At(beat), Flute(NoteHz(static_cast<float>(note)), beats * p.BeatSeconds(), s, 5200 + static_cast<u32>(note)), 0.28f, 0.25f);
  }
  PlayDrone(loop, 26, 0.05f);  // D1
  PlayDrone(loop, 39, 0.012f);  // Eb2, the rub
  loop.Reverb(0.3f, 0.7f, 0.5f);
  return Finish(loop);
}

// Battle 9: E minor, fast (150), drums, a driving zither and the flute.
content::Bytes BattleOne() {
  const Piece p{8820, 4, 16, 9};
  Loop loop(p.Frames());
  const auto melody = ParseMelody(
      "E5:1 r:0.5 E5:0.5 G5:1 A5:1 "
      "B5:1.5 A5:0.5 G5:1 E5:1 "
      "D5:1 r:0.5 D5:0.5 E5:1 G5:1 "
      "A5:3 r:1 "
      "B5:1 A5:0.5 G5:0.5 A5:1 B5:1 "
      "D6:1.5 B5:0.5 A5:1 G5:1 "
      "E5:0.5 G5:0.5 A5:0.5 G5:0.5 E5:1 D5:1 "
      "E5:3 r:1 "
      "G5:2 A5:1 B5:1 "
      "D6:2 B5:2 "
      "A5:1 B5:0.5 A5:0.5 G5:1 E5:1 "
      "D5:3 r:1 "
      "E5:1 G5:1 A5:1 B5:1 "
      "A5:1 G5:1 E5:1 D5:1 "
      "E5:0.5 E5:0.5 G5:0.5 A5:0.5 B5:0.5 A5:0.5 G5:0.5 D5:0.5 "
      "E5:2 r:2");
  FluteStyle flute;
  flute.attack = 0.03f;
  flute.vibratoDepth = 0.004f;
  flute.brightness = 1.15f;
  PlayMelody(loop, p, melody, -12, flute, 0.45f, 0.15f, 0.85f);
  const std::vector<int> roots = {52, 52, 50, 50, 52, 52, 57, 57, 52, 52, 50, 50, 55, 55, 57, 57};
  PlayFigure(loop, p, kEYu, roots, {0, 5, 3, 5, 6, 5, 3, 5}, 0.5f, 0.38f, -0.3f, {1.4f, 0.65f}, 1.0f);
  PlayFigure(loop, p, kEYu, roots, {-5, -5}, 2.0f, 0.48f, 0.0f, {2.0f, 0.4f}, 1.6f);
  const Signal big = BigDrum(56.0f, 0.22f, 91), small = SmallDrum(240.0f, 92);
  PlayHits(loop, p, big, {0.0f, 1.5f, 2.0f}, 0.55f, -0.05f);
  PlayHits(loop, p, small, {1.0f, 3.0f, 3.5f}, 0.28f, 0.2f);
  PlayHits(loop, p, small, {3.25f, 3.75f}, 0.18f, 0.25f, 4, 3);  // a roll into every fourth bar's turn
  PlayHits(loop, p, Cymbal(0.5f, 93), {0.0f}, 0.22f, 0.3f, 4);
  PlayHits(loop, p, WoodBlock(1500.0f), {0.5f, 1.5f, 2.5f, 3.5f}, 0.06f, 0.5f);
  loop.Reverb(0.18f, 0.5f, 0.5f);
  return Finish(loop);
}

// Battle 10: C minor, 140, a running zither and a high flute.
content::Bytes BattleTwo() {
  const Piece p{9450, 4, 12, 10};
  Loop loop(p.Frames());
  const auto melody = ParseMelody(
      "C5:0.5 Eb5:0.5 F5:0.5 G5:0.5 Bb5:1 G5:1 "
      "F5:1 Eb5:0.5 F5:0.5 C5:2 "
      "G4:0.5 Bb4:0.5 C5:1 Eb5:1 F5:1 "
      "G5:3 r:1 "
      "Bb5:1 G5:0.5 F5:0.5 G5:1 C6:1 "
      "Bb5:1.5 G5:0.5 F5:1 Eb5:1 "
      "F5:0.5 G5:0.5 F5:0.5 Eb5:0.5 C5:1 Bb4:1 "
      "C5:3 r:1 "
      "Eb5:1 F5:1 G5:1 Bb5:1 "
      "C6:2 Bb5:1 G5:1 "
      "F5:0.5 G5:0.5 F5:0.5 Eb5:0.5 C5:1 Eb5:1 "
      "C5:2 r:2");
  FluteStyle flute;
  flute.attack = 0.03f;
  flute.vibratoDepth = 0.005f;
  flute.brightness = 0.9f;
  PlayMelody(loop, p, melody, 0, flute, 0.42f, 0.2f, 0.86f);
  const std::vector<int> roots = {48, 53, 51, 48, 51, 46, 53, 48, 51, 46, 53, 48};  // C3 F3 Eb3 C3 Eb3 Bb2 F3 C3 ...
  PlayFigure(loop, p, kCYu, roots, {0, 3, 5, 3}, 0.25f, 0.32f, -0.3f, {1.1f, 0.6f}, 0.8f);
  PlayFigure(loop, p, kCYu, roots, {-5, -5, -5, -5}, 1.0f, 0.42f, 0.0f, {1.5f, 0.4f}, 1.2f);
  const Signal big = BigDrum(50.0f, 0.25f, 101), small = SmallDrum(260.0f, 102);
  PlayHits(loop, p, big, {0.0f, 2.0f, 2.5f}, 0.55f, 0.0f);
  PlayHits(loop, p, small, {0.5f, 1.0f, 1.5f, 3.0f, 3.5f}, 0.22f, -0.2f);
  PlayHits(loop, p, Cymbal(0.6f, 103), {0.0f}, 0.22f, -0.3f, 4);
  PlayHits(loop, p, BigDrum(80.0f, 0.12f, 104), {3.5f, 3.75f}, 0.3f, 0.1f, 4, 3);
  loop.Reverb(0.2f, 0.55f, 0.5f);
  return Finish(loop);
}

// ---------------------------------------------------------------- the movies

// A note or a sound at `seconds` into a cue (not a loop: the cue's buffer
// has room after its end for the last notes to ring out).
std::size_t At(float seconds) { return Samples(seconds); }

// A temple gong: inharmonic partials, each pair a little apart so they
// beat, the high ones dying first, the pitch sagging a touch after the blow.
Signal Gong(float hz, float seconds, u32 seed) {
  Signal out(Samples(seconds));
  struct Part {
    float ratio, amp, life;
  };
  static constexpr Part kParts[] = {{1.0f, 1.0f, 1.0f},    {1.004f, 0.6f, 0.9f}, {1.52f, 0.55f, 0.7f}, {2.03f, 0.45f, 0.55f},
                                    {2.71f, 0.35f, 0.4f},  {3.42f, 0.25f, 0.3f}, {4.18f, 0.18f, 0.2f}, {5.3f, 0.1f, 0.12f}};
  for (const Part& p : kParts) AddDampedSine(out, 0, hz * p.ratio * 1.012f, p.amp, 2.6f * p.life, hz * p.ratio, 0.25f);
  AddNoiseBurst(out, 0, 900.0f, 0.8f, 0.5f, 0.05f, seed);
  const float peak = Peak(out);
  if (peak > 0) for (float& v : out) v /= peak;
  return out;
}

// Wind or a brush's sweep: noise through a band that moves from `hzFrom`
// to `hzTo`, rising and falling over its length.
Signal Swish(float seconds, float hzFrom, float hzTo, float q, u32 seed) {
  Signal out(Samples(seconds));
  Random rng(seed);
  Svf band(hzFrom, q);
  for (std::size_t t = 0; t < out.size(); ++t) {
    const float v = static_cast<float>(t) / static_cast<float>(out.size());
    if (t % 64 == 0) band.Tune(hzFrom + (hzTo - hzFrom) * v, q);
    out[t] = band.Step(rng.Signed()) * std::sin(kPi * v) * (0.6f + 0.4f * std::sin(kPi * v * 3.0f));
  }
  return out;
}

// A small bird's call: quick chirps gliding down.
Signal Chirp(float hz, int count, u32 seed) {
  Random rng(seed);
  Signal out(Samples(0.12f * static_cast<float>(count) + 0.1f));
  for (int k = 0; k < count; ++k)
    AddDampedSine(out, At(0.11f * static_cast<float>(k) + 0.02f * rng.Unit()), hz * (1.0f + 0.08f * rng.Unit()), 0.8f, 0.035f,
                  hz * 0.7f, 0.03f);
  return out;
}

// A steady drone of a root and its fifth, swelling in over `rise` seconds.
void AddDrone(Loop& loop, int root, float gain, float rise) {
  const float r = NoteHz(static_cast<float>(root)), fifth = NoteHz(static_cast<float>(root + 7));
  Signal s(loop.frames());
  for (std::size_t t = 0; t < s.size(); ++t) {
    const double sec = static_cast<double>(t) / kRate;
    const float env = SmoothStep(0.0f, 1.0f, static_cast<float>(sec) / rise) * (0.85f + 0.15f * SinCycles(sec / 5.0));
    s[t] = env * (SinCycles(sec * r) + 0.5f * SinCycles(sec * (r + 0.3)) + 0.4f * SinCycles(sec * fifth) + 0.2f * SinCycles(sec * 2 * r));
  }
  loop.Add(0, s, gain, 0.0f);
}

// The studio's ident: the brush's sweep round the circle, the seal's thump,
// a soft chord on the zither and a bell.
void IdentCue(Loop& loop) {
  const Signal swish = Swish(1.4f, 700.0f, 2600.0f, 0.9f, 201);
  // The brush goes round: from the left across to the right and back.
  Signal left(swish), right(swish);
  for (std::size_t t = 0; t < swish.size(); ++t) {
    const float pan = std::sin(2 * kPi * static_cast<float>(t) / static_cast<float>(swish.size()) * 0.9f + 2.4f);
    left[t] *= 0.5f - 0.4f * pan;
    right[t] *= 0.5f + 0.4f * pan;
  }
  loop.Add(At(0.3f), left, 1.2f, -1.0f);
  loop.Add(At(0.3f), right, 1.2f, 1.0f);
  loop.Add(At(1.9f), BigDrum(64.0f, 0.14f, 202), 0.9f, 0.0f);
  loop.Add(At(1.9f), WoodBlock(380.0f), 0.35f, 0.0f);
  const int chord[] = {62, 69, 74, 78};  // D4 A4 D5 F#5
  for (int k = 0; k < 4; ++k)
    loop.Add(At(2.15f + 0.09f * static_cast<float>(k)), Pluck(NoteHz(static_cast<float>(chord[k])), 2.2f, {3.0f, 0.5f}, 210 + static_cast<u32>(k)),
             0.45f, -0.3f + 0.2f * static_cast<float>(k));
  loop.Add(At(2.3f), Bell(NoteHz(86), 1.2f, 1.8f), 0.12f, 0.3f);
  loop.Reverb(0.35f, 0.75f, 0.5f);
}

// The logo: wind and a drone rising out of silence, little bells as the
// name gathers, then the gong and a long flute note.
void LogoCue(Loop& loop) {
  AddDrone(loop, 38, 0.05f, 2.5f);  // D2
  loop.Add(0, Swish(4.5f, 300.0f, 650.0f, 1.2f, 220), 0.35f, -0.4f);
  loop.Add(At(0.6f), Swish(3.8f, 500.0f, 900.0f, 1.5f, 221), 0.25f, 0.4f);
  const int bells[] = {81, 83, 86, 88, 90, 93};  // A5 B5 D6 E6 F#6 A6
  for (int k = 0; k < 6; ++k)
    loop.Add(At(0.8f + 0.28f * static_cast<float>(k)), Bell(NoteHz(static_cast<float>(bells[k])), 0.9f, 1.4f), 0.1f + 0.02f * static_cast<float>(k),
             k % 2 ? 0.5f : -0.5f);
  loop.Add(At(2.56f), Gong(98.0f, 4.5f, 222), 0.9f, 0.0f);
  loop.Add(At(2.56f), BigDrum(48.0f, 0.3f, 223), 0.7f, 0.0f);
  FluteStyle flute;
  flute.attack = 0.3f;
  flute.release = 0.8f;
  flute.breath = 0.1f;
  loop.Add(At(3.1f), Flute(NoteHz(69), 1.2f, flute, 224), 0.35f, 0.2f);  // A4
  loop.Reverb(0.45f, 0.9f, 0.45f);
}

// The opening: wind over the mountains, the flute's theme over the zither
// and a drone; a bell where the picture turns to the hero.
void OpeningCue(Loop& loop) {
  const Piece p{18375, 4, 3, 230};  // 72 to the minute: twelve beats, ten seconds
  AddDrone(loop, 38, 0.05f, 2.0f);
  loop.Add(0, Swish(7.0f, 250.0f, 500.0f, 1.0f, 231), 0.3f, -0.3f);
  const auto melody = ParseMelody("r:1 A4:1.5 B4:0.5 D5:2 E5:1 D5:0.5 B4:0.5 ^A4:2.5 r:2.5");
  FluteStyle flute;
  flute.breath = 0.09f;
  flute.release = 0.5f;
  PlayMelody(loop, p, melody, 0, flute, 0.5f, 0.15f);
  PlayFigure(loop, p, kDGong, {50, 47, 45}, {0, 3, 5, 6, 7, 6, 5, 3}, 0.5f, 0.4f, -0.3f, {3.2f, 0.55f}, 2.2f);
  PlayFigure(loop, p, kDGong, {50, 47, 45}, {-5}, 4.0f, 0.5f, -0.1f, {5.0f, 0.35f}, 4.0f);
  loop.Add(At(6.72f), Bell(NoteHz(62), 2.5f, 3.5f), 0.25f, 0.2f);
  loop.Add(At(6.72f), Gong(147.0f, 3.0f, 232), 0.25f, 0.0f);
  loop.Reverb(0.4f, 0.85f, 0.5f);
}

// The ending: a temple bell far off, the zither rolling up and the flute's
// morning air, birds waking.
void EndingCue(Loop& loop) {
  const Piece p{22050, 4, 2, 240};  // 60 to the minute: eight beats, eight seconds
  loop.Add(At(0.2f), Bell(NoteHz(43), 3.5f, 5.0f), 0.3f, -0.2f);  // G2
  AddDrone(loop, 43, 0.03f, 3.0f);
  const auto melody = ParseMelody("r:1 G4:1 A4:0.5 B4:0.5 D5:2 ^E5:1 D5:2");
  FluteStyle flute;
  flute.brightness = 1.05f;
  flute.release = 0.6f;
  PlayMelody(loop, p, melody, 0, flute, 0.45f, 0.15f, 0.97f);
  PlayFigure(loop, p, kGGong, {55, 52}, {0, 2, 3, 5, 6, 7, 6, 5}, 0.5f, 0.38f, -0.3f, {2.6f, 0.6f}, 1.8f);
  PlayFigure(loop, p, kGGong, {55, 52}, {-5}, 4.0f, 0.45f, -0.1f, {4.0f, 0.35f}, 4.0f);
  Random birds(241);
  for (int k = 0; k < 7; ++k) {
    const float when = 2.4f + 0.75f * static_cast<float>(k) + 0.3f * birds.Unit();
    loop.Add(At(when), Chirp(2600.0f + 900.0f * birds.Unit(), 2 + static_cast<int>(birds.Unit() * 3), 242 + static_cast<u32>(k)), 0.07f,
             birds.Signed() * 0.8f);
  }
  loop.Reverb(0.4f, 0.8f, 0.5f);
}

}  // namespace

std::vector<i16> MovieSoundTrack(std::size_t which, float seconds) {
  static_assert(kMovieSoundRate == 2 * kRate, "the movies' sound is the music's rate doubled");
  // Room after the end for the last notes and echoes, cut off below.
  Loop loop(Samples(seconds + 3.0f));
  switch (which) {
    case 0: IdentCue(loop); break;
    case 1: LogoCue(loop); break;
    case 2: OpeningCue(loop); break;
    case 3: EndingCue(loop); break;
    default: throw std::invalid_argument("the demo has no movie " + std::to_string(which));
  }
  Signal left(loop.left().begin(), loop.left().begin() + static_cast<std::ptrdiff_t>(Samples(seconds)));
  Signal right(loop.right().begin(), loop.right().begin() + static_cast<std::ptrdiff_t>(Samples(seconds)));
  // In with the picture's fade from black, out with its fade to black.
  FadeEdges(left, 0.5f, 0.7f);
  FadeEdges(right, 0.5f, 0.7f);
  Signal* both[] = {&left, &right};
  Normalise(both, kMusicPeak);
  // Twice the rate: each sample, then the mean of it and the next.
  std::vector<i16> out;
  out.reserve(left.size() * 4);
  const std::vector<i16> pcm = ToPcm16(left, right);
  const std::size_t frames = pcm.size() / 2;
  for (std::size_t t = 0; t < frames; ++t)
    for (int half = 0; half < 2; ++half)
      for (std::size_t ch = 0; ch < 2; ++ch) {
        const int a = pcm[2 * t + ch], b = t + 1 < frames ? pcm[2 * (t + 1) + ch] : 0;
        out.push_back(static_cast<i16>(half == 0 ? a : (a + b) / 2));
      }
  return out;
}

std::vector<u32> MusicTracks() {
  return {kTitleMusic, kVillageMusic, kForestMusic, kHallMusic, kFortMusic, kBattleMusic[0], kBattleMusic[1]};
}

DataFile BuildMusicTrack(u32 track) {
  char name[24];
  std::snprintf(name, sizeof name, "Sndx/Mu%02u.trk", track);
  if (track == kTitleMusic) return {name, TitleTheme()};
  if (track == kVillageMusic) return {name, VillageTune()};
  if (track == kForestMusic) return {name, ForestAir()};
  if (track == kHallMusic) return {name, HallAir()};
  if (track == kFortMusic) return {name, FortTheme()};
  if (track == kBattleMusic[0]) return {name, BattleOne()};
  if (track == kBattleMusic[1]) return {name, BattleTwo()};
  throw std::invalid_argument("the demo has no music track " + std::to_string(track));
}

}  // namespace velqara::demo
