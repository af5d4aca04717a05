// The demo's interface files through the engine's start-up, and the
// toolkit's dump, render and pack of the interface's files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "content/ui_files.h"
#include "core/debug.h"
#include "demo/demo.h"
#include "test_support.h"
#include "story/talk_picture.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/tables.h"

namespace velqara {
namespace {

using testing::ScratchDataDir;

// The demo's interface files only (the whole demo takes long to draw).
void WriteInterfaceFiles(const ScratchDataDir& dir) {
  // Writes only the frame tiles, icons and cursor, which is all the interface start-up reads here.
  const demo::InterfaceFiles files = demo::BuildInterfaceArt();
  dir.Write(demo::kFrameTilesPath, files.frameTiles);
  dir.Write(demo::kIconsPath, files.icons);
  dir.Write(demo::kInterfaceCursorPath, files.cursor);
}

// Reads a whole file into a vector. A missing file gives an empty vector.
std::vector<u8> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the interface on the build's demo data directory. It must log no debug line.
TEST(UiDemo, InterfaceStartsOnTheDemoWithEverythingLoaded) {
  testing::DemoDataDir demo;
  ResetInterface();
  ClearDebugLines();
  InitInterface();
  // The message shows the first debug line, if there is one.
  EXPECT_TRUE(DebugLines().empty()) << (DebugLines().empty() ? "" : DebugLines().front());
  for (u32 i = 0; i < kFramePictureCount; ++i) {
    const ByteSpan tile = FramePicture(i);
    // Each tile is two u16 sizes (18 and 18) followed by 18 * 18 bytes: 4 + 324 = 328 bytes.
    ASSERT_EQ(tile.size(), 4u + 18 * 18) << i;
    EXPECT_EQ(LoadU16(tile.data()), 18);
    EXPECT_EQ(LoadU16(tile.data() + 2), 18);
  }
  // The middle tile is one even fill, so that it tiles without seams.
  const ByteSpan middle = FramePicture(4);
  // Every byte after the first pixel byte equals it.
  for (std::size_t k = 5; k < middle.size(); ++k) EXPECT_EQ(middle[k], middle[4]);
  ASSERT_GE(InterfaceIcons().size(), 3u);
  // Icon 0 is stored as a plain image and icon 1 as a run bitmap.
  EXPECT_FALSE(InterfaceIcons()[0].runBitmap);
  EXPECT_TRUE(InterfaceIcons()[1].runBitmap);
  for (const Icon& icon : InterfaceIcons()) EXPECT_FALSE(icon.image.empty());
  // The cursor's tip is its top-left pixel.
  const auto cursor = content::DecodeUiRunBitmap(InterfaceCursor());
  EXPECT_TRUE(cursor.opaque[0]);
  // Opaque at the top-left, transparent at the right end of the top row.
  EXPECT_FALSE(cursor.opaque[cursor.width - 1]);
  ShutdownInterface();
  ResetInterface();
}

// Every menu picture reads as its form reads it (kind, packing) and is
// whole, at the size of its form's rectangle (corners inclusive) or of the
// place it is drawn on; every party member's face has its portrait and its
// strip, and the portraits stay inside the status screen's halves.
TEST(UiDemo, MenuPicturesReadAsTheirFormsReadThemAtTheirPlacesSizes) {
  // Each picture is located by its game path, loaded with its kind and packing, and decoded. Its
  // size must match the table.
  testing::DemoDataDir demo;
  const struct {
    const char* name;
    u32 kind;
    bool compressed;
    u32 width, height;
  } pictures[] = {
      {"Forms\\Form00.bin", kUiRunBitmapKind, true, 438 - 201 + 1, 360 - 120 + 1},
      {"Forms\\Form01A.bin", kUiBitmapKind, true, 640, 480},
      {"Forms\\Form01B.bin", kUiBitmapKind, true, 640, 480},
      {"Forms\\0001.bin", kUiBitmapKind, false, 9, 12},
      {"Forms\\Form02.bin", kUiBitmapKind, true, 640, 480},
      {"Forms\\T01.bin", kUiBitmapKind, true, 270, 54},
      {"Forms\\T02.bin", kUiBitmapKind, true, 270, 54},
      {"Forms\\T03.bin", kUiBitmapKind, true, 270, 54},
      {"Forms\\T04.bin", kUiBitmapKind, true, 270, 54},
      {"Forms\\Form03.bin", kUiRunBitmapKind, true, 551 - 89 + 1, 407 - 72 + 1},
      {"Forms\\Form04.bin", kUiRunBitmapKind, true, 512 - 126 + 1, 360 - 120 + 1},
      {"Forms\\Form05.bin", kUiBitmapKind, true, 138, 195},
      {"Forms\\Form06.bin", kUiBitmapKind, true, 122, 83},
      {"Forms\\1000.rle", kUiRunBitmapKind, false, 25, 23},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    std::string path;
    ASSERT_TRUE(LocateDataFile(path, "%s", p.name));
    const auto image = LoadImageFile(p.kind, path, p.compressed);
    ASSERT_TRUE(image);
    const auto picture = p.kind == kUiRunBitmapKind ? content::DecodeUiRunBitmap(*image) : content::DecodeUiBitmap(*image);
    EXPECT_EQ(picture.width, p.width);
    EXPECT_EQ(picture.height, p.height);
  }
  // Buttons 1001 and 1002 in their 'u' and 'v' pictures, each 617 - 585 + 1 = 33 wide and 184 -
  // 169 + 1 = 16 high.
  for (u32 id : {1001u, 1002u})
    for (char letter : {'u', 'v'}) {
      std::vector<u8> image;
      ASSERT_TRUE(LoadButtonImage(id, letter, image)) << id << letter;
      const auto picture = content::DecodeUiRunBitmap(image);
      EXPECT_EQ(picture.width, 33u);  // the buttons' rectangles, (585, 169)-(617, 184)
      EXPECT_EQ(picture.height, 16u);
    }

  // The tables give each party member's faceId.
  ASSERT_TRUE(LoadTables(1));
  for (u32 member = 1; member <= 5; ++member) {
    const u32 face = PeopleRecord(member).faceId;
    SCOPED_TRACE("face " + std::to_string(face));
    char name[32];
    // Face 3 gives "Forms\H03.bin".
    std::snprintf(name, sizeof name, "Forms\\H%02u.bin", face);
    TalkPicture portrait;
    ASSERT_TRUE(LoadTalkPicture(name, portrait, 2));
    // The portrait drawn at x 20 must end by 190, and the one at x 469 by 629.
    EXPECT_LE(20 + portrait.width, 190) << "left of the leader's panel";
    EXPECT_LE(24 + portrait.height, 222) << "inside the leader's half";
    EXPECT_LE(469 + portrait.width, 629) << "inside the companion's half";
    EXPECT_LE(235 + portrait.height, 430);
    std::snprintf(name, sizeof name, "Forms\\S%02u.bin", face);
    std::string path;
    ASSERT_TRUE(LocateDataFile(path, "%s", name));
    const auto strip = LoadImageFile(kUiBitmapKind, path, true);
    ASSERT_TRUE(strip);
    const auto picture = content::DecodeUiBitmap(*strip);
    // The strip at (294, 10) must end by x 418 and y 86.
    EXPECT_LE(294 + picture.width, 418u) << "left of the quick objects";
    EXPECT_LE(10 + picture.height, 86u) << "above the tabs' lower edge";
  }
  FreeTables();
}

#ifdef VELQARA_TOOL
using testing::RunTool;
using testing::ToolRun;

// Renders the demo's interface files to PNG and packs them back to the same bytes. Pack takes its
// output file first and its source last.
TEST(UiDemo, ToolRendersAndPacksTheDemoPicturesBackToTheSameBytes) {
  ScratchDataDir dir("ui-demo-tool");
  WriteInterfaceFiles(dir);
  const std::string forms = (dir.root() / "Forms").string();
  const std::string work = dir.root().string();

  // The cursor: render, pack the PNG again.
  ToolRun r = RunTool("render --as ui-run-bitmap " + forms + "/Cursor.rle " + work + "/cursor.png");
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunTool("pack --as ui-run-bitmap " + work + "/again.rle " + work + "/cursor.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(work + "/again.rle"), ReadAll(forms + "/Cursor.rle"));

  // The icon table, icon by icon, through a JSON list.
  r = RunTool("dump --as icons " + forms + "/Icons.bin");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto dump = nlohmann::json::parse(r.out);
  nlohmann::json list;
  for (const auto& icon : dump["icons"]) {
    const std::string png = "icon" + std::to_string(icon["index"].get<int>()) + ".png";
    r = RunTool("render --as icons --index " + std::to_string(icon["index"].get<int>()) + " " + forms + "/Icons.bin " +
                work + "/" + png);
    ASSERT_EQ(r.status, 0) << r.err;
    // image holds a bare file name. The PNGs and icons.json share the work folder.
    list["icons"].push_back({{"x", icon["x"]}, {"y", icon["y"]}, {"image", png}, {"kind", icon["kind"]}});
  }
  std::ofstream(work + "/icons.json") << list.dump();
  r = RunTool("pack --as icons " + work + "/Icons.bin " + work + "/icons.json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(work + "/Icons.bin"), ReadAll(forms + "/Icons.bin"));

  // The frame tiles are only rendered; their bytes are not compared.
  r = RunTool("render --as frame " + forms + "/0000.bin " + work + "/frame.png");
  EXPECT_EQ(r.status, 0) << r.err;

  // A compressed form picture of each kind, through a PNG and back.
  const std::string demoForms = (testing::DemoDataDir::root() / "Forms").string();
  for (const char* kind : {"ui-run-bitmap", "ui-bitmap"}) {
    // Form05 is the ui-bitmap sample and Form00 the run-bitmap one, as in the table above.
    const std::string name = kind == std::string("ui-bitmap") ? "/Form05.bin" : "/Form00.bin";
    r = RunTool(std::string("render --as ") + kind + " --lzo " + demoForms + name + " " + work + "/form.png");
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunTool(std::string("pack --as ") + kind + " --lzo " + work + "/form.bin " + work + "/form.png");
    ASSERT_EQ(r.status, 0) << r.err;
    // Same bytes means the PNG round trip reproduces the compressed stream exactly.
    EXPECT_EQ(ReadAll(work + "/form.bin"), ReadAll(demoForms + name)) << name;
  }
}

// Packs two files into an indexed file and reads their sizes back. Then it packs 5000 bytes of 7
// with LZO, with and without --best, to under 200 bytes each time.
TEST(UiDemo, ToolPacksAndDumpsIndexedAndLzoFiles) {
  ScratchDataDir dir("ui-tool");
  const std::string work = dir.root().string();
  dir.Write("a", {1, 2, 3});
  dir.Write("b", std::vector<u8>(5000, 7));
  ToolRun r = RunTool("pack --as indexed " + work + "/x.bin " + work + "/a " + work + "/b");
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunTool("dump --as indexed " + work + "/x.bin");
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["count"], 2);
  EXPECT_EQ(j["entries"][0]["size"], 3);
  EXPECT_EQ(j["entries"][1]["size"], 5000);

  for (const char* best : {"", "--best "}) {
    r = RunTool(std::string("pack --as lzo ") + best + work + "/b.lzo " + work + "/b");
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunTool("dump --as lzo " + work + "/b.lzo");
    ASSERT_EQ(r.status, 0) << r.err;
    j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["status"], "ok");
    EXPECT_EQ(j["unpackedSize"], 5000);
    EXPECT_EQ(j["unpackedBytes"], 5000);
    EXPECT_LT(j["packedSize"].get<int>(), 200);
  }

  // A damaged stream is named as such; bad arguments exit with 2.
  auto lzo = ReadAll(work + "/b.lzo");
  // Keeps the first 8 bytes and overwrites the rest with 0xFF.
  for (std::size_t i = 8; i < lzo.size(); ++i) lzo[i] = 0xFF;
  dir.Write("bad.lzo", lzo);
  r = RunTool("dump --as lzo " + work + "/bad.lzo");
  // A damaged stream still exits with 0 and reports "damaged" in its status.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["status"], "damaged");
  EXPECT_EQ(RunTool("pack --as nothing " + work + "/y " + work + "/a").status, 2);
  // Status 2 for an unknown kind, and for a 3-byte file given as an icon table.
  EXPECT_EQ(RunTool("render --as icons " + work + "/a " + work + "/a.png").status, 2);
}
#endif

}  // namespace
}  // namespace velqara
