// The demo's interface files through the engine's start-up, and the
// toolkit's dump, render and pack of the interface's files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "ui/base/interface.h"

namespace velqara {
namespace {

using testing::ScratchDataDir;

// The demo's interface files only (the whole demo takes long to draw).
void WriteInterfaceFiles(const ScratchDataDir& dir) {
  const demo::InterfaceFiles files = demo::BuildInterfaceArt();
  dir.Write(demo::kFrameTilesPath, files.frameTiles);
  dir.Write(demo::kIconsPath, files.icons);
  dir.Write(demo::kInterfaceCursorPath, files.cursor);
}

std::vector<u8> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UiDemo, InterfaceStartsOnTheDemoWithEverythingLoaded) {
  testing::DemoDataDir demo;
  ResetInterface();
  ClearDebugLines();
  InitInterface();
  EXPECT_TRUE(DebugLines().empty()) << (DebugLines().empty() ? "" : DebugLines().front());
  for (u32 i = 0; i < kFramePictureCount; ++i) {
    const ByteSpan tile = FramePicture(i);
    ASSERT_EQ(tile.size(), 4u + 18 * 18) << i;
    EXPECT_EQ(LoadU16(tile.data()), 18);
    EXPECT_EQ(LoadU16(tile.data() + 2), 18);
  }
  // The middle tile is one even fill, so that it tiles without seams.
  const ByteSpan middle = FramePicture(4);
  for (std::size_t k = 5; k < middle.size(); ++k) EXPECT_EQ(middle[k], middle[4]);
  ASSERT_GE(InterfaceIcons().size(), 3u);
  EXPECT_FALSE(InterfaceIcons()[0].runBitmap);
  EXPECT_TRUE(InterfaceIcons()[1].runBitmap);
  for (const Icon& icon : InterfaceIcons()) EXPECT_FALSE(icon.image.empty());
  // The cursor's tip is its top-left pixel.
  const auto cursor = content::DecodeUiRunBitmap(InterfaceCursor());
  EXPECT_TRUE(cursor.opaque[0]);
  EXPECT_FALSE(cursor.opaque[cursor.width - 1]);
  ShutdownInterface();
  ResetInterface();
}

#ifdef VELQARA_TOOL
using testing::RunTool;
using testing::ToolRun;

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
    list["icons"].push_back({{"x", icon["x"]}, {"y", icon["y"]}, {"image", png}, {"kind", icon["kind"]}});
  }
  std::ofstream(work + "/icons.json") << list.dump();
  r = RunTool("pack --as icons " + work + "/Icons.bin " + work + "/icons.json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(work + "/Icons.bin"), ReadAll(forms + "/Icons.bin"));

  r = RunTool("render --as frame " + forms + "/0000.bin " + work + "/frame.png");
  EXPECT_EQ(r.status, 0) << r.err;
}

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
  for (std::size_t i = 8; i < lzo.size(); ++i) lzo[i] = 0xFF;
  dir.Write("bad.lzo", lzo);
  r = RunTool("dump --as lzo " + work + "/bad.lzo");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["status"], "damaged");
  EXPECT_EQ(RunTool("pack --as nothing " + work + "/y " + work + "/a").status, 2);
  EXPECT_EQ(RunTool("render --as icons " + work + "/a " + work + "/a.png").status, 2);
}
#endif

}  // namespace
}  // namespace velqara
