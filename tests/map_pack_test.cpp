// velqara-tool pack map --data OUTDIR NUMBER IN.json: a whole map's dump
// gives its three files back byte for byte, a window's dump replaces only
// its cells in the map already there, and a damaged dump writes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/files.h"
#include "content/map_files.h"
#include "test_support.h"
#include "world/map.h"

#if defined(VELQARA_TOOL)
namespace velqara {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::ToolRun;

// Index k here matches files[k] in every three-file array below: 0 is the header written by
// EncodeMapHeader, 1 the animations, 2 the cell stream.
const char* const kExtensions[3] = {"mi", "ani", "map"};

// A file that cannot be opened reads as an empty vector, which is why the demo comparison first
// asserts that its expected bytes are not empty.
std::vector<u8> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Resolves map NUMBER's file as the game names it; for map 110 and "mi" the listing below expects
// map/wrd00110.mi under the root.
fs::path MapPath(const fs::path& root, u32 number, const char* extension) {
  return root / content::GamePath(MapFileName(number, extension));
}

// The array must hold header, animations and stream in kExtensions order, since each entry is
// written under the extension at the same index.
void WriteMapFiles(const testing::ScratchDataDir& dir, u32 number, const std::vector<u8> (&files)[3]) {
  for (int k = 0; k < 3; ++k) dir.Write(content::GamePath(MapFileName(number, kExtensions[k])), files[k]);
}

// Every file below a folder, with its bytes.
std::map<std::string, std::vector<u8>> Tree(const fs::path& root) {
  // Keys are paths relative to root, so two trees compare equal only when they hold the same names
  // with the same bytes; an empty result proves nothing was written.
  std::map<std::string, std::vector<u8>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = FileBytes(e.path());
  return files;
}

// Maps are compared by decoded cells rather than stream bytes, so two different codings of the
// same cells compare equal.
std::vector<u8> Decoded(const std::vector<u8>& stream) {
  std::vector<u8> cells(kCellDataBytes, 0);
  DecodeMapStream(stream, cells);
  return cells;
}

// dump map --data FROM N into a file; the JSON file's path.
fs::path DumpTo(const fs::path& from, u32 number, const fs::path& json, const std::string& options = "") {
  // OPTIONS goes after the number, for example "--cells 2 3 4 5". A failed dump is reported
  // without stopping the test, and its stdout is still written to JSON.
  const ToolRun d = RunTool("dump map --data " + from.string() + " " + std::to_string(number) + " " + options);
  EXPECT_EQ(d.status, 0) << d.err;
  std::ofstream(json, std::ios::binary) << d.out;
  return json;
}

// Returns the whole run so callers can check both the status and the error text.
ToolRun PackInto(const fs::path& to, u32 number, const fs::path& json) {
  return RunTool("pack map --data " + to.string() + " " + std::to_string(number) + " " + json.string());
}

// A .map stream as another editor might code it: every run, even of one
// byte, as (escape, count, value).
std::vector<u8> RunsOnly(std::span<const u8> data, u8 escape) {
  // The five-byte head is the escape and a little-endian length that counts the whole output, head
  // included. For data {5, 5, 9} with escape 0xFE this gives FE 0B 00 00 00, FE 02 05, FE 01 09:
  // eleven bytes.
  std::vector<u8> out = {escape, 0, 0, 0, 0};
  for (std::size_t i = 0; i < data.size();) {
    std::size_t n = 1;
    while (i + n < data.size() && n < 255 && data[i + n] == data[i]) ++n;
    out.insert(out.end(), {escape, static_cast<u8>(n), data[i]});
    i += n;
  }
  const u32 length = static_cast<u32>(out.size());
  for (int b = 0; b < 4; ++b) out[1 + b] = static_cast<u8>(length >> (8 * b));
  return out;
}

TEST(MapPack, TheDemoMapsDumpThenPackGiveTheSameFiles) {
  const fs::path demo = testing::DemoDataDir::root();
  testing::ScratchDataDir work("map-pack-demo"), out("map-pack-demo-out");
  // Each demo map is dumped, then packed into an empty folder, and all three files must match the
  // demo's byte for byte.
  for (u32 number : {110u, 111u}) {
    const fs::path json = DumpTo(demo, number, work.root() / (std::to_string(number) + ".json"));
    const ToolRun p = PackInto(out.root(), number, json);
    ASSERT_EQ(p.status, 0) << number << ": " << p.err;
    for (const char* ext : kExtensions) {
      const std::vector<u8> want = FileBytes(MapPath(demo, number, ext));
      ASSERT_FALSE(want.empty()) << number << "." << ext;
      EXPECT_EQ(FileBytes(MapPath(out.root(), number, ext)), want) << number << "." << ext;
    }
  }
  // The three files of each map and nothing else (no temporary files left).
  std::set<std::string> names;
  // Only the names matter here; the bytes were already checked above.
  for (const auto& [name, bytes] : Tree(out.root())) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"map/wrd00110.ani", "map/wrd00110.map", "map/wrd00110.mi", "map/wrd00111.ani",
                                          "map/wrd00111.map", "map/wrd00111.mi"}));

  // The one-file form packs a whole map's dump as any of its three files.
  const fs::path json = work.root() / "111.json";
  // This reuses map 111's dump from the loop: one whole-map JSON serves for each of the three file
  // kinds.
  for (const char* ext : kExtensions) {
    const fs::path file = work.root() / (std::string("one.") + ext);
    const ToolRun p = RunTool(std::string("pack ") + ext + " " + json.string() + " " + file.string());
    ASSERT_EQ(p.status, 0) << ext << ": " << p.err;
    EXPECT_EQ(FileBytes(file), FileBytes(MapPath(demo, 111, ext))) << ext;
  }
}

TEST(MapPack, FilesTheFieldsAloneWouldNotGiveBackComeBackToo) {
  content::MapHeader h;
  h.tileSet = 3;
  h.musicNumber = 2;
  content::SetMapName(h, "松林");
  h.entries[1] = {300, 301};
  h.scrollMaxX = h.scrollMaxY = 40000;
  const std::vector<u8> plainMi = content::EncodeMapHeader(h);
  std::vector<u8> oddMi = plainMi;
  oddMi[14] = 0x81;  // no Big5
  // Bytes after the header's fields must survive the round trip.
  oddMi.insert(oddMi.end(), {7, 8, 9});
  const std::vector<content::TileAnimRecord> anims = {{0, 10, 13, 1000 / 12, 2}, {4, 20, 21, kStillFrameMs, 0}};
  const std::vector<u8> plainAni = content::EncodeTileAnims(anims);
  std::vector<u8> oddAni = plainAni;
  oddAni[12] = 9;
  oddAni.resize(oddAni.size() + 5, 0xEE);  // part of a third record

  // Width 512 and height 511: the last cell set is at x 511, y 510, and the damaged-dump test
  // below treats y 511 as off the map.
  content::MapCells cells;
  cells.SetSize(512, 511);
  cells.Set(0, 0, 0, 5);
  cells.Set(1, 511, 510, 0x4003);
  cells.Set(3, 17, 300, 0xFFFF);
  cells.SetCollision(20, 20, 1);
  cells.SetEvent(20, 20, 4);
  // A stream in the tool's own coding with bytes after its end.
  std::vector<u8> after = content::EncodeMapStream(cells.bytes());
  after.insert(after.end(), {1, 2, 3});
  // The same cells coded as one-byte runs with another escape, plus trailing bytes, so the pack
  // cannot just re-encode them.
  std::vector<u8> foreign = RunsOnly(cells.bytes(), 0xFE);
  foreign.insert(foreign.end(), {4, 5});

  struct Case {
    const char* name;
    std::vector<u8> files[3];
  };
  const std::vector<Case> cases = {
      {"bytes past every file's fields", {oddMi, oddAni, after}},
      {"a stream that ends early", {plainMi, plainAni, content::EncodeMapStream(std::span(cells.bytes()).first(3001))}},
      {"a stream coded otherwise", {plainMi, {}, foreign}},
      {"a stream of nothing", {plainMi, plainAni, {0, 5, 0, 0, 0}}},
  };
  // Each case uses fresh folders, so a file left over from one case cannot satisfy another.
  for (const Case& c : cases) {
    testing::ScratchDataDir from("map-pack-from"), to("map-pack-to");
    WriteMapFiles(from, 5, c.files);
    const fs::path json = DumpTo(from.root(), 5, from.root() / "5.json");
    const ToolRun p = PackInto(to.root(), 5, json);
    ASSERT_EQ(p.status, 0) << c.name << ": " << p.err;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(FileBytes(MapPath(to.root(), 5, kExtensions[k])), c.files[k]) << c.name << " " << k;
  }

  // A foreign stream stands only while its cells do: an edited cell is
  // coded anew, and the other cells stay.
  testing::ScratchDataDir from("map-pack-edit");
  WriteMapFiles(from, 5, {plainMi, plainAni, foreign});
  const fs::path json = DumpTo(from.root(), 5, from.root() / "5.json");
  nlohmann::json dump = nlohmann::json::parse(std::ifstream(json));
  // The dump keeps the foreign stream's raw bytes, and the pack reuses them only while the cells
  // are unchanged.
  ASSERT_TRUE(dump.contains("mapBytes"));
  // Adding one cell at (40, 41) with five layer values makes the cells differ from the raw stream.
  dump["cells"].push_back({{"x", 40}, {"y", 41}, {"layers", {1, 2, 3, 4, 5}}});
  std::ofstream(from.root() / "edited.json") << dump.dump();
  ASSERT_EQ(PackInto(from.root(), 6, from.root() / "edited.json").status, 0);
  const std::vector<u8> stream = FileBytes(MapPath(from.root(), 6, "map"));
  EXPECT_NE(stream, foreign);
  // The new stream keeps the dump's escape and its trailing bytes even though it is coded anew.
  EXPECT_EQ(stream[0], 0xFE);                                          // the dump's escape
  EXPECT_EQ(std::vector<u8>(stream.end() - 2, stream.end()), (std::vector<u8>{4, 5}));  // and its bytes after
  // The expected cells mirror the JSON edit, one layer at a time.
  cells.Set(0, 40, 41, 1);
  cells.Set(1, 40, 41, 2);
  cells.Set(2, 40, 41, 3);
  cells.Set(3, 40, 41, 4);
  cells.Set(4, 40, 41, 5);
  EXPECT_EQ(Decoded(stream), cells.bytes());
}

TEST(MapPack, AWindowsDumpReplacesOnlyItsCells) {
  const fs::path demo = testing::DemoDataDir::root();
  std::vector<u8> original[3];
  for (int k = 0; k < 3; ++k) original[k] = FileBytes(MapPath(demo, 111, kExtensions[k]));
  testing::ScratchDataDir dir("map-pack-window");
  WriteMapFiles(dir, 111, original);
  // A window of 3 by 3 cells whose last cell has a value, so that its loss shows.
  const nlohmann::json all = nlohmann::json::parse(std::ifstream(DumpTo(dir.root(), 111, dir.root() / "all.json")));
  u32 x = 0, y = 0;
  // The window x-2..x, y-2..y stays on the map and ends at a cell the dump lists; if no such cell
  // exists, x stays 0 and the assert below stops the test.
  for (const auto& c : all["cells"])
    if (c["x"] >= 2 && c["y"] >= 2) {
      x = c["x"], y = c["y"];
      break;
    }
  ASSERT_GE(x, 2u);
  // Bounds are inclusive: for x 10, y 7 this is "--cells 8 5 10 7", a window of 3 by 3, giving the
  // nine cells asserted below.
  const std::string cellsOption = "--cells " + std::to_string(x - 2) + " " + std::to_string(y - 2) + " " +
                                  std::to_string(x) + " " + std::to_string(y);
  const fs::path json = DumpTo(dir.root(), 111, dir.root() / "w.json", cellsOption);
  nlohmann::json dump = nlohmann::json::parse(std::ifstream(json));
  EXPECT_EQ(dump["window"], (nlohmann::json{{"x0", x - 2}, {"y0", y - 2}, {"x1", x}, {"y1", y}}));
  ASSERT_EQ(dump["cells"].size(), 9u);
  // A window's dump carries no raw stream, so packing it must merge into an existing .map.
  EXPECT_FALSE(dump.contains("mapBytes"));

  // Unchanged, it leaves the cells as they were.
  ASSERT_EQ(PackInto(dir.root(), 111, json).status, 0);
  EXPECT_EQ(Decoded(FileBytes(MapPath(dir.root(), 111, "map"))), Decoded(original[2]));

  // One cell edited, one left out of the list (it becomes 0), the rest kept.
  content::MapCells want(Decoded(original[2]));
  // The window's cells are listed with (x, y) last, which the two asserts confirm before it is
  // erased.
  const auto& last = dump["cells"][8];
  ASSERT_EQ(last["x"], x);
  ASSERT_EQ(last["y"], y);
  ASSERT_NE(last["layers"], nlohmann::json::parse("[0, 0, 0, 0, 0]"));
  dump["cells"].erase(8);
  for (auto& c : dump["cells"])
    if (c["x"] == x - 1 && c["y"] == y - 2) c["layers"] = {7, 0, 0x4002, 0, 0x0301};
  std::ofstream(dir.root() / "edited.json") << dump.dump();
  ASSERT_EQ(PackInto(dir.root(), 111, dir.root() / "edited.json").status, 0);
  const u16 edited[5] = {7, 0, 0x4002, 0, 0x0301};
  for (u32 layer = 0; layer < 5; ++layer) {
    want.Set(layer, x - 1, y - 2, edited[layer]);
    want.Set(layer, x, y, 0);
  }
  EXPECT_EQ(Decoded(FileBytes(MapPath(dir.root(), 111, "map"))), want.bytes());
  // Packing a window rewrites only the .map; the header and the animations stay byte for byte.
  EXPECT_EQ(FileBytes(MapPath(dir.root(), 111, "mi")), original[0]);
  EXPECT_EQ(FileBytes(MapPath(dir.root(), 111, "ani")), original[1]);

  // A window cannot make a whole .map: not into a folder without one, not
  // with the one-file form.
  testing::ScratchDataDir empty("map-pack-window-empty");
  // With no .map to merge into, the tool refuses with status 2, names --cells in its error and
  // writes nothing.
  const ToolRun r = PackInto(empty.root(), 111, json);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--cells"), std::string::npos) << r.err;
  EXPECT_TRUE(Tree(empty.root()).empty());
  const ToolRun one = RunTool("pack map " + json.string() + " " + (empty.root() / "x.map").string());
  EXPECT_EQ(one.status, 2);
  EXPECT_TRUE(Tree(empty.root()).empty());
}

TEST(MapPack, ADamagedDumpWritesNothing) {
  // A small map, its dump and a window's dump as the base of the cases.
  content::MapHeader h;
  h.tileSet = 1;
  content::MapCells cells;
  cells.SetSize(512, 511);
  cells.Set(0, 3, 4, 9);
  const std::vector<u8> files[3] = {content::EncodeMapHeader(h),
                                    content::EncodeTileAnims(std::vector<content::TileAnimRecord>{{0, 1, 2, 83, 0}}),
                                    content::EncodeMapStream(cells.bytes())};
  testing::ScratchDataDir src("map-pack-bad-src");
  WriteMapFiles(src, 9, files);
  const nlohmann::json whole = nlohmann::json::parse(std::ifstream(DumpTo(src.root(), 9, src.root() / "w.json")));
  // The window's bounds are x 2..4, y 3..5; the cases below break them in both ways.
  const nlohmann::json window =
      nlohmann::json::parse(std::ifstream(DumpTo(src.root(), 9, src.root() / "v.json", "--cells 2 3 4 5")));
  // The text is indented so that cutting it in half leaves JSON that cannot be parsed.
  const std::string wholeText = whole.dump(1);

  // Replaces the value at a JSON pointer in a copy and returns the text.
  const auto with = [](nlohmann::json j, const std::string& pointer, const nlohmann::json& value) {
    j[nlohmann::json::json_pointer(pointer)] = value;
    return j.dump();
  };
  nlohmann::json noAnims = whole;
  noAnims.erase("anims");
  struct Case {
    const char* name;
    std::string json;
    int status;
  };
  // Status 1 means bad content. 65536 is past a u16, 34 hex digits are 17 bytes, 4294967296 is
  // 2^32, x1 1 is below x0 2, and x 5 is past x1 4.
  const std::vector<Case> cases = {
      {"cut short", wholeText.substr(0, wholeText.size() / 2), 1},
      {"not an object", "[1, 2, 3]", 1},
      {"no animations", noAnims.dump(), 1},
      {"a cell of four layers", with(whole, "/cells/0/layers", {1, 2, 3, 4}), 1},
      {"a cell off the map", with(whole, "/cells/0/y", 511), 1},
      {"a layer value too large", with(whole, "/cells/0/layers/2", 65536), 1},
      {"hex that is not", with(whole, "/aniTrailing", "0g"), 1},
      {"a name field of 17 bytes", with(whole, "/nameBytes", std::string(34, '0')), 1},
      {"an animation's number too large", with(whole, "/anims/0/lastTile", 4294967296.0), 1},
      {"a window turned round", with(window, "/window/x1", 1), 1},
      {"a window's cell outside it", with(window, "/cells/0/x", 5), 1},
  };
  for (const Case& c : cases) {
    // Into a folder with the map's files, and into an empty one.
    testing::ScratchDataDir full("map-pack-bad-full"), empty("map-pack-bad-empty");
    WriteMapFiles(full, 9, files);
    // A snapshot taken before the pack, so the check can prove that neither the names nor the
    // bytes changed.
    const auto before = Tree(full.root());
    const fs::path json = src.root() / "case.json";
    std::ofstream(json, std::ios::binary) << c.json;
    const ToolRun a = PackInto(full.root(), 9, json);
    EXPECT_EQ(a.status, c.status) << c.name << ": " << a.err;
    // The error must name the dump file that failed.
    EXPECT_NE(a.err.find("case.json"), std::string::npos) << c.name << ": " << a.err;
    EXPECT_EQ(Tree(full.root()), before) << c.name;
    const ToolRun b = PackInto(empty.root(), 9, json);
    // Into an empty folder, a window case may fail with status 2 instead, because there is no .map
    // to merge into.
    EXPECT_TRUE(b.status == 1 || b.status == 2) << c.name << ": " << b.status;
    EXPECT_TRUE(Tree(empty.root()).empty()) << c.name;
  }

  // Bad command lines: status 2, nothing written.
  testing::ScratchDataDir out("map-pack-bad-args");
  std::ofstream(src.root() / "good.json") << whole.dump();
  const std::string good = (src.root() / "good.json").string(), data = "--data " + out.root().string();
  // These cover a missing number, a missing dump, a non-numeric number, a number the tool refuses,
  // an unknown option, a dump that does not exist, a missing data folder, and a data folder that
  // is a file.
  for (const std::string& args : {"pack map " + data + " " + good, "pack map " + data + " 9", "pack map " + data + " x " + good,
                                  "pack map " + data + " 100000 " + good, "pack map " + data + " 9 " + good + " --what",
                                  "pack map " + data + " 9 " + (src.root() / "none.json").string(),
                                  "pack map --data " + (out.root() / "none").string() + " 9 " + good,
                                  "pack map --data " + good + " 9 " + good}) {
    EXPECT_EQ(RunTool(args).status, 2) << args;
    EXPECT_TRUE(Tree(out.root()).empty()) << args;
  }
  // And the good one writes, over the map's files where they are, whatever
  // the case of their names, as the game reads them.
  out.Write("MAP/Wrd00009.MI", {1, 2, 3});
  ASSERT_EQ(RunTool("pack map " + data + " 9 " + good).status, 0);
  EXPECT_EQ(FileBytes(out.root() / "MAP" / "Wrd00009.MI"), files[0]);
  EXPECT_EQ(FileBytes(out.root() / "MAP" / "wrd00009.ani"), files[1]);
  EXPECT_EQ(FileBytes(out.root() / "MAP" / "wrd00009.map"), files[2]);
  // Three files only: the header was not written a second time under another case.
  EXPECT_EQ(Tree(out.root()).size(), 3u);
}

}  // namespace
}  // namespace velqara
#endif
