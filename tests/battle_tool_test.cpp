// velqara-tool and the battle's pictures: the battle font's glyphs found by
// their Big5 codes, a pose dumped, taken apart, packed back to the same
// bytes and drawn on one baseline, the battle's image sets with their
// tables found by name and both kinds of sprite kept, loose sprites packed
// from PNG and drawn back, and damaged files refused cleanly.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "battle/battle_files.h"
#include "content/battle_files.h"
#include "content/files.h"
#include "content/images.h"
#include "core/png.h"
#include "gfx/image_formats.h"
#include "gfx/text.h"
#include "test_support.h"
#include "velqara-tool/pack_images.h"

namespace velqara {
namespace {

#ifdef VELQARA_TOOL
namespace fs = std::filesystem;
using content::Bytes;
using testing::RunTool;
using testing::ToolRun;

Bytes FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

tool::RgbaImage Png(const fs::path& p) {
  std::string error;
  auto png = tool::ReadPngRgba(p.string(), error);
  EXPECT_TRUE(png) << error;
  return png.value_or(tool::RgbaImage{});
}

std::array<u8, 4> PixelOf(const tool::RgbaImage& png, u32 x, u32 y) {
  const u8* p = &png.pixels[(static_cast<std::size_t>(y) * png.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// A colour that survives the trip through a 555 palette and back.
content::Rgb Exact(u32 r5, u32 g5, u32 b5) { return {WidenChannel(r5, 5), WidenChannel(g5, 5), WidenChannel(b5, 5)}; }
std::array<u8, 4> Opaque(content::Rgb c) { return {c.r, c.g, c.b, 255}; }

// A w x h sprite of index 1 (colour c) with its top row index 255 (a
// shadow in a fighter frame).
Bytes Figure(content::Rgb c, u32 w, u32 h, i32 hotX, i32 hotY, bool shadowRow = false) {
  content::IndexedImage image(w, h, 1);
  if (shadowRow)
    for (u32 x = 0; x < w; ++x) image.at(x, 0) = 255;
  std::vector<content::Rgb> colours(256);
  colours[1] = c;
  colours[255] = {255, 255, 255};
  return content::EncodePaletteSprite(image, content::PaletteFromRgb(colours), hotX, hotY);
}

Bytes Compact(content::Rgb c, u32 w, u32 h) {
  std::vector<content::Rgb> colours(2);
  colours[1] = c;
  return content::EncodeCompactSprite(content::IndexedImage(w, h, 1), content::PaletteFromRgb(colours));
}

// The battle font with one glyph: 青 (Big5 AB 43), ink in its top row's
// first and last pixel and across row 14, which the battle never draws.
TEST(BattleTool, BattleFontGlyphsAreFoundByTheirBig5Codes) {
  testing::ScratchDataDir dir("battle-tool-font");
  Bytes font(416010, 0);
  const u32 glyph = *Big5GlyphIndex(0xAB, 0x43);
  font[glyph * 30 + 0] = 0x80;
  font[glyph * 30 + 1] = 0x01;
  font[glyph * 30 + 28] = 0xFF;
  font[glyph * 30 + 29] = 0xFF;
  dir.Write("GW/FONT/CFONT", font);
  const std::string file = (dir.root() / "GW/FONT/CFONT").string();

  ToolRun r = RunTool("dump " + file);
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["kind"], "cfont");
  EXPECT_EQ(j["glyphCount"], 13867);
  EXPECT_EQ(j["nonEmpty"], 1);
  EXPECT_EQ(j["inkInRow14"], 1);
  EXPECT_FALSE(j.contains("glyphs"));
  // By its code and by its number, the same glyph.
  for (const std::string& range : {std::string("0xAB43"), std::to_string(glyph)}) {
    r = RunTool("dump --glyphs " + range + " " + file);
    ASSERT_EQ(r.status, 0) << range << ": " << r.err;
    j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["glyphs"].size(), 1u) << range;
    EXPECT_EQ(j["glyphs"][0]["index"], glyph);
    EXPECT_EQ(j["glyphs"][0]["codes"], nlohmann::json({"AB43"}));
    EXPECT_EQ(j["glyphs"][0]["character"], "青");
    EXPECT_EQ(j["glyphs"][0]["rows"][0], "#..............#");
    EXPECT_EQ(j["glyphs"][0]["rows"][14], "################");
  }

  // The sheet: a row per lead byte from A1, a column per trail byte, cells
  // of 18 x 17 after a margin of 24 x 18; the glyph's top-left pixel lies
  // one pixel into its cell.
  const fs::path sheet = dir.root() / "font.png";
  r = RunTool("render " + file + " " + sheet.string());
  ASSERT_EQ(r.status, 0) << r.err;
  tool::RgbaImage png = Png(sheet);
  ASSERT_EQ(png.width, 24u + 157 * 18);
  ASSERT_EQ(png.height, 18u + (0xF9 - 0xA1 + 1) * 17);
  const u32 x = 24 + 3 * 18 + 1, y = 18 + (0xAB - 0xA1) * 17;
  EXPECT_EQ(PixelOf(png, x, y)[0], 0x10);        // ink
  EXPECT_EQ(PixelOf(png, x + 15, y)[0], 0x10);   // ink, the last pixel of the row
  EXPECT_EQ(PixelOf(png, x + 1, y)[0], 0xFF);    // none
  EXPECT_GT(PixelOf(png, x + 5, y + 14)[0], PixelOf(png, x + 5, y + 14)[1]);  // row 14 in red
  EXPECT_EQ(PixelOf(png, x - 18, y), (std::array<u8, 4>{255, 255, 255, 255}));  // AB42: empty
  // Chosen codes keep their lead byte's row only.
  r = RunTool("render --glyphs 0xAB40-0xAB7E " + file + " " + sheet.string());
  ASSERT_EQ(r.status, 0) << r.err;
  png = Png(sheet);
  EXPECT_EQ(png.height, 18u + 17);
  EXPECT_EQ(PixelOf(png, x, 18)[0], 0x10);
}

// A pose of two frames: one sprite with a shadow row, then a two-part
// frame whose second sprite is light added over the first.
TEST(BattleTool, PoseDumpUnpackPackGiveTheSameBytesAndRenderOnOneBaseline) {
  testing::ScratchDataDir dir("battle-tool-pose");
  const content::Rgb red = Exact(24, 4, 4), blue = Exact(2, 2, 20), glow = Exact(6, 10, 8);
  std::vector<content::PoseFrame> frames = {{Figure(red, 6, 10, 3, 9, true), std::nullopt},
                                            {Figure(blue, 10, 13, 5, 12), Figure(glow, 4, 20, 2, 14)}};
  const content::PoseFiles files = content::BuildPoseFiles(frames, {{1, 0, 0, 0}, 70, -40});
  dir.Write("GW/RE/E130_02", files.data);
  dir.Write("GW/RE/E130_02t", files.table);
  dir.Write("GW/RE/E130_02z", files.info);
  const fs::path pose = dir.root() / "GW/RE/E130_02";

  ToolRun r = RunTool("dump " + pose.string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["kind"], "pose");
  EXPECT_EQ(j["frameCount"], 2);
  EXPECT_EQ(j["frames"][0]["offset"], 0);
  EXPECT_EQ(j["frames"][0]["parts"], 1);
  EXPECT_EQ(j["frames"][0]["width"], 6);
  EXPECT_EQ(j["frames"][0]["hotSpot"], nlohmann::json({3, 9}));
  EXPECT_EQ(j["frames"][1]["offset"], frames[0].first.size());
  EXPECT_EQ(j["frames"][1]["parts"], 2);
  EXPECT_EQ(j["frames"][1]["second"]["height"], 20);
  EXPECT_EQ(j["frames"][1]["second"]["hotSpot"], nlohmann::json({2, 14}));
  EXPECT_EQ(j["poseInfo"]["hitFrames"], nlohmann::json({1, 0, 0, 0}));
  EXPECT_EQ(j["poseInfo"]["hitPoint"], nlohmann::json({70, -40}));

  // Taken apart and packed again: the three files' bytes.
  const fs::path parts = dir.root() / "parts", out = dir.root() / "again";
  r = RunTool("unpack-pose " + pose.string() + " " + parts.string());
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunTool("pack pose " + (parts / "pose.json").string() + " " + out.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileBytes(out), files.data);
  EXPECT_EQ(FileBytes(out.string() + "t"), files.table);
  EXPECT_EQ(FileBytes(out.string() + "z"), files.info);

  // A frame drawn anew (wider, another colour) and a new hit: the battle's
  // loader reads the packed files.
  const content::Rgb green = Exact(3, 25, 3);
  std::vector<u8> rgba;
  for (int k = 0; k < 8 * 10; ++k) rgba.insert(rgba.end(), {green.r, green.g, green.b, 255});
  ASSERT_TRUE(WritePngRgba((parts / "0000.png").string(), 8, 10, rgba));
  auto edited = nlohmann::json::parse(std::ifstream(parts / "pose.json"));
  edited["frames"][0]["hotSpot"] = {4, 9};
  edited["hitFrames"] = {1, 1, 0, 0};
  std::ofstream(parts / "pose.json") << edited.dump();
  r = RunTool("pack pose " + (parts / "pose.json").string() + " " + (dir.root() / "GW/RE/E131_02").string());
  ASSERT_EQ(r.status, 0) << r.err;
  SpriteSide side;
  LoadSpriteSet(side, side.entries[0], false, 131, DataDirectoryFiles());
  EXPECT_EQ(side.entries[0].poseRanges[0].last, 1);
  EXPECT_EQ(side.entries[0].poses[0].hitFrames[1], 1);
  const FrameSprites f0 = FrameAt(side, side.entries[0].frameTable, 0), f1 = FrameAt(side, side.entries[0].frameTable, 1);
  const auto h0 = ReadSpriteHeader(f0.first, false);
  ASSERT_TRUE(h0);
  EXPECT_EQ(h0->width, 8);
  EXPECT_EQ(HotSpotShift(h0->xOffset), -4);
  EXPECT_EQ(LoadU16(&f0.first[2 * f0.first[h0->streamStart + 2]]), To555(green));  // the run's colour
  EXPECT_FALSE(f1.second.empty());

  // Drawn: both frames' reference points on one baseline, 4 pixels in from
  // the cells' edges past the largest reach left and up (5 and 14), a red
  // tick under each.
  const fs::path sheet = dir.root() / "pose.png";
  r = RunTool("render --layout 555 " + pose.string() + " " + sheet.string());
  ASSERT_EQ(r.status, 0) << r.err;
  const tool::RgbaImage png = Png(sheet);
  const u32 cell = 4 + 5 + 5 + 4;  // left reach 5 (frame 1), right reach 5
  ASSERT_EQ(png.width, 2 * cell);
  const u32 refX = 4 + 5, refY = 4 + 14, band = png.height - 20;
  for (u32 k = 0; k < 2; ++k) {
    EXPECT_EQ(PixelOf(png, k * cell + refX, band)[0], 0xE7) << k;  // the tick
    EXPECT_EQ(PixelOf(png, k * cell + refX + 1, band)[3], 0) << k;
  }
  // Frame 0: its shadow row at 9 above the point (black, half opaque), its colour below.
  const auto shadow = PixelOf(png, refX - 3, refY - 9);
  EXPECT_EQ(shadow[0] | shadow[1] | shadow[2], 0);
  EXPECT_NEAR(shadow[3], 128, 8);
  EXPECT_EQ(PixelOf(png, refX - 3, refY - 8), Opaque(red));
  EXPECT_EQ(PixelOf(png, refX - 4, refY - 8)[3], 0);
  // Frame 1: the glow added over the blue body, and alone above it.
  const auto added = PixelOf(png, cell + refX, refY);
  EXPECT_EQ(added[1], WidenChannel(2 + 10, 5));
  EXPECT_EQ(added[2], WidenChannel(std::min(31, 20 + 8), 5));
  EXPECT_EQ(added[3], 255);
  const auto alone = PixelOf(png, cell + refX, refY - 14);
  EXPECT_EQ(alone[3], std::max({glow.r, glow.g, glow.b}));
  EXPECT_NEAR(alone[1], 255, 1);
}

// Many (entries 0..9 compact, 10 on with hot spots) and a hit spark set:
// their tables found by name, each entry read with its own layout, taken
// apart and packed back unchanged; a set longer than the battle reads
// warns.
TEST(BattleTool, BattleImageSetsKeepTheirTablesAndBothKindsOfSprite) {
  testing::ScratchDataDir dir("battle-tool-sets");
  std::vector<content::SetPicture> icons;
  for (u32 k = 0; k < 10; ++k) icons.push_back({Compact(Exact(k * 3, 20, 5), 40, 40), false});
  for (u32 k = 0; k < 3; ++k) icons.push_back({Figure(Exact(31, 31, k * 8), 9, 7, 4, 3), false});
  const content::ImageSetFiles many = content::BuildImageSetPair(icons);
  dir.Write("GW/Many.tab", many.table);
  dir.Write("GW/Many.dat", many.data);
  const content::ImageSetFiles spark =
      content::BuildImageSetPair(std::vector<content::SetPicture>{{Figure(Exact(31, 20, 2), 12, 12, 6, 6), false},
                                                                  {Figure(Exact(31, 25, 9), 16, 14, 8, 7), false}});
  dir.Write("GW/H/HITB000", spark.data);
  dir.Write("GW/H/HITB000T", spark.table);

  ToolRun r = RunTool("dump " + (dir.root() / "GW/Many.dat").string() + " " + (dir.root() / "GW/H/HITB000T").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j[0]["kind"], "imageset");
  EXPECT_EQ(j[0]["compactEntries"], 10);
  EXPECT_EQ(j[0]["entries"][9]["width"], 40);
  EXPECT_FALSE(j[0]["entries"][9].contains("xOffset"));
  EXPECT_EQ(j[0]["entries"][10]["width"], 9);
  EXPECT_EQ(j[0]["entries"][10]["xOffset"], 4);
  EXPECT_EQ(j[1]["data"], (dir.root() / "GW/H/HITB000").string());
  EXPECT_EQ(j[1]["entries"][1]["yOffset"], 7);
  EXPECT_FALSE(j[0].contains("warnings"));

  // An effect's table starts with its header, not the first frame's offset:
  // the frames are read with 0 in its place.
  const content::ImageSetFiles effect = content::BuildEffectFiles(
      std::vector<content::SetPicture>{{Figure(Exact(31, 20, 2), 12, 12, 6, 6), false},
                                       {Figure(Exact(31, 25, 9), 16, 14, 8, 7), false}},
      2, true);
  dir.Write("GW/EFFECT/EFFTAB07", effect.table);
  dir.Write("GW/EFFECT/EFFDAT07", effect.data);
  r = RunTool("dump " + (dir.root() / "GW/EFFECT/EFFDAT07").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto e = nlohmann::json::parse(r.out);
  EXPECT_EQ(e["placement"], 2);
  EXPECT_EQ(e["noApproach"], 1);
  EXPECT_EQ(e["entries"][0]["offset"], 0);
  EXPECT_EQ(e["entries"][0]["width"], 12);
  EXPECT_EQ(e["entries"][1]["yOffset"], 7);
  r = RunTool("render --as imageset --index 0 " + (dir.root() / "GW/EFFECT/EFFTAB07").string() + " " +
              (dir.root() / "effect.png").string());
  EXPECT_EQ(r.status, 0) << r.err;

  for (const std::string name : {"GW/Many.dat", "GW/H/HITB000"}) {
    const fs::path folder = dir.root() / (name + "-parts");
    r = RunTool("unpack-imageset " + (dir.root() / name).string() + " " + folder.string());
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    const auto set = nlohmann::json::parse(std::ifstream(folder / "imageset.json"));
    for (const auto& e : set["entries"]) EXPECT_EQ(e["type"], "sprite") << name << " " << e["index"];
    r = RunTool("pack imageset " + (folder / "imageset.json").string() + " " + (dir.root() / "o.dat").string() + " " +
                (dir.root() / "o.tab").string());
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
    const auto& want = name == "GW/Many.dat" ? many : spark;
    EXPECT_EQ(FileBytes(dir.root() / "o.dat"), want.data) << name;
    EXPECT_EQ(FileBytes(dir.root() / "o.tab"), want.table) << name;
  }

  // The sheet has a cell per entry, ten a row; one entry alone keeps its size.
  r = RunTool("render " + (dir.root() / "GW/Many.tab").string() + " " + (dir.root() / "many.png").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Png(dir.root() / "many.png").width % 10, 0u);
  r = RunTool("render --as imageset --index 11 " + (dir.root() / "GW/Many.dat").string() + " " + (dir.root() / "one.png").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Png(dir.root() / "one.png").width, 9u);

  content::IndexedImage noise(80, 80);  // no runs: more than Number1's 5960 bytes
  for (u32 k = 0; k < noise.pixels.size(); ++k) noise.pixels[k] = static_cast<u8>(1 + (k + k / 80) % 2);
  const content::ImageSetFiles number = content::BuildImageSetPair(
      std::vector<content::SetPicture>{{content::EncodeCompactSprite(noise, content::Palette555{}), false}});
  dir.Write("GW/Number1.dat", number.data);
  dir.Write("GW/Number1.tab", number.table);
  r = RunTool("dump " + (dir.root() / "GW/Number1.dat").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("5960"), std::string::npos) << r.err;
}

// A picture packed as a compact sprite and as a hot-spot sprite draws back
// as the same picture; the dumps give the sizes and the hot spot.
TEST(BattleTool, LooseSpritesPackFromPngAndDrawBack) {
  testing::ScratchDataDir dir("battle-tool-sprites");
  const u32 w = 7, h = 5;
  std::vector<u8> rgba;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const content::Rgb c = Exact(x * 4, y * 6, (x + y) % 32);
      rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<u8>(x == 0 && y == 0 ? 0 : 255)});
    }
  const fs::path in = dir.root() / "in.png";
  ASSERT_TRUE(WritePngRgba(in.string(), w, h, rgba));
  fs::create_directories(dir.root() / "GW/BK");
  const fs::path mzp = dir.root() / "GW/GROUND.MZP", overlay = dir.root() / "GW/BK/007M";
  ASSERT_EQ(RunTool("pack mzp " + in.string() + " " + mzp.string()).status, 0);
  ToolRun r = RunTool("pack sprite " + in.string() + " " + overlay.string() + " --hot 3,-2");
  ASSERT_EQ(r.status, 0) << r.err;

  r = RunTool("dump " + mzp.string() + " " + overlay.string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j[0]["kind"], "mzp");
  EXPECT_EQ(j[0]["width"], w);
  EXPECT_EQ(j[0]["height"], h);
  EXPECT_EQ(j[0]["paletteSize"], w * h - 1);
  EXPECT_EQ(j[0]["complete"], true);
  EXPECT_EQ(j[1]["kind"], "sprite");
  EXPECT_EQ(j[1]["hotSpot"], nlohmann::json({3, -2}));
  EXPECT_EQ(j[1]["yOffset"], 5002);
  for (const fs::path& file : {mzp, overlay}) {
    const fs::path png = dir.root() / "back.png";
    r = RunTool("render --layout 555 " + file.string() + " " + png.string());
    ASSERT_EQ(r.status, 0) << file << ": " << r.err;
    const tool::RgbaImage back = Png(png);
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.pixels, rgba) << file;
  }
}

// Damaged or foreign files: a clear refusal with status 1 (2 for what
// cannot be read), never a crash.
TEST(BattleTool, DamagedBattlePicturesAreRefusedCleanly) {
  testing::ScratchDataDir dir("battle-tool-damaged");
  const Bytes sprite = Figure(Exact(9, 9, 9), 4, 4, 0, 0);
  Bytes flat = sprite;  // a 0 x 4 picture
  flat[517] = flat[518] = 0;
  dir.Write("font/CFONT", {});
  dir.Write("odd/E001_00", sprite);
  dir.Write("odd/E001_00t", {0, 0, 0, 0, 0, 0});
  dir.Write("past/P002_01", sprite);
  dir.Write("past/P002_01t", {0, 0, 0, 0x7F});
  dir.Write("cut/001.MZP", Bytes(300, 7));
  dir.Write("flat/BK/003M", flat);
  dir.Write("nopose/E004_00", sprite);
  dir.WriteText("bad/pose.json", R"({"frames": [{"png": "missing.png"}]})");
  dir.WriteText("nohits/pose.json", R"({"frames": [], "hitPoint": [1]})");
  dir.WriteText("empty/pose.json", R"({"hitFrames": [1]})");
  const fs::path root = dir.root(), png = root / "o.png";
  const struct {
    std::string command;
    int status;
  } cases[] = {
      {"dump " + (root / "font/CFONT").string(), 1},
      {"render " + (root / "font/CFONT").string() + " " + png.string(), 1},
      {"dump " + (root / "odd/E001_00").string(), 1},
      {"render " + (root / "odd/E001_00").string() + " " + png.string(), 1},
      {"unpack-pose " + (root / "odd/E001_00").string() + " " + (root / "parts").string(), 1},
      {"render " + (root / "past/P002_01").string() + " " + png.string(), 1},
      {"dump " + (root / "cut/001.MZP").string(), 1},
      {"render " + (root / "cut/001.MZP").string() + " " + png.string(), 1},
      {"render " + (root / "flat/BK/003M").string() + " " + png.string(), 1},
      {"dump " + (root / "nopose/E004_00").string(), 2},
      {"pack pose " + (root / "bad/pose.json").string() + " " + (root / "out").string(), 1},
      {"pack pose " + (root / "nohits/pose.json").string() + " " + (root / "out").string(), 1},
      {"pack pose " + (root / "empty/pose.json").string() + " " + (root / "out").string(), 1},
      {"pack mzp " + (root / "cut/001.MZP").string() + " " + (root / "out").string(), 2},
  };
  for (const auto& c : cases) {
    const ToolRun r = RunTool(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << ": " << r.err;
    EXPECT_NE(r.err, "") << c.command;
  }
  EXPECT_FALSE(fs::exists(root / "out"));
  // Garbage of every length never crashes a dump of the new kinds.
  dir.Write("junk.t", {8, 0, 0, 0, 0, 0, 0, 0x80});
  for (const std::string kind : {"cfont", "pose", "mzp", "sprite"})
    for (std::size_t n : {0, 3, 530, 2000}) {
      Bytes junk(n);
      for (std::size_t i = 0; i < n; ++i) junk[i] = static_cast<u8>(i * 131 + 7);
      dir.Write("junk", junk);
      const ToolRun r = RunTool("dump --as " + kind + (kind == "pose" ? " --table " + (root / "junk.t").string() : "") + " " +
                                (root / "junk").string());
      EXPECT_TRUE(r.status == 0 || r.status == 1) << kind << " " << n << ": " << r.status << r.err;
    }
}
#endif

}  // namespace
}  // namespace velqara
