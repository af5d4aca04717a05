// Sound: the mixer's arithmetic, the silent device's clock, the sound bank
// over a recording device (file checks, formats, volumes, slot numbers,
// music tracks), the music through map changes and a battle, and the sound
// log of a headless run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "content/battle_files.h"
#include "content/files.h"
#include "content/images.h"
#include "content/map_files.h"
#include "core/clock.h"
#include "core/debug.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/input.h"
#include "game/modes.h"
#include "media/sound.h"
#include "platform/audio.h"
#include "platform/audio_mix.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "shell/title.h"
#include "test_support.h"
#include "ui/data/tables.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/map_people.h"
#include "world/movement.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using platform::MixVoice;
using platform::SoundFormat;

// ---------------------------------------------------------------- fixtures

// A sound file with the canonical 44-byte header. `dataSize` defaults to the
// samples' length, `blockAlign` to channels x bits / 8.
struct Wav {
  u16 channels = 1;
  u32 rate = 22050;
  u16 bits = 16;
  std::optional<u16> blockAlign;
  std::optional<u32> dataSize;
  std::vector<u8> samples = std::vector<u8>(8, 0x11);
};

std::vector<u8> WavBytes(const Wav& w) {
  const u16 align = w.blockAlign.value_or(static_cast<u16>(w.channels * (w.bits / 8)));
  const u32 size = w.dataSize.value_or(static_cast<u32>(w.samples.size()));
  std::vector<u8> b = {'R', 'I', 'F', 'F'};
  testing::PutU32(b, 36 + size);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<u8>(c));
  testing::PutU32(b, 16);
  testing::PutU16(b, 1);
  testing::PutU16(b, w.channels);
  testing::PutU32(b, w.rate);
  testing::PutU32(b, w.rate * align);
  testing::PutU16(b, align);
  testing::PutU16(b, w.bits);
  for (char c : std::string("data")) b.push_back(static_cast<u8>(c));
  testing::PutU32(b, size);
  b.insert(b.end(), w.samples.begin(), w.samples.end());
  return b;
}

// A device that makes buffers which only record what is done to them. Its
// buffers hand their bytes back in two parts, as a ring buffer may.
struct Recorded {
  std::vector<SoundFormat> formats;
  std::vector<u32> sizes;
};

class RecordingBuffer final : public platform::SoundBuffer {
 public:
  explicit RecordingBuffer(u32 bytes) : bytes(bytes, 0xEE) {}
  bool Lock(u32 n, std::span<u8>& first, std::span<u8>& second) override {
    const std::size_t all = std::min<std::size_t>(n, bytes.size()), half = all / 2;
    first = std::span<u8>(bytes).first(half);
    second = std::span<u8>(bytes).subspan(half, all - half);
    return true;
  }
  void Unlock() override {}
  bool Play(bool loop) override {
    ++plays;
    if (!playing) looping = loop;
    playing = true;
    return true;
  }
  void Stop() override { playing = false; }
  bool Playing() override { return playing; }
  void SetVolume(i32 v) override { volume = v; }
  i32 Volume() override { return volume; }

  std::vector<u8> bytes;
  bool playing = false, looping = false;
  int plays = 0;
  i32 volume = 0;
};

class RecordingDevice final : public platform::AudioDevice {
 public:
  explicit RecordingDevice(Recorded& r) : r_(r) {}
  std::unique_ptr<platform::SoundBuffer> CreateBuffer(const SoundFormat& f, u32 bytes) override {
    r_.formats.push_back(f);
    r_.sizes.push_back(bytes);
    return std::make_unique<RecordingBuffer>(bytes);
  }
  const char* Name() const override { return "recording"; }

 private:
  Recorded& r_;
};

RecordingBuffer* Slot(u32 slot) { return static_cast<RecordingBuffer*>(Sounds().slots[slot].get()); }

// The sound log's lines without their frame pass and milliseconds.
std::vector<std::string> LogEntries(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    u32 pass = 0, ms = 0;
    s >> pass >> ms;
    std::string rest;
    std::getline(s, rest);
    out.push_back(rest.empty() ? rest : rest.substr(1));
  }
  return out;
}

class SoundBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSound();
    ClearDebugLines();
    UseVirtualClock(10000);
    UseSoundDevice(std::make_unique<RecordingDevice>(recorded));
  }
  void TearDown() override {
    ResetSound();
    UseRealClock();
  }

  // Fills every slot with a small sound and enables the bank.
  void FillAll(const testing::ScratchDataDir& dir) {
    dir.Write("Sndx/s.pak", WavBytes({}));
    for (u32 slot = 0; slot < kSoundSlots; ++slot) ASSERT_EQ(LoadSoundFile("Sndx\\s.pak", slot), 1);
    EnableSounds();
  }

  Recorded recorded;
};

// ---------------------------------------------------------------- the mixer

MixVoice Voice(const std::vector<u8>& pcm, u16 channels, u16 bits, u32 rate, bool loop = false) {
  MixVoice v;
  v.pcm = pcm;
  v.format.channels = channels;
  v.format.bitsPerSample = bits;
  v.format.blockAlign = static_cast<u16>(channels * bits / 8);
  v.format.samplesPerSecond = rate;
  v.format.bytesPerSecond = rate * v.format.blockAlign;
  v.playing = true;
  v.loop = loop;
  return v;
}

std::vector<u8> Pcm16(std::initializer_list<i16> samples) {
  std::vector<u8> b;
  for (i16 s : samples) testing::PutU16(b, static_cast<u16>(s));
  return b;
}

std::vector<i16> Left(const std::vector<i16>& out) {
  std::vector<i16> l;
  for (std::size_t k = 0; k < out.size(); k += 2) l.push_back(out[k]);
  return l;
}

TEST(SoundMixer, StepsAtTheBuffersRateBetweenFramesAndStopsAtTheEnd) {
  // 8-bit unsigned mono at half the output's rate: each frame lasts two
  // output frames, the second halfway to the next; the last holds.
  const std::vector<u8> pcm = {128, 192, 64, 128};
  MixVoice v = Voice(pcm, 1, 8, 22050);
  MixVoice* voices[] = {&v};
  std::vector<i16> out(2 * 10, 7);
  platform::MixInto(out, voices, 44100);
  EXPECT_EQ(Left(out), (std::vector<i16>{0, 8192, 16384, 0, -16384, -8192, 0, 0, 0, 0}));
  for (std::size_t k = 0; k < out.size(); k += 2) EXPECT_EQ(out[k], out[k + 1]) << "mono on both sides";
  EXPECT_FALSE(v.playing);
  EXPECT_EQ(v.position, u64{4} << platform::kMixFractionBits);

  // 16-bit stereo at the output's rate, at -20 dB (a tenth), each side its own.
  const std::vector<u8> stereo = Pcm16({10000, -20000, 30000, 400});
  MixVoice s = Voice(stereo, 2, 16, 48000);
  s.gain = platform::GainForVolume(-2000);
  MixVoice* one[] = {&s};
  std::vector<i16> out2(2 * 3);
  platform::MixInto(out2, one, 48000);
  EXPECT_EQ(out2, (std::vector<i16>{1000, -2000, 3000, 40, 0, 0}));
}

TEST(SoundMixer, TheSumClipsAndALoopGoesOnFromItsFirstFrame) {
  const std::vector<u8> loud = Pcm16({30000, -30000});
  MixVoice a = Voice(loud, 2, 16, 44100, true), b = Voice(loud, 2, 16, 44100, true);
  MixVoice* both[] = {&a, &b};
  std::vector<i16> out(2 * 3);
  platform::MixInto(out, both, 44100);
  EXPECT_EQ(out, (std::vector<i16>{32767, -32768, 32767, -32768, 32767, -32768}));

  // Halfway past the last frame a loop is halfway back to the first: no
  // jump where it wraps.
  const std::vector<u8> ramp = Pcm16({0, 1000, 2000, 3000});
  MixVoice r = Voice(ramp, 1, 16, 22050, true);
  MixVoice* loop[] = {&r};
  std::vector<i16> out2(2 * 11);
  platform::MixInto(out2, loop, 44100);
  EXPECT_EQ(Left(out2), (std::vector<i16>{0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500, 1000}));
  EXPECT_TRUE(r.playing);
  EXPECT_EQ(r.position, u64{3} << (platform::kMixFractionBits - 1));  // frame 1.5
}

TEST(SoundMixer, UnusableVoicesAndPartFramesAddNothing) {
  // A 16-bit stereo frame and two stray bytes: the stray bytes are never read.
  std::vector<u8> pcm = Pcm16({1000, 2000});
  pcm.push_back(0x7F);
  pcm.push_back(0x7F);
  MixVoice part = Voice(pcm, 2, 16, 44100);
  MixVoice bad = Voice(pcm, 2, 16, 44100);
  bad.format.blockAlign = 2;  // frames shorter than their samples
  MixVoice odd = Voice(pcm, 1, 12, 44100);
  MixVoice* voices[] = {&part, &bad, &odd, nullptr};
  std::vector<i16> out(2 * 3);
  platform::MixInto(out, voices, 44100);
  EXPECT_EQ(out, (std::vector<i16>{1000, 2000, 0, 0, 0, 0}));
  EXPECT_FALSE(bad.playing);
  EXPECT_FALSE(odd.playing);
}

// ---------------------------------------------------------------- the silent device

TEST(NullAudio, KeepsEachBuffersTimeByTheGameClock) {
  UseVirtualClock(10000);
  auto device = platform::MakeNullAudioDevice();
  // 500 bytes at 1000 bytes a second: half a second.
  SoundFormat f{1, 1000, 1000, 1, 8};
  auto b = device->CreateBuffer(f, 500);
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->Playing());

  // Asked again while it plays, it goes on: it still ends 500 ms after it began.
  b->Play(false);
  AdvanceVirtualClock(300);
  b->Play(false);
  AdvanceVirtualClock(199);
  EXPECT_TRUE(b->Playing());
  AdvanceVirtualClock(1);
  EXPECT_FALSE(b->Playing());

  // Ended, it starts again from its beginning.
  b->Play(false);
  AdvanceVirtualClock(200);
  EXPECT_TRUE(b->Playing());
  // Stopped, it keeps its place: 300 ms are left however long it waits.
  b->Stop();
  AdvanceVirtualClock(5000);
  EXPECT_FALSE(b->Playing());
  b->Play(false);
  AdvanceVirtualClock(299);
  EXPECT_TRUE(b->Playing());
  AdvanceVirtualClock(1);
  EXPECT_FALSE(b->Playing());

  // A loop never ends by itself.
  b->Play(true);
  AdvanceVirtualClock(60000);
  EXPECT_TRUE(b->Playing());
  b->Stop();
  EXPECT_FALSE(b->Playing());

  b->SetVolume(-20000);
  EXPECT_EQ(b->Volume(), platform::kVolumeSilent);
  b->SetVolume(-2500);
  EXPECT_EQ(b->Volume(), -2500);

  // No buffer for a format the mixer cannot play, or for no bytes at all.
  EXPECT_FALSE(device->CreateBuffer(SoundFormat{1, 1000, 1000, 1, 12}, 500));
  EXPECT_FALSE(device->CreateBuffer(SoundFormat{2, 1000, 2000, 2, 16}, 500));
  EXPECT_FALSE(device->CreateBuffer(f, 0));
  UseRealClock();
}

// ---------------------------------------------------------------- the bank

TEST_F(SoundBankTest, HeadersThatMakeNoSenseLeaveTheSlotEmpty) {
  testing::ScratchDataDir dir("sound-headers");
  struct Case {
    const char* what;
    Wav wav;
    std::size_t cut = 0;  // bytes to drop from the end of the file
    bool loads;
    u16 bufferChannels = 0;
  } cases[] = {
      {"8-bit mono", {1, 11025, 8, {}, {}, {1, 2, 3, 4, 5}}, 0, true, 1},
      {"16-bit stereo", {2, 44100, 16, {}, {}, std::vector<u8>(12, 9)}, 0, true, 2},
      {"no channel count: mono", {0, 22050, 16, 2, {}}, 0, true, 1},
      {"4 channels of stereo frames: stereo", {4, 22050, 16, 4, {}}, 0, true, 2},
      {"4 channels of 4-channel frames", {4, 22050, 16, 8, {}}, 0, false},
      {"header cut short", {}, 8 + 1, false},
      {"data past the end of the file", {1, 22050, 16, {}, 9}, 0, false},
      {"data size near 4 GB", {1, 22050, 16, {}, 0xFFFFFFF0u}, 0, false},
      {"no data", {1, 22050, 16, {}, 0, {}}, 0, false},
      {"rate 0", {1, 0, 16, {}, {}}, 0, false},
      {"rate above 192000", {1, 192001, 16, {}, {}}, 0, false},
      {"12 bits", {1, 22050, 12, 2, {}}, 0, false},
      {"24 bits", {1, 22050, 24, 3, {}, std::vector<u8>(9, 1)}, 0, false},
      {"16-bit mono in 4-byte frames", {1, 22050, 16, 4, {}}, 0, false},
      {"8-bit stereo in 1-byte frames", {2, 22050, 8, 1, {}}, 0, false},
  };
  dir.Write("Sndx/Good.pak", WavBytes({}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(LoadSoundFile("Sndx\\Good.pak", 3), 1);  // what the slot held before
    std::vector<u8> file = WavBytes(c.wav);
    file.resize(file.size() - c.cut);
    dir.Write("Sndx/Test.pak", file);
    recorded = {};
    EXPECT_EQ(LoadSoundFile("Sndx\\test.PAK", 3), c.loads ? 1 : 0);
    if (!c.loads) {
      EXPECT_FALSE(Sounds().slots[3]);
      EXPECT_TRUE(recorded.formats.empty()) << "no buffer for a file that makes no sense";
      EXPECT_EQ(GetSlotVolume(3), 0);
      continue;
    }
    ASSERT_TRUE(Slot(3));
    ASSERT_EQ(recorded.formats.size(), 1u);
    const SoundFormat& f = recorded.formats[0];
    EXPECT_EQ(f.channels, c.bufferChannels);
    EXPECT_EQ(f.samplesPerSecond, c.wav.rate);
    EXPECT_EQ(f.bitsPerSample, c.wav.bits);
    EXPECT_EQ(f.blockAlign, c.bufferChannels * c.wav.bits / 8);
    EXPECT_EQ(f.bytesPerSecond, f.blockAlign * c.wav.rate);
    // Both parts of the locked space hold the samples.
    EXPECT_EQ(Slot(3)->bytes, c.wav.samples);
  }
}

TEST_F(SoundBankTest, VolumesFollowTheLevelsEachOnItsOwnSlots) {
  testing::ScratchDataDir dir("sound-volumes");
  FillAll(dir);
  struct Case {
    i8 level;
    i32 music, effects;
    i8 stored;
  } cases[] = {{0, -3000, -5000, 0}, {5, -1500, -2500, 5}, {10, 0, 0, 10}, {11, 0, 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.level));
    for (u32 slot = 0; slot < kSoundSlots; ++slot) Slot(slot)->volume = 1;

    SoundLevel = c.level;
    ApplySoundVolume();
    EXPECT_EQ(SoundLevel, c.stored);
    EXPECT_EQ(EffectVolume(), c.effects);
    for (u32 slot = 0; slot < kEffectSlots; ++slot) EXPECT_EQ(GetSlotVolume(slot), c.effects) << slot;
    EXPECT_EQ(GetSlotVolume(kMusicSlot), 1) << "the music is not an effect";

    ClearDebugLines();
    MusicLevel = c.level;
    ApplyMusicVolume();
    EXPECT_EQ(MusicLevel, c.stored);
    EXPECT_EQ(MusicVolume(), c.music);
    EXPECT_EQ(GetSlotVolume(kMusicSlot), c.music);
    EXPECT_EQ(GetSlotVolume(0), c.effects) << "the effects keep theirs";
    EXPECT_TRUE(DebugHasLine("MusicLevel = " + std::to_string(c.stored) + "\n"));
  }
}

TEST_F(SoundBankTest, SlotNumbersPastTheBankAndEmptySlotsDoNothing) {
  testing::ScratchDataDir dir("sound-slots");
  dir.Write("Sndx/s.pak", WavBytes({}));
  ASSERT_EQ(LoadSoundFile("Sndx\\s.pak", 2), 1);
  // Nothing plays until the bank is enabled.
  EXPECT_EQ(PlaySlot(2, false), 0);
  EXPECT_FALSE(Slot(2)->playing);
  EnableSounds();

  recorded = {};
  for (u32 slot : {kSoundSlots, kSoundSlots + 1, 255u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(LoadSoundFile("Sndx\\s.pak", slot), 0);
    EXPECT_EQ(PlaySlot(slot, true), 0);
    StopSlot(slot);
    PlayEffect(slot);
    PlaySoundEffect(slot);
    StopSoundEffect(slot);
    PlayMusic(slot);
    EXPECT_EQ(GetSlotVolume(slot), 0);
  }
  EXPECT_TRUE(recorded.formats.empty());
  EXPECT_FALSE(DebugHasLine("play music sound buffer[19]\n"));

  // An empty slot: no play, volume 0; a missing file leaves it empty.
  EXPECT_EQ(PlaySlot(5, false), 0);
  EXPECT_EQ(GetSlotVolume(5), 0);
  EXPECT_EQ(LoadSoundFile("Sndx\\gone.pak", 5), 0);
  EXPECT_FALSE(Sounds().slots[5]);

  // The filled slot plays once, and a stop only stops what plays.
  EXPECT_EQ(PlaySlot(2, false), 1);
  EXPECT_TRUE(Slot(2)->playing);
  EXPECT_FALSE(Slot(2)->looping);
  StopSlot(2);
  EXPECT_FALSE(Slot(2)->playing);
}

TEST_F(SoundBankTest, WithoutADeviceEverythingIsSilentButTheLevelsStillCount) {
  testing::ScratchDataDir dir("sound-silent");
  dir.Write("Sndx/Mu02.trk", WavBytes({}));
  UseSoundDevice(nullptr);
  EXPECT_STREQ(SoundDeviceName(), "none");
  LoadAllSounds();
  EnableSounds();
  StartMusic(2);
  EXPECT_EQ(Sounds().enabled, 0u);
  EXPECT_FALSE(Sounds().slots[kMusicSlot]);
  EXPECT_FALSE(LoadedMusicTrack());
  EXPECT_FALSE(DebugHasLine("load music Sndx\\Mu 2.trk\n"));
  MusicLevel = 4;
  ApplyMusicVolume();
  EXPECT_EQ(MusicVolume(), -1800);
}

// Replaying a sound that plays does not start it over: with the silent
// device's clock, it still ends when it would have.
TEST_F(SoundBankTest, AnEffectAskedForWhilePlayingGoesOn) {
  testing::ScratchDataDir dir("sound-replay");
  // 16-bit mono at 1000 Hz, 400 samples: 400 ms.
  dir.Write("Sndx/ChgMap.pak", WavBytes({1, 1000, 16, {}, {}, std::vector<u8>(800, 0)}));
  UseSoundDevice(platform::MakeNullAudioDevice());
  LoadAllSounds();
  EnableSounds();
  ASSERT_TRUE(Sounds().slots[1]);
  PlaySoundEffect(1);
  AdvanceVirtualClock(300);
  PlaySoundEffect(1);
  AdvanceVirtualClock(99);
  EXPECT_TRUE(Sounds().slots[1]->Playing());
  AdvanceVirtualClock(1);
  EXPECT_FALSE(Sounds().slots[1]->Playing());
  EXPECT_EQ(SoundEffectRequests(1), 2u);
}

TEST_F(SoundBankTest, ATrackLoadedAgainIsBuiltAnewAndAMissingOneLeavesSilence) {
  testing::ScratchDataDir dir("sound-tracks");
  dir.Write("Sndx/Mu02.trk", WavBytes({2, 22050, 16, {}, {}, std::vector<u8>(16, 3)}));
  const fs::path log = dir.root() / "sound.log";
  ASSERT_TRUE(OpenSoundLog(log.string()));
  EnableSounds();
  StartMusic(2);
  ASSERT_TRUE(Slot(kMusicSlot));
  EXPECT_TRUE(Slot(kMusicSlot)->playing);
  EXPECT_TRUE(Slot(kMusicSlot)->looping);
  EXPECT_EQ(LoadedMusicTrack(), 2u);
  EXPECT_TRUE(DebugHasLine("load music Sndx\\Mu 2.trk\n"));
  EXPECT_TRUE(DebugHasLine("play music sound buffer[18]\n"));

  // The same track again: the old buffer goes, a new one starts from its
  // beginning.
  LoadMusicTrack(2);
  EXPECT_EQ(recorded.formats.size(), 2u);
  ASSERT_TRUE(Slot(kMusicSlot));
  EXPECT_FALSE(Slot(kMusicSlot)->playing);
  RestartMusic();
  EXPECT_EQ(Slot(kMusicSlot)->plays, 1);

  // A track that is not there: the music slot stays empty.
  StartMusic(7);
  EXPECT_FALSE(Sounds().slots[kMusicSlot]);
  EXPECT_FALSE(LoadedMusicTrack());
  EXPECT_EQ(GetSlotVolume(kMusicSlot), 0);
  CloseSoundLog();
  EXPECT_EQ(LogEntries(log), (std::vector<std::string>{
                                 "load 18 Sndx\\Mu02.trk", "volume 18 0", "loop 18 Sndx\\Mu02.trk",
                                 "release 18 Sndx\\Mu02.trk", "load 18 Sndx\\Mu02.trk", "loop 18 Sndx\\Mu02.trk",
                                 "release 18 Sndx\\Mu02.trk", "load-failed 18 Sndx\\Mu07.trk"}));
}

// ---------------------------------------------------------------- the music in the game

// A map header with its music number.
void WriteMap(const testing::ScratchDataDir& dir, u32 map, u8 music) {
  content::MapHeader h;
  h.musicNumber = music;
  dir.Write(content::GamePath(MapFileName(map, "mi")), content::EncodeMapHeader(h));
}

// What a battle needs to be set up on `map`: the battle font, ground and
// mouse, one background listed for the map, the number fonts and the icons.
void WriteBattleFiles(const testing::ScratchDataDir& dir, u32 map) {
  auto sprite = [](bool compact) {
    content::Palette555 palette{};
    palette[1] = 0x1234;
    const content::IndexedImage image(4, 3, 1);
    return compact ? content::EncodeCompactSprite(image, palette) : content::EncodePaletteSprite(image, palette, 0, 0);
  };
  auto set = [&](u32 count, bool compact) {
    std::vector<content::SetPicture> pictures;
    for (u32 k = 0; k < count; ++k) pictures.push_back({sprite(compact), false});
    return content::BuildImageSetPair(pictures);
  };
  auto w = [&](const std::string& name, const content::Bytes& bytes) { dir.Write(content::GamePath(name), bytes); };
  w("GW\\FONT\\CFONT", content::Bytes(300, 0x55));
  w("GW\\GROUND.MZP", sprite(true));
  const auto mouse = set(4, true);
  w("GW\\MOUSE\\MOUSE.TAB", mouse.table);
  w("GW\\MOUSE\\MOUSE.DAT", mouse.data);
  const std::vector<content::BackgroundListRecord> list = {{7, {map}}};
  w("GW\\BK\\AAAA", content::BuildBackgroundList(list));
  w("GW\\BK\\007_", content::EncodeTga(1280, 500, std::vector<content::Rgb>(1280 * 500, content::Rgb{90, 60, 30})));
  for (const char* n : {"Number1", "Number2"}) {
    const auto digits = set(10, true);
    w(std::string("GW\\") + n + ".tab", digits.table);
    w(std::string("GW\\") + n + ".dat", digits.data);
  }
  const auto icons = set(33, false);
  w("GW\\Many.tab", icons.table);
  w("GW\\Many.dat", icons.data);
}

class GameMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSound();
    ResetGameState();
    ResetShell();
    ResetCharacters();
    ResetMapPeople();
    ResetMovement();
    ResetBattleState();
    ResetRandom();
    ClearDebugLines();
    UseVirtualClock(10000);
  }
  void TearDown() override {
    ResetSound();
    ResetBattleState();
    ResetGameModes();
    ResetGameState();
    ResetShell();
    ResetMapState();
    ResetMapPeople();
    ResetMovement();
    ResetCharacters();
    FreeTables();
    ResetRandom();
    UseRealClock();
  }

  // The music slot's log lines since the last call.
  std::vector<std::string> NewMusicLines() {
    std::vector<std::string> out;
    const auto all = LogEntries(log);
    for (std::size_t k = seen; k < all.size(); ++k)
      if (all[k].find(" 18 ") != std::string::npos) out.push_back(all[k]);
    seen = all.size();
    return out;
  }

  void ChangeMap(u16 map) {
    targetMap = map;
    targetEntry = 0;
    MapChangeStart();
    for (int pass = 0; pass < 20 && frameCallback != &WorldFrame; ++pass) frameCallback();
    ASSERT_EQ(frameCallback, &WorldFrame);
  }

  bool MusicPlaying() { return Sounds().slots[kMusicSlot] && Sounds().slots[kMusicSlot]->Playing(); }

  fs::path log;
  std::size_t seen = 0;
};

TEST_F(GameMusic, TheMapsMusicChangesOnlyWhenItDiffersAndABattleBringsItBack) {
  testing::ScratchDataDir dir("sound-game");
  testing::DrawingPage page;
  WriteMap(dir, 110, 2);
  WriteMap(dir, 120, 3);
  WriteMap(dir, 130, 3);
  for (u32 track : {1, 2, 3, 9, 10}) dir.Write(content::GamePath(MusicTrackFileName(track)), WavBytes({}));
  dir.Write("Sndx/ChgMap.pak", WavBytes({}));
  WriteBattleFiles(dir, 130);
  log = dir.root() / "sound.log";
  ASSERT_TRUE(OpenSoundLog(log.string()));
  UseSoundDevice(platform::MakeNullAudioDevice());

  // A game starts: the effects load, then the map's music plays.
  SetStartMap(110, 0);
  StartOnMap();
  ASSERT_EQ(frameCallback, &WorldFrame);
  EXPECT_TRUE(DebugHasLine("Sound Volume = 0\n"));
  EXPECT_EQ(musicId, 2);
  EXPECT_EQ(NewMusicLines(), (std::vector<std::string>{"load 18 Sndx\\Mu02.trk", "volume 18 0",
                                                        "loop 18 Sndx\\Mu02.trk", "loop 18 Sndx\\Mu02.trk"}));
  EXPECT_TRUE(MusicPlaying());

  ChangeMap(120);
  EXPECT_EQ(musicId, 3);
  EXPECT_EQ(NewMusicLines(), (std::vector<std::string>{"release 18 Sndx\\Mu02.trk", "load 18 Sndx\\Mu03.trk",
                                                        "volume 18 0", "loop 18 Sndx\\Mu03.trk"}));
  // The same music on the next map: it plays on untouched.
  ChangeMap(130);
  EXPECT_EQ(musicId, 3);
  EXPECT_TRUE(NewMusicLines().empty());
  EXPECT_TRUE(MusicPlaying());
  // A game started on a map with the current music only plays it again.
  GameStart();
  EXPECT_EQ(NewMusicLines(), (std::vector<std::string>{"loop 18 Sndx\\Mu03.trk"}));

  // A battle plays track 9 or 10 without making it the current music.
  characters[0].profile.shapeId = 11;
  characters[0].profile.hp = characters[0].profile.maxHp = 50;
  characters[20].profile.shapeId = 7;
  characters[20].profile.hp = characters[20].profile.maxHp = 50;
  battleArgs = {0, 255, 20, 255};
  inBattle = 1;
  frameCallback = &BattleEnter;
  for (int pass = 0; pass < 14; ++pass) frameCallback();
  ASSERT_EQ(frameCallback, &BattleFrame);
  ASSERT_EQ(battleSetupAnswer, kBattleReady);
  EXPECT_EQ(musicId, 3);
  const auto battle = NewMusicLines();
  ASSERT_EQ(battle.size(), 4u);
  EXPECT_EQ(battle[0], "release 18 Sndx\\Mu03.trk");
  const u32 track = LoadedMusicTrack().value_or(0);
  EXPECT_TRUE(track == 9 || track == 10) << track;
  EXPECT_EQ(battle[1], "load 18 " + MusicTrackFileName(track));

  // Its end brings the current music back, at the level set meanwhile.
  MusicLevel = 4;
  keyDown[1] = keyDown[67] = 1;
  AdvanceVirtualClock(43);
  frameCallback();
  ASSERT_EQ(frameCallback, &WorldFrame);
  EXPECT_EQ(NewMusicLines(),
            (std::vector<std::string>{"release 18 " + MusicTrackFileName(track), "load 18 Sndx\\Mu03.trk",
                                      "volume 18 -1800", "loop 18 Sndx\\Mu03.trk"}));

  // Back at the title, track 1; the title's set-up keeps it playing.
  ReturnToTitle();
  EXPECT_EQ(musicId, 1);
  EXPECT_EQ(LoadedMusicTrack(), 1u);
  frameCallback();
  EXPECT_TRUE(MusicPlaying());
  EXPECT_EQ(LoadedMusicTrack(), 1u);
  EXPECT_EQ(NewMusicLines(), (std::vector<std::string>{"release 18 Sndx\\Mu03.trk", "load 18 Sndx\\Mu01.trk",
                                                        "volume 18 -1800", "loop 18 Sndx\\Mu01.trk"}));
}

// ---------------------------------------------------------------- a run of the program

#ifdef VELQARA_BINARY
TEST(SoundProgram, AHeadlessRunLogsWhatTheBankDoesAndReportsTheSound) {
  testing::ScratchDataDir dir("sound-program");
  WriteMap(dir, 110, 2);
  dir.Write("Sndx/CLICK.PAK", WavBytes({}));  // found whatever its case
  dir.Write("Sndx/ChgMap.pak", WavBytes({}));
  dir.Write("Sndx/Mu02.trk", WavBytes({2, 22050, 16, {}, {}, std::vector<u8>(4000, 0)}));
  const fs::path log = dir.root() / "sound.log", state = dir.root() / "state.json";
  const std::string cmd = std::string(VELQARA_BINARY) + " --data " + dir.root().string() +
                          " --headless --frames 3 --start-map 110 --sound-log " + log.string() + " --state-out " +
                          state.string() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::vector<std::string> expected;
  for (u32 slot = 0; slot < kEffectSlots; ++slot)
    expected.push_back((slot < 2 ? "load " : "load-failed ") + std::to_string(slot) + " " + kEffectFileNames[slot]);
  for (const char* line : {"play 1 Sndx\\ChgMap.pak", "load 18 Sndx\\Mu02.trk", "volume 18 0",
                           "loop 18 Sndx\\Mu02.trk", "loop 18 Sndx\\Mu02.trk"})
    expected.push_back(line);
  EXPECT_EQ(LogEntries(log), expected);

  // Every line starts with the frame pass (the first, here) and a clock
  // reading that never goes back.
  std::ifstream in(log);
  u32 lastMs = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    u32 pass = 0, ms = 0;
    ASSERT_TRUE(s >> pass >> ms) << line;
    EXPECT_EQ(pass, 1u) << line;
    EXPECT_GE(ms, lastMs) << line;
    lastMs = ms;
  }

  std::ifstream st(state);
  const auto j = nlohmann::json::parse(st);
  EXPECT_EQ(j["sound"], nlohmann::json::parse(R"({"music": 2, "track": 2, "musicLevel": 10, "soundLevel": 10,
                                                  "musicVolume": 0, "effectVolume": 0, "device": "null"})"));
}
#endif

}  // namespace
}  // namespace velqara
