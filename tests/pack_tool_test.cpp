// velqara-tool pack: every format dumped (or taken apart) and packed back
// gives the same bytes; edited pictures are brought to the palette; damaged
// files are reported with status 1; the demo is the same every time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/images.h"
#include "content/map_files.h"
#include "content/event_files.h"
#include "content/stage_names.h"
#include "core/debug.h"
#include "core/png.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "gfx/image_formats.h"
#include "test_support.h"
#include "world/map.h"
#include "world/map_events.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty vector, so a
// comparison against expected bytes fails instead of throwing.
std::vector<u8> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<u8> TextBytes(std::string_view s) { return std::vector<u8>(s.begin(), s.end()); }

// Round-trips three entries: a normal one, one at the largest number and name length, and one with
// an empty name.
TEST(PackStageNames, WriterAndReaderAgree) {
  const std::vector<content::StageNameEntry> entries = {
      {3, 110, "\xAB\x43\xA5\xDB\xA7\xF8"},  // 青石村
      {9, 9999, std::string(18, 'x')},
      {0, 7, ""},
  };
  const std::string text = content::EncodeStageNames(entries);
  // The first line is the one-digit character count, the four-digit map number, a space, the six
  // name bytes and CRLF: 1 + 4 + 1 + 6 + 2 = 14 bytes, with 110 zero-padded to 0110.
  EXPECT_EQ(text.substr(0, 14), "30110 \xAB\x43\xA5\xDB\xA7\xF8\r\n");
  // Parsing fills the global stageNames, which the ResetMapState call at the end of the test
  // clears for later tests.
  ParseStageNames(TextBytes(text));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(stageNames[i].nameChars, entries[i].nameChars) << i;
    EXPECT_EQ(stageNames[i].mapNumber, entries[i].mapNumber) << i;
    // Only the first min(size, 18) bytes are compared, so the empty third name compares zero bytes
    // and still passes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stageNames[i].stageName.data()),
                          std::min<std::size_t>(entries[i].name.size(), 18)),
              entries[i].name)
        << i;
  }
  std::size_t lines = 0;
  // Counts CRLF pairs, stepping past each one so a pair is never counted twice.
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // Three entries still give a full list of kStageNameCount lines, so the encoder pads what it is
  // not given.
  EXPECT_EQ(lines, kStageNameCount);
  // What a line cannot hold.
  EXPECT_THROW(content::EncodeStageNameLine({10, 1, "a"}), std::invalid_argument);
  // 10000 needs five digits and does not fit the four-digit map number.
  EXPECT_THROW(content::EncodeStageNameLine({1, 10000, "a"}), std::invalid_argument);
  // 19 bytes is one more than the 18 a name may hold.
  EXPECT_THROW(content::EncodeStageNameLine({1, 1, std::string(19, 'a')}), std::invalid_argument);
  // A line break inside a name would split the line when it is read back.
  EXPECT_THROW(content::EncodeStageNameLine({1, 1, "a\r\nb"}), std::invalid_argument);
  // 106 entries is more lines than the list holds.
  EXPECT_THROW(content::EncodeStageNames(std::vector<content::StageNameEntry>(106)), std::invalid_argument);
  // Clears the stageNames filled by the parse so that later tests start from an empty state.
  ResetMapState();
}

#ifdef VELQARA_TOOL
using testing::RunTool;
using testing::ToolRun;

// dump FILE (as KIND), then pack KIND: the same bytes.
void ExpectDumpPackSame(const testing::ScratchDataDir& dir, const std::string& kind, const std::string& name,
                        const std::vector<u8>& bytes, const std::string& dumpOptions = "") {
  // Writes the input, dumps it to JSON on stdout, saves that JSON and packs it back. Because
  // ASSERT_EQ in a void helper returns only from the helper, a failed run skips the remaining
  // steps for this name while the calling test goes on with its next case.
  dir.Write(name, bytes);
  const fs::path in = dir.root() / name, json = dir.root() / (name + ".json"), out = dir.root() / (name + ".out");
  // dumpOptions goes before the path, which is how "--as KIND" names the format of files the tool
  // cannot tell by their name.
  const ToolRun d = RunTool("dump " + dumpOptions + " " + in.string());
  ASSERT_EQ(d.status, 0) << name << ": " << d.err;
  std::ofstream(json) << d.out;
  const ToolRun p = RunTool("pack " + kind + " " + json.string() + " " + out.string());
  ASSERT_EQ(p.status, 0) << name << ": " << p.err;
  EXPECT_EQ(FileBytes(out), bytes) << name;
}

// Each group below round-trips both files the encoders make and hand-damaged variants, so dump
// must keep any bytes it does not model and pack must give them back.
TEST(PackTool, MapFilesAndListsDumpThenPackGiveTheSameBytes) {
  testing::ScratchDataDir dir("pack-maps");
  // Headers: the toolkit's, one whose name has bytes after its NUL and no
  // Big5, one with bytes past the 448.
  content::MapHeader h;
  h.tileSet = 3;
  h.header8 = 0x01020304;
  h.musicNumber = 7;
  h.header13 = 9;
  content::SetMapName(h, "青石村");
  h.entries[3] = {100, 200};
  h.entries[49] = {511, 510};
  h.scrollMaxX = 40000;
  // The name field starts at byte 14, as the writes below use it. The NUL placed at 14 + 6 ends
  // the name, and the 'z' at 14 + 7 is a byte after it that must survive the round trip.
  std::vector<u8> odd = content::EncodeMapHeader(h);
  odd[14 + 7] = 'z';    // after the name's NUL
  odd[14 + 6] = 0;
  std::vector<u8> notBig5 = content::EncodeMapHeader(h);
  // Overwrites the first name byte, so the name can no longer be read as the text it was set to.
  notBig5[14] = 0x81;
  std::vector<u8> longer = content::EncodeMapHeader(h);
  // Three bytes past the encoded header, which pack has to append again.
  longer.insert(longer.end(), {1, 2, 3});
  ExpectDumpPackSame(dir, "mi", "plain.mi", content::EncodeMapHeader(h));
  ExpectDumpPackSame(dir, "mi", "odd.mi", odd);
  ExpectDumpPackSame(dir, "mi", "notbig5.mi", notBig5);
  ExpectDumpPackSame(dir, "mi", "longer.mi", longer);

  // Animations: the toolkit's, a speed byte other than 1, a still range,
  // a part record after the last, more than 22 records.
  const std::vector<content::TileAnimRecord> anims = {{0, 10, 13, 1000 / 12, 2}, {5, 20, 21, kStillFrameMs, 0}};
  std::vector<u8> speeds = content::EncodeTileAnims(anims);
  // Byte 12 is overwritten with 5, a value the encoder does not write there.
  speeds[12] = 5;
  std::vector<u8> part = content::EncodeTileAnims(anims);
  // Cutting the two-record encoding to 27 bytes leaves the second record partial.
  part.resize(27);
  std::vector<u8> many;
  for (int i = 0; i < 24; ++i) {
    // 83 is 1000 / 12 in integer division, the same speed as the first record above. Each
    // one-record encoding is appended until there are 24 records.
    const auto one = content::EncodeTileAnims(std::vector<content::TileAnimRecord>{{0, 1, 2, 83, 1}});
    many.insert(many.end(), one.begin(), one.end());
  }
  ExpectDumpPackSame(dir, "ani", "plain.ani", content::EncodeTileAnims(anims));
  ExpectDumpPackSame(dir, "ani", "speeds.ani", speeds);
  ExpectDumpPackSame(dir, "ani", "part.ani", part);
  ExpectDumpPackSame(dir, "ani", "many.ani", many);
  // An empty file must dump and pack back to zero bytes.
  ExpectDumpPackSame(dir, "ani", "empty.ani", {});

  // Cell layers: a few cells of every layer, a chosen escape, a stream that
  // ends early, bytes past the stream.
  content::MapCells cells;
  cells.SetSize(512, 511);
  cells.Set(0, 0, 0, 5);
  // 0x4003 goes in the last cell of a 512 x 511 grid, (511, 510), and 0xFFFF below is the largest
  // u16 value.
  cells.Set(1, 511, 510, 0x4003);
  cells.Set(3, 17, 300, 0xFFFF);
  cells.SetCollision(20, 20, 1);
  cells.SetEvent(20, 20, 4);
  ExpectDumpPackSame(dir, "map", "cells.map", content::EncodeMapStream(cells.bytes()));
  // The same cells encoded with the escape byte chosen as 0, which dump must record so that pack
  // can reuse it.
  ExpectDumpPackSame(dir, "map", "escape.map", content::EncodeMapStream(cells.bytes(), u8{0}));
  ExpectDumpPackSame(dir, "map", "short.map",
                     content::EncodeMapStream(std::span<const u8>(cells.bytes()).first(4 + 1024 * 2 + 11)));
  std::vector<u8> after = content::EncodeMapStream(cells.bytes());
  // Two bytes after the end of the stream, which pack has to append again.
  after.insert(after.end(), {9, 9});
  ExpectDumpPackSame(dir, "map", "after.map", after);

  // Stage names: the toolkit's, LF-only lines, a short file without its last
  // line end, a name past 18 bytes, lines past the 105.
  const std::string list = content::EncodeStageNames(std::vector<content::StageNameEntry>{{3, 110, "\xAB\x43\xA5\xDB\xA7\xF8"}});
  std::string lf = list;
  // Erases the '\r' of each CRLF, searching again from the start after each erase, so every line
  // ends in LF alone.
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  ExpectDumpPackSame(dir, "stage-names", "list.lst", TextBytes(list), "--as stage-names");
  ExpectDumpPackSame(dir, "stage-names", "lf.lst", TextBytes(lf), "--as stage-names");
  // The last line "20042 xy" has no line end, and pack must not add one.
  ExpectDumpPackSame(dir, "stage-names", "short.lst", TextBytes("30110 abc\r\n20042 xy"), "--as stage-names");
  // A 25-byte name, longer than the 18 a record holds, must come back whole.
  ExpectDumpPackSame(dir, "stage-names", "long.lst", TextBytes("90001 " + std::string(25, 'n') + "\r\n"), "--as stage-names");
  // The list is already full, so this line lies past the last one the list holds.
  ExpectDumpPackSame(dir, "stage-names", "more.lst", TextBytes(list + "50001 extra\r\n"), "--as stage-names");

  // Animation lists: the toolkit's, and one with comments and blanks.
  ExpectDumpPackSame(dir, "ani-list", "plain.lst",
                     TextBytes(content::EncodeAnimationList(std::vector<u8>{4, 6, 0, 12, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4})),
                     "--as ani-list");
  ExpectDumpPackSame(dir, "ani-list", "comments.lst", TextBytes("; frames\r\n  4 x\r\n\r\n6\n"), "--as ani-list --lines 6");

  // Event files (told by their name): the toolkit's, records of every type
  // with bytes in their unused parameters and a partial record after them,
  // more records than the game reads, none.
  std::vector<MapEvent> events = {content::MapExitEvent(111, 1), content::ReceiveMoneyEvent(300)};
  // 8191 and 0xFFFFFFFF are large values in needSet and clearOnFire, so those fields must
  // round-trip at full width.
  events[1].needSet = {5, 0, 0, 8191};
  events[1].clearOnFire = {0, 0, 0, 0xFFFFFFFFu};
  ExpectDumpPackSame(dir, "evn", "Evn00110", content::EncodeEventFile(std::span<const MapEvent>(events)));
  std::vector<u8> everyType;
  // Twenty records, one for each type 0..19. Every byte after the type is k * 7 + t truncated to 8
  // bits, so parameter bytes that a type does not use are nonzero. The 3 bytes added after them
  // form a partial record.
  for (u32 t = 0; t < 20; ++t) {
    std::vector<u8> r(kMapEventRecordBytes);
    r[0] = static_cast<u8>(t);
    for (u32 k = 1; k < kMapEventRecordBytes; ++k) r[k] = static_cast<u8>(k * 7 + t);
    everyType.insert(everyType.end(), r.begin(), r.end());
  }
  everyType.insert(everyType.end(), {1, 2, 3});
  ExpectDumpPackSame(dir, "evn", "Evn00001", everyType);
  // 101 records, more than the game reads, which dump and pack must still carry.
  ExpectDumpPackSame(dir, "evn", "Evn00002",
                     content::EncodeEventFile(std::vector<MapEvent>(101, content::MapExitEvent(3, 4))));
  ExpectDumpPackSame(dir, "evn", "Evn00003", {});
}

// Dumps a one-record file and checks the named JSON fields, then packs hand-written and bad JSON.
TEST(PackTool, EventDumpNamesTheFieldsAndPackRefusesWhatARecordCannotHold) {
  testing::ScratchDataDir dir("pack-events");
  MapEvent exit = content::MapExitEvent(111, 1);
  exit.needClear[0] = 7;
  dir.Write("Evn00110", content::EncodeEventFile(std::span<const MapEvent>(&exit, 1)));
  const ToolRun d = RunTool("dump " + (dir.root() / "Evn00110").string());
  ASSERT_EQ(d.status, 0) << d.err;
  const auto j = nlohmann::json::parse(d.out);
  EXPECT_EQ(j["kind"], "evn");
  EXPECT_EQ(j["recordCount"], 1);
  EXPECT_EQ(j["events"][0]["code"], 1);
  EXPECT_EQ(j["events"][0]["kind"], "map exit");
  EXPECT_EQ(j["events"][0]["needClear"], (std::vector<u32>{7, 0, 0, 0}));
  // MapExitEvent(111, 1) dumps with p = [1, 111], the second argument first.
  EXPECT_EQ(j["events"][0]["p"], (std::vector<u32>{1, 111}));
  // A record built by the encoder dumps without a "spare" field.
  EXPECT_FALSE(j["events"][0].contains("spare"));

  // Writes a JSON file into the scratch folder and returns its path for the command line.
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir.root() / name) << text;
    return (dir.root() / name).string();
  };
  const std::string out = (dir.root() / "out").string();
  // A hand-written file: fields left out are 0.
  ToolRun r = RunTool("pack evn " + write("a.json", R"({"events": [{"type": 2, "p": [42]}, {"type": 0, "p": [3, 110]}]})") + " " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<u8> bytes = FileBytes(out);
  // Two records of 100 bytes each, the stride the byte offsets below assume.
  ASSERT_EQ(bytes.size(), 200u);
  // Byte 65 of the first record holds p[0] = 42 of the type-2 record.
  EXPECT_EQ(bytes[65], 42);
  // Bytes 69..72 of the second record hold p[1] = 110.
  EXPECT_EQ(LoadU32(&bytes[100 + 69]), 110u);
  // Each bad file is paired with text its error message must contain.
  const struct {
    const char* json;
    const char* says;
  } bad[] = {
      {R"({"events": [{"type": 2, "p": [256]}]})", "does not fit"},
      {R"({"events": [{"type": 5, "p": [1000, 0, 0, 0, 0, 0]}]})", "disagrees"},
      {R"({"events": [{"type": 9, "p": [1]}]})", "at most 0"},
      {R"({"events": [{"type": 1, "needSet": [1, 2, 3, 4, 5]}]})", "needSet"},
      {R"({"events": [{"type": 300}]})", "type"},
      {R"({"events": [{"type": 1, "spare": "00"}]})", "spare"},
      {R"({"records": []})", "events"},
  };
  for (const auto& b : bad) {
    // The output is removed first, so the exists check below proves a failed pack leaves no file
    // behind.
    std::filesystem::remove(out);
    r = RunTool("pack evn " + write("b.json", b.json) + " " + out);
    EXPECT_EQ(r.status, 1) << b.json;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << b.json << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << b.json;
  }
}

// Hand-edited JSON for each text and binary kind is packed, and the result is read back with the
// engine's own parsers.
TEST(PackTool, EditedFieldsArePacked) {
  testing::ScratchDataDir dir("pack-edits");
  const auto write = [&](const std::string& name, const std::string& text) {
    dir.WriteText(name, text);
    return (dir.root() / name).string();
  };
  const std::string out = (dir.root() / "out").string();
  // A header given only in part: fields left out are filled in by pack.
  ToolRun r = RunTool("pack mi " + write("h.json", R"({"tileSet": 4, "musicNumber": 2, "name": "青石村", "entries": [{"x": 1, "y": 2}]})") + " " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  auto m = std::make_unique<MapRecord>();
  ASSERT_TRUE(ParseMapHeader(FileBytes(out), *m));
  EXPECT_EQ(m->tileSet, 4u);
  EXPECT_EQ(m->musicNumber, 2);
  // nameLength counts the name's three characters, not its bytes.
  EXPECT_EQ(m->nameLength, 3);
  EXPECT_EQ(m->entries[0].y, 2u);
  // An edited animation list value wins over the file's own text.
  r = RunTool("pack ani-list " + write("a.json", R"({"lines": 2, "values": [7, 8], "textBytes": "3b0d0a350d0a"})") + " " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileBytes(out), TextBytes("7\r\n8\r\n"));
  // A stage name edited in a line kept as bytes.
  r = RunTool("pack stage-names " +
              write("s.json", R"({"records": [{"nameChars": 1, "mapNumber": 5, "name": "b", "lineBytes": "31303030352061"}], "padded": false})") +
              " " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileBytes(out), TextBytes("10005 b\r\n"));
  // Cells from a window.
  r = RunTool("pack map " + write("c.json", R"({"cellsWidth": 512, "cellsHeight": 511, "cells": [{"x": 3, "y": 4, "layers": [1, 2, 3, 4, 261]}]})") + " " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<u8> data(kCellDataBytes);
  // The stream must decode to the full cell data size.
  ASSERT_EQ(DecodeMapStream(FileBytes(out), data), kCellDataBytes);
  // 4 header bytes, then kLayerBytes per layer. Cell (3, 4) sits (4 * 512 + 3) * 2 = 4102 bytes
  // into a layer, so layer 4 holds 261 and layer 2 holds 3.
  EXPECT_EQ(LoadU16(&data[4 + 4 * kLayerBytes + (4 * 512 + 3) * 2]), 261);
  EXPECT_EQ(LoadU16(&data[4 + 2 * kLayerBytes + (4 * 512 + 3) * 2]), 3);
  // What a dump cannot be: status 1 and a reason.
  for (const auto& [kind, text] : std::vector<std::pair<std::string, std::string>>{
           {"mi", R"({"tileSet": -1})"}, {"mi", R"({"name": "這個名字太長了超過十八個位元組"})"}, {"mi", "[1]"},
           {"ani", R"({"anims": [{"frame": 300}]})"}, {"map", R"({"cells": [{"x": 600, "y": 0, "layers": [0,0,0,0,0]}]})"},
           {"map", R"({"cells": [{"x": 1, "y": 1, "layers": [0]}]})"}, {"stage-names", R"({"records": [{"mapNumber": 10000}]})"},
           {"ani-list", R"({"values": [256]})"}, {"map", "not json"}}) {
    r = RunTool("pack " + kind + " " + write("bad.json", text) + " " + out);
    EXPECT_EQ(r.status, 1) << kind << " " << text;
    // Each refusal must come with a reason on stderr.
    EXPECT_NE(r.err, "") << kind << " " << text;
  }
}

TEST(PackTool, TgaDumpRenderPack) {
  testing::ScratchDataDir dir("pack-tga");
  std::vector<content::Rgb> pixels;
  // A 5 x 3 picture whose pixels differ in red, green and blue.
  for (u32 i = 0; i < 5 * 3; ++i) pixels.push_back({static_cast<u8>(i * 17), static_cast<u8>(255 - i), static_cast<u8>(i % 2 ? 0 : 9)});
  // The all-zero pixel at index 4 is the key colour, drawn transparent.
  pixels[4] = {};  // the key: transparent
  const std::vector<u8> tga = content::EncodeTga(5, 3, pixels);
  dir.Write("p.tga", tga);
  const ToolRun d = RunTool("dump " + (dir.root() / "p.tga").string());
  ASSERT_EQ(d.status, 0) << d.err;
  const auto j = nlohmann::json::parse(d.out);
  EXPECT_EQ(j["kind"], "tga");
  EXPECT_EQ(j["width"], 5);
  EXPECT_EQ(j["height"], 3);
  // A file written by the encoder dumps without a "header" field.
  EXPECT_FALSE(j.contains("header"));
  const std::string png = (dir.root() / "p.png").string(), out = (dir.root() / "p.out").string();
  ASSERT_EQ(RunTool("render --as tga " + (dir.root() / "p.tga").string() + " " + png).status, 0);
  const ToolRun p = RunTool("pack tga " + png + " " + out);
  ASSERT_EQ(p.status, 0) << p.err;
  // Render to PNG and pack back to TGA gives the encoder's bytes.
  EXPECT_EQ(FileBytes(out), tga);
  // The engine reads what was packed; the key pixel stays transparent.
  std::vector<u8> decoded(5 * 3 * 2 + 4);
  ASSERT_TRUE(DecodeTga(FileBytes(out), decoded, 0, 0, 0, 0));
  // Pixel 4 is at byte 4 + 4 * 2 and stays 0, the transparent key. Pixel 3, next to it, must not
  // be 0.
  EXPECT_EQ(LoadU16(&decoded[4 + 4 * 2]), 0);
  EXPECT_NE(LoadU16(&decoded[4 + 3 * 2]), 0);
  // A foreign header and bytes after the pixels come back with --like.
  std::vector<u8> foreign = tga;
  // Bytes 2 and 17 are set to values the encoder does not write, and one byte is added after the
  // pixels.
  foreign[2] = 10;
  foreign[17] = 0x20;
  foreign.push_back(0xEE);
  dir.Write("f.tga", foreign);
  const ToolRun fd = RunTool("dump " + (dir.root() / "f.tga").string());
  ASSERT_EQ(fd.status, 0) << fd.err;
  dir.WriteText("f.json", fd.out);
  ASSERT_EQ(RunTool("render --as tga " + (dir.root() / "f.tga").string() + " " + png).status, 0);
  // --like takes the saved dump of the foreign file, so the packed picture gets its header and
  // trailing byte back.
  ASSERT_EQ(RunTool("pack tga " + png + " " + out + " --like " + (dir.root() / "f.json").string()).status, 0);
  EXPECT_EQ(FileBytes(out), foreign);
}

// Builds a w x h indexed sprite from the seed. A pixel is 0 when (x * seed + y * 3) % 7 == 0 and
// otherwise 1..40; for seed 2 the pixel at (1, 0) is (1 + 0) % 40 + 1 = 2. Pixel (0, 0) is 255,
// the colours depend on the seed, and compact picks the encoder.
content::SetPicture Sprite(u32 w, u32 h, u32 seed, bool compact = false) {
  content::IndexedImage image(w, h);
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) image.at(x, y) = static_cast<u8>((x * seed + y * 3) % 7 == 0 ? 0 : (x + y * seed) % 40 + 1);
  image.at(0, 0) = 255;  // a shadow pixel
  std::vector<content::Rgb> colours(256);
  for (u32 i = 0; i < 256; ++i) colours[i] = {static_cast<u8>(i * 5), static_cast<u8>(i * 3 + seed), static_cast<u8>(255 - i)};
  const auto palette = content::PaletteFromRgb(colours);
  // The offsets 3 and -2 show up as xOffset 3 and yOffset 5002 in the unpacked JSON checked below.
  return {compact ? content::EncodeCompactSprite(image, palette) : content::EncodePaletteSprite(image, palette, 3, -2), false};
}

// Each set is unpacked into a folder of parts plus imageset.json and packed back, and must give
// the same data and table bytes.
TEST(PackTool, ImageSetsUnpackThenPackGiveTheSameBytes) {
  testing::ScratchDataDir dir("pack-sets");
  // A pair with sprites, a plain picture and a palette record; the same
  // pictures as a single file; a compact set; a set whose entries share a
  // picture and leave a gap, with a damaged entry.
  std::vector<content::SetPicture> pictures = {Sprite(9, 7, 2), Sprite(1, 1, 5)};
  pictures.push_back({content::EncodePlainPicture(2, 2, std::vector<u16>{1, 0x7FFF, 0x1234, 0}), true});
  // Two leading bytes and 768 more make an entry that the dump classes as "record".
  std::vector<u8> record = {0x4E, 0x40};
  for (int i = 0; i < 768; ++i) record.push_back(static_cast<u8>(i));
  pictures.push_back({record, false});
  const content::ImageSetFiles pair = content::BuildImageSetPair(pictures);
  const std::vector<u8> single = content::BuildImageSetSingle(pictures);
  const content::ImageSetFiles compact = content::BuildImageSetPair(std::vector<content::SetPicture>{Sprite(6, 4, 3, true)});
  content::ImageSetFiles odd = content::BuildImageSetPair(std::vector<content::SetPicture>{Sprite(4, 4, 1)});
  // Three bytes before the picture leave a gap, so the first table offset is moved to 3.
  odd.data.insert(odd.data.begin(), {0xAA, 0xBB, 0xCC});  // a gap before the picture
  StoreU32(odd.table.data(), 3);
  // A second entry that shares offset 3, then one whose offset points past the end of the data,
  // which the dump reports as damaged.
  odd.table.insert(odd.table.end(), {3, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F});  // shared, then outside the data
  const struct {
    std::string name;
    std::vector<u8> data, table;
    std::string options;
  } sets[] = {
      {"pair", pair.data, pair.table, "--shadow 4"},
      {"single", single, {}, ""},
      {"compact", compact.data, compact.table, "--compact"},
      {"odd", odd.data, odd.table, ""},
  };
  for (const auto& s : sets) {
    dir.Write(s.name + ".dat", s.data);
    std::string args = "unpack-imageset " + s.options + " ";
    // Only the pairs have a table. A single file carries its own index and is packed to one
    // output.
    if (!s.table.empty()) {
      dir.Write(s.name + ".tab", s.table);
      args += "--table " + (dir.root() / (s.name + ".tab")).string() + " ";
    }
    const fs::path folder = dir.root() / (s.name + "-parts");
    const ToolRun u = RunTool(args + (dir.root() / (s.name + ".dat")).string() + " " + folder.string());
    ASSERT_EQ(u.status, 0) << s.name << ": " << u.err;
    const fs::path data = dir.root() / (s.name + ".out"), table = dir.root() / (s.name + ".tout");
    const ToolRun p = RunTool("pack imageset " + (folder / "imageset.json").string() + " " + data.string() +
                              (s.table.empty() ? "" : " " + table.string()));
    ASSERT_EQ(p.status, 0) << s.name << ": " << p.err;
    EXPECT_EQ(FileBytes(data), s.data) << s.name;
    if (!s.table.empty()) {
      EXPECT_EQ(FileBytes(table), s.table) << s.name;
    }
  }
  const auto j = nlohmann::json::parse(std::ifstream(dir.root() / "pair-parts" / "imageset.json"));
  EXPECT_EQ(j["entries"][0]["type"], "sprite");
  EXPECT_EQ(j["entries"][0]["xOffset"], 3);
  EXPECT_EQ(j["entries"][0]["yOffset"], 5002);
  EXPECT_EQ(j["entries"][2]["type"], "plain");
  EXPECT_EQ(j["entries"][3]["type"], "record");
  const auto o = nlohmann::json::parse(std::ifstream(dir.root() / "odd-parts" / "imageset.json"));
  EXPECT_EQ(o["entries"][2]["type"], "damaged");
  // The gap keeps its bytes as hex, so pack can put them back before the picture.
  EXPECT_EQ(o["gaps"][0]["bytes"], "aabbcc");
}

TEST(PackTool, AnEditedPictureIsBroughtToTheUsableColours) {
  testing::ScratchDataDir dir("pack-quantise");
  // Picture 0 is replaced by an edited PNG. Picture 1 is left alone and must keep its bytes.
  const content::ImageSetFiles set = content::BuildImageSetPair(std::vector<content::SetPicture>{Sprite(20, 20, 2), Sprite(3, 3, 1)});
  dir.Write("s.dat", set.data);
  dir.Write("s.tab", set.table);
  const fs::path folder = dir.root() / "parts";
  ASSERT_EQ(RunTool("unpack-imageset --shadow 4 --table " + (dir.root() / "s.tab").string() + " " + (dir.root() / "s.dat").string() +
                    " " + folder.string()).status, 0);
  // 400 colours, a transparent corner and a half-dark shadow pixel.
  const u32 w = 20, h = 20;
  std::vector<u8> rgba;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) rgba.insert(rgba.end(), {static_cast<u8>(x * 12), static_cast<u8>(y * 12), static_cast<u8>((x * y) % 256), 255});
  // Pixel 0 has alpha 0, fully transparent.
  rgba[3] = 0;
  rgba[4 * 1 + 0] = rgba[4 * 1 + 1] = rgba[4 * 1 + 2] = 0;
  // Pixel 1 is black at alpha 128, which pack must turn into the shadow index.
  rgba[4 * 1 + 3] = 128;
  // Overwrites the part file of entry 0 with the edited picture.
  ASSERT_TRUE(WritePngRgba((folder / "0000.png").string(), w, h, rgba));
  const fs::path data = dir.root() / "o.dat", table = dir.root() / "o.tab";
  const ToolRun p = RunTool("pack imageset " + (folder / "imageset.json").string() + " " + data.string() + " " + table.string());
  ASSERT_EQ(p.status, 0) << p.err;
  ImageSet out;
  AdoptImageSet(out, FileBytes(table), FileBytes(data), 0, 0);
  ASSERT_EQ(out.Count(), 2u);
  const ByteSpan sprite = out.Picture(0);
  const auto header = ReadSpriteHeader(sprite, false);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, w);
  // The offsets come from imageset.json, not from the PNG, so xOffset is still 3.
  EXPECT_EQ(header->xOffset, 3);
  // Walk the stream: every colour pixel uses 1..251 and lies near the PNG's.
  std::vector<u8> indices;
  // Expands the stream: the marker byte is followed by a count and an index to repeat, and any
  // other byte is one index. The loop stops after w * h indices or at the end of the sprite.
  for (std::size_t at = header->streamStart; indices.size() < w * h && at < sprite.size();) {
    const u8 b = sprite[at++];
    if (b == header->marker) {
      for (u32 k = 0; k < sprite[at]; ++k) indices.push_back(sprite[at + 1]);
      at += 2;
    } else {
      indices.push_back(b);
    }
  }
  ASSERT_GE(indices.size(), w * h);
  // Transparent maps to index 0 and the half-dark pixel to 255, the same shadow index Sprite uses.
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[1], 255);
  for (std::size_t k = 2; k < w * h; ++k) {
    ASSERT_GE(indices[k], 1) << k;
    ASSERT_LE(indices[k], 251) << k;
    // The palette opens the sprite, 2 bytes per index.
    const u16 c = LoadU16(&sprite[indices[k] * 2u]);
    // Red and green are the 5-bit fields at bits 10 and 5, times 8 to compare with the PNG's 8-bit
    // values. For example, field 20 reads as 160. Blue is not checked.
    const int dr = static_cast<int>((c >> 10) & 31) * 8 - rgba[k * 4], dg = static_cast<int>((c >> 5) & 31) * 8 - rgba[k * 4 + 1];
    EXPECT_LT(std::abs(dr) + std::abs(dg), 64) << k;
  }
  // The untouched picture is the same bytes as before.
  const ByteSpan before = ByteSpan(set.data).subspan(LoadU32(&set.table[4]));
  const ByteSpan after = out.Picture(1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end()));
}

TEST(PackTool, DamagedFilesAreReportedWithStatusOne) {
  testing::ScratchDataDir dir("pack-damaged");
  const std::vector<u8> pair = content::BuildImageSetPair(std::vector<content::SetPicture>{Sprite(4, 4, 1)}).data;
  const struct {
    std::string name, options;
    std::vector<u8> bytes;
  } files[] = {
      {"short.mi", "", std::vector<u8>(100, 1)},
      {"short.map", "", {1, 2}},
      {"short.tga", "", std::vector<u8>(10, 0)},
      {"cut.tga", "", [] { auto t = content::EncodeTga(4, 4, std::vector<content::Rgb>(16)); t.resize(30); return t; }()},
      {"count.set", "--as imageset", {9, 0, 1, 2}},
      {"one.set", "--as imageset", {1}},
      {"table.set", "--as imageset --table ", {}},
      {"r.rle", "", {4, 0}},
      {"u.bin", "--as ui-bitmap", {1}},
      {"i.bin", "--as icons", {5, 0, 0}},
      {"p.dbc", "", {1}},
  };
  // Three bytes are less than one 4-byte table entry.
  dir.Write("bad.tab", {1, 2, 3});
  for (const auto& f : files) {
    dir.Write(f.name, f.bytes);
    std::string options = f.options;
    // The path of bad.tab is appended to an option that ends with "--table ".
    if (options.ends_with("--table ")) options += (dir.root() / "bad.tab").string();
    const ToolRun r = RunTool("dump " + options + " " + (dir.root() / f.name).string());
    EXPECT_EQ(r.status, 1) << f.name << ": " << r.err;
    // The error message must name the damaged file.
    EXPECT_NE(r.err.find(f.name), std::string::npos) << f.name << ": " << r.err;
  }
  // Other commands on damaged pictures, and status 2 for what cannot be read.
  dir.Write("cut2.tga", {0, 0, 2});
  EXPECT_EQ(RunTool("render --as tga " + (dir.root() / "cut2.tga").string() + " " + (dir.root() / "o.png").string()).status, 1);
  EXPECT_EQ(RunTool("unpack-imageset " + (dir.root() / "count.set").string() + " " + (dir.root() / "parts").string()).status, 1);
  // Status 2 marks input that cannot be read at all: the bad table here, then missing files.
  EXPECT_EQ(RunTool("render --table " + (dir.root() / "bad.tab").string() + " x 0 o.png").status, 2);
  EXPECT_EQ(RunTool("dump " + (dir.root() / "missing.mi").string()).status, 2);
  EXPECT_EQ(RunTool("pack mi " + (dir.root() / "missing.json").string() + " out").status, 2);
  // Garbage of every length never crashes a dump kind.
  for (const char* kind : {"mi", "ani", "map", "imageset", "ani-list", "dbc", "dbo", "dbk", "chr-ani", "indexed", "lzo",
                           "icons", "ui-bitmap", "ui-run-bitmap", "stage-names", "tga", "evn"})
    for (std::size_t n : {0, 3, 17, 530}) {
      std::vector<u8> junk(n);
      for (std::size_t i = 0; i < n; ++i) junk[i] = static_cast<u8>(i * 97 + 13);
      dir.Write("junk", junk);
      const ToolRun r = RunTool(std::string("dump --as ") + kind + " " + (dir.root() / "junk").string());
      EXPECT_TRUE(r.status == 0 || r.status == 1) << kind << " " << n << ": " << r.status << r.err;
    }
}

// Dump by map number reads the .mi, .ani and .map files of that map from map/ under --data.
TEST(PackTool, DumpMapByNumberGivesTheHeaderAnimationsAndTheWindow) {
  testing::ScratchDataDir dir("pack-dumpmap");
  content::MapHeader h;
  h.tileSet = 7;
  content::SetMapName(h, "青石村");
  dir.Write("map/wrd00042.mi", content::EncodeMapHeader(h));
  dir.Write("map/wrd00042.ani", content::EncodeTileAnims(std::vector<content::TileAnimRecord>{{0, 10, 13, 83, 1}}));
  content::MapCells cells;
  cells.SetSize(512, 511);
  cells.Set(2, 11, 21, 99);
  // An event value of 3 shows as 768 = 3 * 256 in layer 4 below.
  cells.SetEvent(10, 20, 3);
  dir.Write("map/wrd00042.map", content::EncodeMapStream(cells.bytes()));
  // --cells gives the first and last corner of a window, both included: 2 x 2 = 4 cells.
  const ToolRun r = RunTool("dump map --data " + dir.root().string() + " 42 --cells 10 20 11 21");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["tileSet"], 7);
  EXPECT_EQ(j["name"], "青石村");
  EXPECT_EQ(j["nameLength"], 3);
  EXPECT_EQ(j["animCount"], 1);
  // The range 10..13 with both ends included is 4 frames.
  EXPECT_EQ(j["anims"][0]["frameCount"], 4);
  EXPECT_EQ(j["cellsWidth"], 512);
  EXPECT_EQ(j["cellsHeight"], 511);
  ASSERT_EQ(j["cells"].size(), 4u);
  EXPECT_EQ(j["cells"][0], nlohmann::json::parse(R"({"x": 10, "y": 20, "layers": [0, 0, 0, 0, 768]})"));
  // The last window cell is (11, 21), holding the 99 set in layer 2.
  EXPECT_EQ(j["cells"][3], nlohmann::json::parse(R"({"x": 11, "y": 21, "layers": [0, 0, 99, 0, 0]})"));
  // No map 43 is written, so the files cannot be read: status 2.
  EXPECT_EQ(RunTool("dump map --data " + dir.root().string() + " 43").status, 2);
  // A window whose last corner lies before its first is refused with status 2.
  EXPECT_EQ(RunTool("dump map --data " + dir.root().string() + " 42 --cells 5 5 1 1").status, 2);
}
#endif

// The demo is the same bytes every time (here, and as the build's own run
// of the toolkit wrote it for the tests), and the engine reads its stage
// names, map and image sets without a complaint.
TEST(PackDemo, MakeDemoIsDeterministicAndReadable) {
  // Builds the demo again in a scratch folder. b reads the demo folder prepared for the tests,
  // through the same root() call as a.
  testing::ScratchDataDir a("pack-demo-a");
  demo::MakeDemo(a.root(), demo::DemoOptions{.allGlyphs = false});
  struct {
    fs::path root() const { return testing::DemoDataDir::root(); }
  } b;
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(a.root())) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), a.root());
    // Each file made now must equal the file at the same relative path in b.
    EXPECT_EQ(FileBytes(e.path()), FileBytes(b.root() / rel)) << rel;
    ++files;
  }
  std::size_t filesB = 0;
  for (const auto& e : fs::recursive_directory_iterator(b.root())) filesB += e.is_regular_file();
  // Equal counts also rule out extra files in b.
  EXPECT_EQ(files, filesB);
  // Points the engine's loads at the demo just made.
  datapath::SetDataDirectory(a.root());
  datapath::ForgetListings();
  // Cleared here, so the empty check at the end sees only lines from these loads.
  ClearDebugLines();
  ASSERT_TRUE(LoadStageNames());
  EXPECT_EQ(stageNames[0].mapNumber, demo::kVillageMap);
  EXPECT_EQ(stageNames[0].nameChars, 3);
  // The first stage name's six bytes are compared as they are stored.
  EXPECT_EQ(std::string(stageNames[0].stageName.begin(), stageNames[0].stageName.begin() + 6), "\xAB\x43\xA5\xDB\xA7\xF8");  // 青石村
  EXPECT_EQ(stageNames[1].mapNumber, demo::kForestMap);
  EXPECT_EQ(stageNames[2].mapNumber, demo::kHallMap);
  EXPECT_EQ(std::string(stageNames[2].stageName.begin(), stageNames[2].stageName.begin() + 6), "\xA7\xF8\xAA\xF8\xAE\x61");  // 村長家
  EXPECT_EQ(stageNames[3].mapNumber, demo::kFortMap);
  EXPECT_EQ(stageNames[3].nameChars, 3);
  for (u32 map : {demo::kVillageMap, demo::kForestMap, demo::kHallMap, demo::kFortMap}) {
    LoadMap(map);
    // Each demo map must load with its tiles ready and have at least one event.
    EXPECT_TRUE(currentMap && currentMap->tiles.ready);
    LoadEvents(map);
    EXPECT_GT(eventCount, 0) << map;
  }
  // The engine logged no complaint while reading the demo.
  EXPECT_EQ(DebugLines(), std::vector<std::string>{});
  // Clears the global map and event state these loads filled.
  ResetMapState();
  ResetMapEvents();
}

}  // namespace
}  // namespace velqara
