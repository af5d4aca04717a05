// Sound files and the small buttons' files in the toolkit: WAVE files of
// any layout read back; `pack sound` makes the game's 44-byte header from
// them and `dump` and `unpack-sound` give the sound back; what the game
// cannot play is refused; button pictures and animation lists survive a
// render or a dump and a pack.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/button_files.h"
#include "content/sound_files.h"
#include "gfx/image_formats.h"
#include "test_support.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using content::Bytes;

// Reads the whole file as bytes, so a written file can be compared with what is expected, byte for
// byte.
std::vector<u8> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the characters of a string as bytes, for comparing a written file with the text the
// encoder produces.
std::vector<u8> TextBytes(std::string_view s) { return std::vector<u8>(s.begin(), s.end()); }

// Shorthand for the shared 32-bit writer, used for every size field below.
void Put32(Bytes& b, u32 v) { testing::PutU32(b, v); }

// A RIFF WAVE file of the chunks given, each padded to an even length; a
// chunk's stated size may differ from its bytes (`size`).
struct Chunk {
  // The four-character chunk tag, written as it stands.
  std::string id;
  Bytes body;
  // When set, this size is written into the chunk header instead of the body's real length, so a
  // chunk can claim to run past the file's end.
  std::optional<u32> size;
};
// Starts with a zero RIFF size, appends each chunk as tag, size and body, then patches the RIFF
// size once the total is known. Example: one "data" chunk of 5 bytes gives 12 + 8 + 5 + 1 pad = 26
// bytes, so the RIFF size is 18.
Bytes Riff(const std::vector<Chunk>& chunks) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& c : chunks) {
    b.insert(b.end(), c.id.begin(), c.id.end());
    Put32(b, c.size.value_or(static_cast<u32>(c.body.size())));
    b.insert(b.end(), c.body.begin(), c.body.end());
    // The pad byte keeps the next chunk at an even offset; it is not counted in the chunk's stated
    // size.
    if (c.body.size() % 2) b.push_back(0);
  }
  // The RIFF size covers everything after the tag and the size field themselves, hence the minus
  // 8.
  StoreU32(&b[4], static_cast<u32>(b.size() - 8));
  return b;
}
// Writes the 16-byte base format body: tag, channels, rate, byte rate, block size and bits. The
// block is channels times whole bytes per sample, with bits rounded up: 2 channels of 16 bits give
// 4, so 44100 per second gives a byte rate of 176400, and 24 bits take 3 bytes per sample.
Bytes Format(u16 tag, u16 channels, u32 rate, u16 bits, std::size_t extra = 0) {
  Bytes b;
  testing::PutU16(b, tag);
  testing::PutU16(b, channels);
  Put32(b, rate);
  const u16 block = static_cast<u16>(channels * ((bits + 7) / 8));
  Put32(b, rate * block);
  testing::PutU16(b, block);
  testing::PutU16(b, bits);
  // Appends `extra` zero bytes for a longer format chunk; with no extra the 16 bytes stay as they
  // are.
  b.resize(16 + extra, 0);
  return b;
}
// An extensible format chunk naming PCM (or `sub`) in its GUID.
Bytes Extensible(u16 channels, u32 rate, u16 bits, u16 sub = content::kWaveFormatPcm) {
  // After the base body come a size of 22, the valid bits, a channel mask of 3, and a 16-byte
  // identifier whose first two bytes are `sub` and whose last fourteen are the fixed tail below,
  // 40 bytes in all.
  Bytes b = Format(content::kWaveFormatExtensible, channels, rate, bits);
  testing::PutU16(b, 22);
  testing::PutU16(b, bits);
  Put32(b, 3);
  testing::PutU16(b, sub);
  const u8 tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  b.insert(b.end(), std::begin(tail), std::end(tail));
  return b;
}
// The bytes change at each step and wrap past 255, so a shifted, cut or padded copy of the data
// would not compare equal; with step 7 they start 3, 10, 17.
Bytes Ramp(std::size_t n, u8 step) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<u8>(i * step + 3);
  return b;
}

TEST(SoundFiles, WaveFilesOfAnyLayoutReadBack) {
  // 40 bytes divide by every block size in the cases (1, 2 and 4 bytes), so no case ends in a
  // partial frame.
  const Bytes samples = Ramp(40, 7);
  // Five bytes give an odd-length chunk, so the reader must skip its pad byte to find the next
  // chunk.
  const Bytes odd = Ramp(5, 3);
  struct Case {
    const char* what;
    Bytes file;
    bool ok;
    u16 tag, channels, bits;
    u32 rate;
    Bytes data;
  };
  // A data chunk that claims more than is left is read short. Any other chunk that claims to pass
  // the end before the data is found makes the file refused. Extensible files report the tag
  // inside their identifier, 1 or 3, rather than the extensible tag.
  const Case cases[] = {
      {"the toolkit's own", content::EncodeWave(content::WaveFromSamples8(samples, 2, 11025)), true, 1, 2, 8, 11025, samples},
      {"a LIST chunk first, of odd length", Riff({{"LIST", odd}, {"fmt ", Format(1, 1, 22050, 16)}, {"data", samples}}), true, 1, 1,
       16, 22050, samples},
      {"a longer format chunk, a chunk after the data", Riff({{"fmt ", Format(1, 2, 44100, 16, 2)}, {"data", samples}, {"cue ", odd}}),
       true, 1, 2, 16, 44100, samples},
      {"extensible, PCM inside", Riff({{"fmt ", Extensible(2, 48000, 16)}, {"data", samples}}), true, 1, 2, 16, 48000, samples},
      {"extensible, floats inside", Riff({{"fmt ", Extensible(1, 48000, 32, 3)}, {"data", samples}}), true, 3, 1, 32, 48000, samples},
      {"data stated past the file's end", Riff({{"fmt ", Format(1, 1, 8000, 8)}, {"data", samples, 1000}}), true, 1, 1, 8, 8000,
       samples},
      {"a chunk stated past the end before the data", Riff({{"fmt ", Format(1, 1, 8000, 8)}, {"junk", odd, 0xFFFFFFF0u}, {"data", samples}}),
       false, 0, 0, 0, 0, {}},
      {"no data chunk", Riff({{"fmt ", Format(1, 1, 8000, 8)}}), false, 0, 0, 0, 0, {}},
      {"a format chunk too short", Riff({{"fmt ", Bytes(14, 1)}, {"data", samples}}), false, 0, 0, 0, 0, {}},
      {"not RIFF", Bytes(60, 'x'), false, 0, 0, 0, 0, {}},
      {"a bare header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm'}, false, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto w = content::ParseWave(c.file, error);
    // Stops at the first case whose acceptance differs, printing the case name with the reader's
    // error.
    ASSERT_EQ(w.has_value(), c.ok) << c.what << ": " << error;
    if (!w) {
      // Every refusal must come with a reason.
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(w->formatTag, c.tag) << c.what;
    EXPECT_EQ(w->channels, c.channels) << c.what;
    EXPECT_EQ(w->bitsPerSample, c.bits) << c.what;
    EXPECT_EQ(w->samplesPerSecond, c.rate) << c.what;
    EXPECT_EQ(w->data, c.data) << c.what;
  }
}

TEST(SoundFiles, TheWriterRefusesWhatTheGameCannotPlay) {
  // Eight 16-bit samples in two channels make 16 data bytes, or four frames of 4 bytes; this
  // baseline must be accepted.
  content::WaveSound s = content::WaveFromSamples16(std::vector<i16>(8, 1), 2, 22050);
  EXPECT_NO_THROW(content::EncodeWave(s));
  // Each change works on its own copy of the good sound, so only one field is wrong at a time.
  auto bad = [&](auto change) {
    content::WaveSound b = s;
    change(b);
    return b;
  };
  EXPECT_THROW(content::EncodeWave(bad([](auto& b) { b.formatTag = 3; })), std::invalid_argument);
  EXPECT_THROW(content::EncodeWave(bad([](auto& b) { b.bitsPerSample = 24; })), std::invalid_argument);
  EXPECT_THROW(content::EncodeWave(bad([](auto& b) { b.channels = 3; })), std::invalid_argument);
  EXPECT_THROW(content::EncodeWave(bad([](auto& b) { b.samplesPerSecond = 0; })), std::invalid_argument);
  // Dropping one byte leaves 15 bytes, which is not a whole number of 4-byte frames.
  EXPECT_THROW(content::EncodeWave(bad([](auto& b) { b.data.pop_back(); })), std::invalid_argument) << "a partial frame";
}

#ifdef VELQARA_TOOL
using testing::RunTool;
using testing::ToolRun;

// Any PCM WAVE file packs into the game's 44-byte header; the dump reads
// that header as the game does, and unpacking gives the samples back.
TEST(SoundTool, PackDumpAndUnpackGiveTheSoundBack) {
  testing::ScratchDataDir dir("sound-tool");
  // 24 bytes divide by blocks of 1, 2 and 4 bytes, so only partial.wav holds a partial frame.
  const Bytes samples = Ramp(24, 5);
  struct Case {
    const char* name;
    Bytes wav;
    int status;  // of pack sound
    // The text that the tool's error output must contain when pack refuses; refused cases leave
    // the expected sound fields at zero.
    const char* refusal;
    u16 channels = 0, bits = 0;
    u32 rate = 0;
    Bytes data;
  };
  // partial.wav holds 22 bytes of 4-byte frames, so the packer keeps the 5 whole frames, 20 bytes,
  // which Ramp(20, 5) matches as the same sequence cut short. The LIST and id3 chunks around
  // stereo16.wav, and the extensible format of ext.wav, must not reach the packed file.
  const Case cases[] = {
      {"mono8.wav", Riff({{"fmt ", Format(1, 1, 11025, 8)}, {"data", samples}}), 0, "", 1, 8, 11025, samples},
      {"stereo16.wav", Riff({{"LIST", Ramp(9, 1)}, {"fmt ", Format(1, 2, 44100, 16)}, {"data", samples}, {"id3 ", Ramp(4, 2)}}), 0, "",
       2, 16, 44100, samples},
      {"ext.wav", Riff({{"fmt ", Extensible(1, 22050, 16)}, {"data", samples}}), 0, "", 1, 16, 22050, samples},
      {"partial.wav", Riff({{"fmt ", Format(1, 2, 8000, 16)}, {"data", Ramp(22, 5)}}), 0, "", 2, 16, 8000, Ramp(20, 5)},
      {"float.wav", Riff({{"fmt ", Format(3, 1, 22050, 32)}, {"data", samples}}), 1, "PCM"},
      {"24bit.wav", Riff({{"fmt ", Format(1, 1, 22050, 24)}, {"data", samples}}), 1, "24-bit"},
      {"surround.wav", Riff({{"fmt ", Format(1, 4, 22050, 16)}, {"data", samples}}), 1, "4 channels"},
      {"text.wav", Bytes(80, 'a'), 1, "not a RIFF WAVE"},
  };
  for (const Case& c : cases) {
    dir.Write(c.name, c.wav);
    const fs::path in = dir.root() / c.name, pak = dir.root() / (std::string(c.name) + ".pak"),
                   back = dir.root() / (std::string(c.name) + ".back.wav");
    const ToolRun p = RunTool("pack sound " + in.string() + " " + pak.string());
    ASSERT_EQ(p.status, c.status) << c.name << ": " << p.err;
    if (c.status != 0) {
      EXPECT_NE(p.err.find(c.refusal), std::string::npos) << c.name << ": " << p.err;
      continue;
    }
    const Bytes packed = FileBytes(pak);
    // The packed file is the 44-byte header followed by the sample bytes only; chunks other than
    // the data are not carried over.
    ASSERT_EQ(packed.size(), 44 + c.data.size()) << c.name;
    const ToolRun d = RunTool("dump " + pak.string());
    ASSERT_EQ(d.status, 0) << c.name << ": " << d.err;
    const auto j = nlohmann::json::parse(d.out);
    EXPECT_EQ(j["kind"], "sound");
    EXPECT_EQ(j["channels"], c.channels) << c.name;
    EXPECT_EQ(j["samplesPerSecond"], c.rate) << c.name;
    EXPECT_EQ(j["bitsPerSample"], c.bits) << c.name;
    EXPECT_EQ(j["blockAlign"], c.channels * c.bits / 8) << c.name;
    EXPECT_EQ(j["dataSize"], c.data.size()) << c.name;
    // Whole frames times 1000 over the rate, in integer steps: mono8.wav has 24 one-byte frames,
    // so 24000 / 11025 = 2 ms; stereo16.wav has 6 four-byte frames, so 6000 / 44100 = 0.
    EXPECT_EQ(j["lengthMs"], c.data.size() / (c.channels * c.bits / 8) * 1000 / c.rate) << c.name;
    EXPECT_EQ(j["usable"], true) << c.name;
    EXPECT_EQ(j["tags"], true) << c.name;
    // Every packed file is plain PCM, ext.wav included.
    EXPECT_EQ(j["formatTag"], 1) << c.name;
    // A whole packed file reports neither extra bytes after its data nor bytes missing from it.
    EXPECT_FALSE(j.contains("trailing") || j.contains("missing")) << c.name;
    const ToolRun u = RunTool("unpack-sound " + pak.string() + " " + back.string());
    ASSERT_EQ(u.status, 0) << c.name << ": " << u.err;
    // Unpacking a whole packed file writes exactly its bytes back.
    EXPECT_EQ(FileBytes(back), packed) << c.name << ": the clean file is the packed one";
  }

  // A sound file whose data runs past its end: dumped as it is, not
  // unpacked.
  Bytes cut = FileBytes(dir.root() / "mono8.wav.pak");
  // Dropping the last 4 bytes leaves a header that still states 24 data bytes with only 20
  // present, which the dump reports as 4 missing.
  cut.resize(cut.size() - 4);
  dir.Write("cut.pak", cut);
  const ToolRun d = RunTool("dump " + (dir.root() / "cut.pak").string());
  ASSERT_EQ(d.status, 0) << d.err;
  const auto j = nlohmann::json::parse(d.out);
  EXPECT_EQ(j["usable"], false);
  EXPECT_EQ(j["missing"], 4);
  const ToolRun u = RunTool("unpack-sound " + (dir.root() / "cut.pak").string() + " " + (dir.root() / "cut.wav").string());
  // Unpacking refuses the short file with status 1 and leaves no output file behind.
  EXPECT_EQ(u.status, 1) << u.err;
  EXPECT_FALSE(fs::exists(dir.root() / "cut.wav"));
}

// A button's pictures rendered as a sheet pack back into the same
// pictures; an animation list dumped (and edited) packs back.
TEST(ButtonTool, PicturesAndAnimationListsSurviveARenderOrADumpAndAPack) {
  testing::ScratchDataDir dir("button-tool");
  fs::create_directories(dir.root() / "ui");
  // Three 6 x 4 pictures whose pixels cycle through indices 0 to 4, each picture starting one step
  // further along.
  std::vector<content::ButtonPicture> pictures(3);
  for (u32 k = 0; k < pictures.size(); ++k) {
    content::ButtonPicture& p = pictures[k];
    p.image = content::IndexedImage(6, 4);
    for (u32 i = 0; i < p.image.pixels.size(); ++i) p.image.pixels[i] = static_cast<u8>((i + k) % 5);  // 0 clear
    // Entries 1 to 4 of each palette differ between pictures by k * 0x1000, so a picture packed
    // with another's palette would not compare equal; entry 0 is left alone.
    for (u32 c = 1; c < 5; ++c) p.palette[c] = static_cast<u16>(c * 0x0C63 + k * 0x1000);
  }
  // The library encodes the pictures directly, without the tool, to give the dump and the render a
  // known input.
  dir.Write("ui/btd00006", content::BuildButtonPictures(pictures));
  const fs::path btd = dir.root() / "ui" / "btd00006", sheet = dir.root() / "sheet.png", again = dir.root() / "again.png",
                 repacked = dir.root() / "btd-repacked";
  const ToolRun dp = RunTool("dump " + btd.string());
  ASSERT_EQ(dp.status, 0) << dp.err;
  const auto pj = nlohmann::json::parse(dp.out);
  EXPECT_EQ(pj["kind"], "button-pictures");
  ASSERT_EQ(pj["count"], 3);
  EXPECT_EQ(pj["entries"][2]["width"], 6);
  EXPECT_EQ(pj["entries"][2]["xOffset"], 0) << "drawn from its top-left pixel";
  ASSERT_EQ(RunTool("render " + btd.string() + " " + sheet.string()).status, 0);
  // `--frames 3` cuts the rendered sheet into three equal cells, one per picture.
  const ToolRun pack = RunTool("pack button-pictures --frames 3 " + sheet.string() + " " + repacked.string());
  ASSERT_EQ(pack.status, 0) << pack.err;
  // The repacked file does not have the original's name, so `--as` states its kind for the render.
  ASSERT_EQ(RunTool("render --as button-pictures " + repacked.string() + " " + again.string()).status, 0);
  // Identical PNG bytes mean every picture and palette came back through the sheet unchanged.
  EXPECT_EQ(FileBytes(again), FileBytes(sheet)) << "the same pictures";
  EXPECT_EQ(RunTool("pack button-pictures --frames 4 " + sheet.string() + " " + repacked.string()).status, 1)
      << "18 pixels do not cut into 4 equal cells";

  // The animation list: written from the counts, dumped, edited, packed.
  const fs::path ani = dir.root() / "ui" / "ani00006", json = dir.root() / "ani.json", out = dir.root() / "ani.out";
  // Written from the state counts alone, the result must equal the library encoder's text for the
  // same counts.
  ASSERT_EQ(RunTool("pack button-animation --states 8,2,6 " + ani.string()).status, 0);
  EXPECT_EQ(FileBytes(ani), TextBytes(content::EncodeButtonAnimation({8, 2, 6})));
  const ToolRun da = RunTool("dump " + ani.string());
  ASSERT_EQ(da.status, 0) << da.err;
  auto aj = nlohmann::json::parse(da.out);
  EXPECT_EQ(aj["kind"], "button-ani");
  EXPECT_EQ(aj["stateFrames"], (std::vector<int>{8, 2, 6}));
  // The picture count is the sum of the state counts, 8 + 2 + 6.
  EXPECT_EQ(aj["pictures"], 16);
  // Packing the unchanged dump must give back the same file.
  std::ofstream(json) << aj.dump();
  ASSERT_EQ(RunTool("pack button-animation " + json.string() + " " + out.string()).status, 0);
  EXPECT_EQ(FileBytes(out), FileBytes(ani));
  aj["stateFrames"] = {4, 0, 3};
  // Truncating replaces the first JSON with the edited one.
  std::ofstream(json, std::ios::trunc) << aj.dump();
  ASSERT_EQ(RunTool("pack button-animation " + json.string() + " " + out.string()).status, 0);
  const std::vector<u8> edited = FileBytes(out);
  // Read back as eight values: the picture count 16 as the JSON still held it, not the new sum 7,
  // then the edited counts, then zeros.
  EXPECT_EQ(ParseAnimationList(edited, 8), (std::vector<u8>{16, 4, 0, 3, 0, 0, 0, 0})) << "the counts as edited";
}
#endif

}  // namespace
}  // namespace velqara
