// The demo's character sets read back through the engine's readers, and
// the toolkit's renderers draw pictures and maps as the engine does.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "content/files.h"
#include "content/images.h"
#include "content/map_files.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "demo/village_art.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "game/game_state.h"
#include "test_support.h"
#include "velqara-tool/render.h"
#include "world/effects.h"
#include "world/map.h"
#include "ui/data/tables.h"
#include "world/map_events.h"

namespace velqara {
namespace {

using content::Bytes;
using content::IndexedImage;

constexpr u32 kCanvas = 128;

class DemoPeople : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSpriteLayout(kLayout555);
    BuildBlendTables(tables_.data(), tables_.data() + kScaleTableSize);
    SetShadowCount(4);
  }
  void TearDown() override {
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
  }
  // Draws `sprite` with its reference point at (x, y) on a canvas of
  // 0xFFFF (a colour with bit 15, which no stored pixel has).
  std::vector<u16> Draw(ByteSpan sprite, i32 x, i32 y, bool shadowed, u16 fill = 0xFFFF) {
    std::vector<u16> canvas(kCanvas * kCanvas, fill);
    const u8* p = reinterpret_cast<const u8*>(canvas.data());
    SetSpriteBounds(p, p + canvas.size() * 2);
    SetSpriteBlock(p, p + canvas.size() * 2);
    if (shadowed) DrawPaletteSpriteShadowed(x, y, sprite, canvas.data(), kCanvas);
    else DrawPaletteSprite(x, y, sprite, canvas.data(), kCanvas);
    return canvas;
  }
  std::vector<u8> tables_ = std::vector<u8>(kBlendBlockSize);
};

u32 FirstOfAction(const std::array<u8, 6>& n, int action) {
  u32 first = 0;
  for (int a = 0; a < action; ++a) first += n[static_cast<std::size_t>(a + 1)];
  return first;
}

// Every shape's pictures sit where the engine looks for them (facing x
// block + the earlier actions' frames + the frame) and draw back pixel for
// pixel as they were rendered, feet 32 right of and 16 below the point
// they are drawn at.
TEST_F(DemoPeople, EveryShapeReadsBackWithItsPicturesInPlace) {
  const std::array<u8, 6> n = demo::CharacterActionFrames();
  ASSERT_EQ(n[0], n[1] + n[2] + n[3] + n[4] + n[5]);
  for (u32 shape : demo::CharacterShapes()) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    const demo::CharacterFiles files = demo::BuildCharacter(shape);
    ImageSet set;
    AdoptImageSet(set, files.images.table, files.images.data, kLayout555, 4);
    ASSERT_TRUE(set.ready);
    ASSERT_EQ(set.Count(), 8u * n[0]);
    for (int facing = 0; facing < 8; ++facing)
      for (int action = 0; action < 5; ++action) {
        const int count = n[static_cast<std::size_t>(action + 1)];
        for (int frame : {0, count / 2, count - 1}) {
          const u32 index = static_cast<u32>(facing) * n[0] + FirstOfAction(n, action) + static_cast<u32>(frame);
          const demo::CharacterFrame f = demo::RenderCharacterFrame(shape, facing, action, frame);
          std::vector<u16> want(kCanvas * kCanvas, 0xFFFF);
          for (u32 y = 0; y < kCanvas; ++y)
            for (u32 x = 0; x < kCanvas; ++x) {
              const u8 i = f.image.at(x, y);
              if (i != 0) want[y * kCanvas + x] = i >= 252 ? 0 : f.palette[i];  // shadows cleared by preparation
            }
          const std::vector<u16> got = Draw(set.Picture(index), f.feetX - demo::kFeetFromPixelX,
                                            f.feetY - demo::kFeetFromPixelY, false);
          ASSERT_EQ(got, want) << "facing " << facing << " action " << action << " frame " << frame;
        }
      }
  }
}

TEST_F(DemoPeople, PreparedWithShadowCountFourTheShadowDarkensTheGround) {
  const demo::CharacterFiles files = demo::BuildCharacter(2);
  ImageSet set;
  AdoptImageSet(set, files.images.table, files.images.data, kLayout565, 4);
  SetSpriteLayout(kLayout565);
  for (u32 k = 0; k < set.Count(); k += 37) {
    const ByteSpan sprite = set.Picture(k);
    for (u32 i = 252; i < 256; ++i) ASSERT_EQ(LoadU16(&sprite[i * 2]), 0) << "picture " << k << " entry " << i;
  }
  // Over white ground: a core halved, a ring at 48/64, an edge at 56/64.
  const u16 white = 0xFFFF;
  const std::vector<u16> got = Draw(set.Picture(0), 40, 60, true, white);
  const u16 half = static_cast<u16>(15 << 11 | 31 << 5 | 15), mid = static_cast<u16>(23 << 11 | 47 << 5 | 23),
            soft = static_cast<u16>(27 << 11 | 55 << 5 | 27);
  for (u16 shade : {half, mid, soft})
    EXPECT_NE(std::find(got.begin(), got.end(), shade), got.end()) << std::hex << shade;
}

TEST_F(DemoPeople, AnimationListAndClickBoxAsTheCharacterLoaderReadsThem) {
  testing::ScratchDataDir dir("demo-people");
  const demo::CharacterFiles files = demo::BuildCharacter(61);
  dir.WriteText("Chr/ani00061", files.animations);
  const auto values = ReadAnimationList("Chr\\\\ani00061", 12);
  ASSERT_TRUE(values);
  const std::array<u8, 6> n = demo::CharacterActionFrames();
  ASSERT_GE(values->size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ((*values)[i], n[i]) << i;
  // The character loader reads 12 lines of at most 20 characters: a longer
  // line would run on into the next value.
  std::istringstream lines(files.animations);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LT(line.size(), 20u) << line;
    ++count;
  }
  EXPECT_LE(count, 12);

  // The first picture's offsets and size are the clickable box: stored
  // below the bias (the box arithmetic takes them as they are), and a whole
  // cell wide.
  ImageSet set;
  AdoptImageSet(set, files.images.table, files.images.data, kLayout565, 4);
  const auto h = ReadSpriteHeader(set.Picture(0), false);
  ASSERT_TRUE(h);
  EXPECT_LT(h->xOffset, kHotSpotBias);
  EXPECT_LT(h->yOffset, h->height);
  EXPECT_GE(h->width, 64);
  EXPECT_GE(h->height, 36);  // a grown-up is about 40 to 50 pixels tall
  EXPECT_LE(h->height, 70);
  EXPECT_EQ(LoadU16(&files.images.data[512]), h->xOffset);
  EXPECT_EQ(LoadU16(&files.images.data[517]), h->width);
}

// ------------------------------------------------------------ second map

// The pine wood path loads with its name and tiles; its entry points stand
// on open ground, and the path is open all the way to the map's east edge,
// where the village's road joins it.
TEST(DemoForestPath, LoadsWithItsEntriesAndAnOpenPathToTheEastEdge) {
  testing::ScratchDataDir dir("demo-forest");
  const demo::MapFiles files = demo::BuildForestPath();
  dir.Write(content::GamePath(MapFileName(demo::kForestMap, "mi")), content::EncodeMapHeader(files.header));
  dir.Write(content::GamePath(MapFileName(demo::kForestMap, "ani")), content::EncodeTileAnims(files.anims));
  dir.Write(content::GamePath(MapFileName(demo::kForestMap, "map")), content::EncodeMapStream(files.cells.bytes()));
  dir.Write(content::GamePath(TileSetName("\\Ztab", demo::kForestTileSet)), files.tiles.table);
  dir.Write(content::GamePath(TileSetName("\\Zdat", demo::kForestTileSet)), files.tiles.data);
  ClearDebugLines();
  LoadMap(demo::kForestMap);
  ASSERT_TRUE(currentMap);
  EXPECT_FALSE(DebugHasLine("Open Map *.mi file Error !"));
  EXPECT_TRUE(currentMap->tiles.ready);
  EXPECT_EQ(currentMap->tileSet, demo::kForestTileSet);
  EXPECT_EQ(currentMap->animCount, static_cast<u32>(demo::kWaterVariants));
  for (const EntryPoint& e : currentMap->entries) {
    EXPECT_EQ(CollisionAt(e.x, e.y), 0) << e.x << "," << e.y;
    EXPECT_NE(LayerAt(0, e.x, e.y), 0) << e.x << "," << e.y;
  }
  // Walk east from the east entry along open cells until the ground ends.
  u32 x = static_cast<u32>(demo::kForestEastX), y = static_cast<u32>(demo::kForestEastY);
  int steps = 0;
  while (LayerAt(0, x + 1, y) != 0 || LayerAt(0, x + 1, y + 1) != 0) {
    if (CollisionAt(x + 1, y) == 0) ++x;
    else if (CollisionAt(x + 1, y + 1) == 0) ++x, ++y;
    else if (CollisionAt(x, y + 1) == 0) ++y;
    else break;
    ASSERT_LT(++steps, 100);
  }
  EXPECT_EQ(LayerAt(0, x + 1, y), 0) << "the path stops at " << x << "," << y << " before the edge";
  EXPECT_GT(steps, 3);
  ResetMapState();
}

// Every event cell of the demo's maps names an event of its map's file; the
// exits lead to entries that hold no event (no sending back and forth), the
// one-time finds, the shop and the ambush's marks lie where the party can
// stand, the shop sells objects the table prices, and the village's old
// crates take a key object from beside them.
TEST(DemoMapEvents, ExitsJoinTheMapsAndEveryCodeNamesAnEvent) {
#ifdef VELQARA_TEST_DEMO
  testing::DemoDataDir demo;
  ClearDebugLines();
  struct Exit {
    u32 from, to, entry;
  };
  std::vector<Exit> exits;
  ASSERT_TRUE(LoadTables(0));
  u32 itemUsePoints = 0, shops = 0;
  for (u32 map : {demo::kVillageMap, demo::kForestMap, demo::kHallMap, demo::kFortMap}) {
    LoadMap(map);
    ResetMapEvents();
    LoadEvents(map);
    ASSERT_TRUE(currentMap);
    ASSERT_GT(eventCount, 0) << map;
    u32 walkableExitCells = 0;
    for (u32 y = 0; y < kMapHeight; ++y)
      for (u32 x = 0; x < kMapWidth; ++x) {
        const u8 code = EventCodeAt(x, y);
        if (code == 0) continue;
        ASSERT_LE(code, eventCount) << map << ": " << x << "," << y;
        const MapEvent& e = mapEvents[code - 1u];
        // Step events (exits, finds, and marks that only set flags), and
        // item-use points, which may stand on the thing used but beside a
        // cell the leader can stand on, and take a key object.
        EXPECT_TRUE(e.type == kEventMapExit || e.type == kEventReceive || e.type == 9 || e.type == 6 || e.type == 8)
            << int(e.type);
        if (e.type == 8) {
          ++shops;
          u32 lines = 0;
          for (u32 id : e.p) {
            if (id == 0) continue;
            ++lines;
            EXPECT_GT(ObjectRecord(id).price, 0u) << "object " << id << " in the shop at " << x << "," << y;
          }
          EXPECT_GT(lines, 0u) << "an empty shop at " << x << "," << y;
        }
        if (e.type == 6) {
          ++itemUsePoints;
          EXPECT_EQ(ObjectRecord(e.p[0]).keyObject, 1) << "object " << e.p[0];
          bool besideFree = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) besideFree = besideFree || CollisionAt(static_cast<u32>(static_cast<int>(x) + dx), static_cast<u32>(static_cast<int>(y) + dy)) == 0;
          EXPECT_TRUE(besideFree) << "item-use point " << x << "," << y;
        } else if (e.type == kEventMapExit) {
          walkableExitCells += CollisionAt(x, y) == 0;
          exits.push_back({map, e.p[1], e.p[0]});
        } else {
          EXPECT_EQ(CollisionAt(x, y), 0) << "a find or a mark at " << x << "," << y;
        }
      }
    EXPECT_GT(walkableExitCells, 0u) << map;
  }
  ASSERT_FALSE(exits.empty());
  EXPECT_GE(itemUsePoints, 1u);
  EXPECT_EQ(shops, 1u);
  FreeTables();
  for (const Exit& exit : exits) {
    EXPECT_TRUE(exit.to == demo::kVillageMap || exit.to == demo::kForestMap || exit.to == demo::kHallMap || exit.to == demo::kFortMap)
        << exit.to;
    LoadMap(exit.to);
    const EntryPoint& at = currentMap->entries[exit.entry];
    EXPECT_EQ(EventCodeAt(at.x, at.y), 0) << "entry " << exit.entry << " of map " << exit.to;
    EXPECT_EQ(CollisionAt(at.x, at.y), 0);
  }
  EXPECT_EQ(DebugLines(), std::vector<std::string>{});
  ResetMapState();
  ResetMapEvents();
#endif
}

// ------------------------------------------------------------ loading bar

// The frame loads as an effect set, and the loading bar draws it by its
// top-left corner three pixels up and left of the bar; without its files
// the bar goes on alone.
TEST(DemoLoadingBar, FrameLoadsAndFramesTheBar) {
  testing::ScratchDataDir dir("demo-loading-bar");
  const content::ImageSetFiles bar = demo::BuildLoadingBarFrame();
  testing::DrawingPage drawing;
  std::vector<u16>& page = drawing.pixels();
  SetPresentHook([] {});
  u16* window = drawing.window();
  const auto header = ReadSpriteHeader(bar.data, true);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, demo::kLoadingBarFrameWidth);
  EXPECT_EQ(header->height, demo::kLoadingBarFrameHeight);
  const u16 ink = Convert555To565(LoadU16(&bar.data[2]));  // the frame's outline, palette entry 1

  struct Case {
    bool data, table;
    const char* line;
  } cases[] = {{true, true, nullptr}, {false, true, "Open LdBarData Image Data File Error !"},
               {true, false, "Open LdBarTab Image Table File Error !"}};
  for (const Case& c : cases) {
    dir.Remove("Misc/LdBar.dat");
    dir.Remove("Misc/LdBar.tbl");
    if (c.data) dir.Write("Misc/LdBar.dat", bar.data);
    if (c.table) dir.Write("Misc/LdBar.tbl", bar.table);
    ClearDebugLines();
    std::fill(page.begin(), page.end(), 0x1234);
    EXPECT_EQ(LoadLoadingBarSet(), c.line == nullptr);
    if (c.line) EXPECT_TRUE(DebugHasLine(c.line)) << c.line;
    loadProgress = 0;
    LoadingBarTo(1, 245, 100, 10, 20);
    const bool framed = c.line == nullptr;
    EXPECT_EQ(window[97 * 1280 + 242] == ink, framed);                  // the frame's top-left corner
    EXPECT_EQ(window[(97 + 25) * 1280 + 242 + 155] == ink, framed);     // and its bottom-right
    EXPECT_EQ(window[96 * 1280 + 242], 0x1234);                         // nothing above it
    EXPECT_NE(window[100 * 1280 + 245], 0x1234);                        // the bar itself, always
  }
  SetPresentHook(nullptr);
  ResetWorldEffects();
}

// ------------------------------------------------------------------ render

// A sprite of 4 x 2: red, clear, the deepest shadow, the middle shadow;
// then green, blue, white, the softest shadow. Its reference point lies
// one pixel right of and below its top-left corner.
content::ImageSetFiles RenderFixture(bool compact) {
  std::vector<content::Rgb> colours(256);
  colours[1] = {248, 0, 0};
  colours[2] = {0, 248, 0};
  colours[3] = {0, 0, 248};
  colours[4] = {248, 248, 248};
  for (u32 i = 252; i < 256; ++i) colours[i] = {8, 16, 24};  // stored, cleared only by a shadow count
  IndexedImage image(4, 2);
  image.pixels = {1, 0, 255, 254, 2, 3, 4, 253};
  const content::Palette555 palette = content::PaletteFromRgb(colours);
  const Bytes sprite = compact ? content::EncodeCompactSprite(image, palette) : content::EncodePaletteSprite(image, palette, 1, 1);
  const content::SetPicture pictures[] = {{sprite, false}};
  return content::BuildImageSetPair(pictures);
}

std::array<u8, 4> Rgba(const tool::RgbaPicture& p, u32 x, u32 y) {
  const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 4;
  return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2], p.rgba[at + 3]};
}

TEST(ToolRender, PicturesDrawWithTheEngineRulesAndAlphaForWhatIsNotDrawn) {
  const content::ImageSetFiles set = RenderFixture(false);
  const content::ImageSetFiles compactSet = RenderFixture(true);
  using A = std::array<u8, 4>;
  // A stored full green has no sixth bit: 565 widens it to 251.
  const A red{255, 0, 0, 255}, clear{0, 0, 0, 0}, green{0, 251, 0, 255}, white{255, 251, 255, 255};
  const A green555{0, 255, 0, 255}, white555{255, 255, 255, 255};
  const A stored{8, 16, 24, 255};  // a shadow index drawn as its stored colour
  struct Case {
    const char* name;
    tool::RenderOptions options;
    bool compact;
    A px[8];
  } cases[] = {
      {"plain 565", {}, false, {red, clear, stored, stored, green, {0, 0, 255, 255}, white, stored}},
      {"plain 555", {0, {}, false, {}}, false, {red, clear, stored, stored, green555, {0, 0, 255, 255}, white555, stored}},
      // Halved white is 15 of 31, 48/64 is 23, 56/64 is 27: black at the alpha of the loss.
      {"shadow 4", {2, 4u, false, {}}, false, {red, clear, {0, 0, 0, 132}, {0, 0, 0, 66}, green, {0, 0, 255, 255}, white, {0, 0, 0, 33}}},
      {"background", {2, 4u, false, 0x808080u}, false,
       {red, {132, 130, 132, 255}, {66, 65, 66, 255}, {99, 97, 99, 255}, green, {0, 0, 255, 255}, white, {115, 113, 115, 255}}},
      {"compact", {2, {}, true, {}}, true, {red, clear, stored, stored, green, {0, 0, 255, 255}, white, stored}},
      {"compact shadow", {2, 4u, true, {}}, true, {red, clear, {0, 0, 0, 132}, {0, 0, 0, 66}, green, {0, 0, 255, 255}, white, {0, 0, 0, 33}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const content::ImageSetFiles& files = c.compact ? compactSet : set;
    std::string error;
    const auto p = tool::RenderSetPicture(ByteSpan(files.table), files.data, 0, c.options, error);
    ASSERT_TRUE(p) << error;
    ASSERT_EQ(p->width, 4u);
    ASSERT_EQ(p->height, 2u);
    for (u32 i = 0; i < 8; ++i) EXPECT_EQ(Rgba(*p, i % 4, i / 4), c.px[i]) << "pixel " << i;
  }
}

TEST(ToolRender, RefusesWhatIsNoPicture) {
  const content::ImageSetFiles set = RenderFixture(false);
  std::vector<u8> record = {0x4E, 0x40};
  record.resize(2 + 768, 7);
  const content::SetPicture pictures[] = {{record, false}};
  const content::ImageSetFiles records = content::BuildImageSetPair(pictures);
  const content::SetPicture empty[] = {{content::EncodePaletteSprite(IndexedImage(0, 0), {}, 0, 0), false}};
  const content::ImageSetFiles emptySet = content::BuildImageSetPair(empty);
  const std::vector<u8> cut(set.data.begin(), set.data.begin() + 300);
  struct Case {
    const content::ImageSetFiles* files;
    const std::vector<u8>* data;
    u32 index;
    const char* message;
  } cases[] = {
      {&set, nullptr, 1, "past the set"},
      {&records, nullptr, 0, "palette record"},
      {&emptySet, nullptr, 0, "empty"},
      {&set, &cut, 0, "cut short"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto p = tool::RenderSetPicture(ByteSpan(c.files->table), c.data ? *c.data : c.files->data, c.index, {}, error);
    EXPECT_FALSE(p) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(tool::RenderSetPicture(std::nullopt, std::vector<u8>{1}, 0, {}, error));
}

// A map of two by two cells: a red tile, then three green ones; cell
// (100, 101) also carries a blue marker in layer 3.
void WriteTinyMap(const testing::ScratchDataDir& dir) {
  IndexedImage tile(64, 32);
  for (u32 y = 0; y < 32; ++y)
    for (u32 x = 0; x < 64; ++x) {
      const int dx = std::abs(static_cast<int>(x) * 2 - 63), dy = std::abs(static_cast<int>(y) * 4 - 62);
      tile.at(x, y) = dx + dy <= 64 ? 1 : 0;
    }
  IndexedImage marker(2, 2, 1);
  std::vector<content::Rgb> red(2), green(2), blue(2);
  red[1] = {248, 0, 0};
  green[1] = {0, 248, 0};
  blue[1] = {0, 0, 248};
  const content::SetPicture pictures[] = {
      {content::EncodePaletteSprite(tile, content::PaletteFromRgb(red), 0, 0), false},
      {content::EncodePaletteSprite(tile, content::PaletteFromRgb(green), 0, 0), false},
      {content::EncodePaletteSprite(marker, content::PaletteFromRgb(blue), -33, -17), false},
  };
  const content::ImageSetFiles tiles = content::BuildImageSetPair(pictures);
  content::MapHeader header;
  header.tileSet = 7;
  content::MapCells cells;
  cells.SetSize(512, 511);
  for (u32 y = 100; y < 102; ++y)
    for (u32 x = 100; x < 102; ++x) cells.Set(0, x, y, x == 100 && y == 100 ? 1 : 2);
  cells.Set(3, 100, 101, 3);
  dir.Write("map/wrd00005.mi", content::EncodeMapHeader(header));
  dir.Write("map/wrd00005.ani", content::EncodeTileAnims({}));
  dir.Write("map/wrd00005.map", content::EncodeMapStream(cells.bytes()));
  dir.Write("puzzle/Ztab0007", tiles.table);
  dir.Write("puzzle/Zdat0007", tiles.data);
}

TEST(ToolRender, MapsShowTheirLayersWhereTheViewPutsThem) {
  testing::ScratchDataDir dir("tool-render-map");
  WriteTinyMap(dir);
  for (u32 layout : {0u, 2u}) {
    std::string error;
    const auto p = tool::RenderMapPicture(5, std::nullopt, layout, {}, error);
    ASSERT_TRUE(p) << error;
    // Cells (100..101, 100..101): from x (200 * 32) to (202 * 32 + 64), y
    // from (99 + 1024 - 101) * 16 to (101 + 1024 - 100) * 16 + 32.
    ASSERT_EQ(p->width, 128u);
    ASSERT_EQ(p->height, 64u);
    using A = std::array<u8, 4>;
    const A red{255, 0, 0, 255}, green{0, static_cast<u8>(layout == 0 ? 255 : 251), 0, 255}, blue{0, 0, 255, 255},
        black{0, 0, 0, 255};
    // Cell (100, 100) at map pixel (6400, 16384): the picture's (0, 16).
    EXPECT_EQ(Rgba(*p, 32, 16 + 16), red);
    EXPECT_EQ(Rgba(*p, 32 + 32, 16), green);       // (101, 100): up and right
    EXPECT_EQ(Rgba(*p, 32 + 64, 16 + 16), green);  // (101, 101)
    EXPECT_EQ(Rgba(*p, 32 + 32, 16 + 32), green);  // (100, 101), under its marker's corner
    EXPECT_EQ(Rgba(*p, 32 + 32 + 1, 16 + 32 + 1), blue);
    EXPECT_EQ(Rgba(*p, 0, 0), black);               // no tile there
  }
  std::string error;
  const auto part = tool::RenderMapPicture(5, tool::CellBox{101, 100, 101, 100}, 2, {}, error);
  ASSERT_TRUE(part) << error;
  EXPECT_EQ(part->width, 64u);
  EXPECT_EQ(part->height, 32u);
  EXPECT_EQ(Rgba(*part, 32, 16), (std::array<u8, 4>{0, 251, 0, 255}));
  EXPECT_FALSE(tool::RenderMapPicture(6, std::nullopt, 2, {}, error));
  EXPECT_NE(error.find("no map 6"), std::string::npos) << error;
  EXPECT_FALSE(tool::RenderMapPicture(5, tool::CellBox{3, 3, 2, 2}, 2, {}, error));
}

#ifdef VELQARA_TOOL
int RunToolCommand(const std::string& args, std::string* err = nullptr) {
  const std::string errFile = (std::filesystem::temp_directory_path() / ("velqara-render-err-" + std::to_string(::getpid()))).string();
  const int status = std::system((std::string(VELQARA_TOOL) + " " + args + " >/dev/null 2>" + errFile).c_str());
  if (err) {
    std::ifstream in(errFile);
    std::stringstream s;
    s << in.rdbuf();
    *err = s.str();
  }
  std::filesystem::remove(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the PNG file holds: width, height and RGBA.
std::optional<tool::RgbaPicture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  tool::RgbaPicture p{image.width, image.height, std::vector<u8>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return std::nullopt;
  return p;
}

TEST(ToolRender, CommandsWritePngsAndRefuseBadArguments) {
  testing::ScratchDataDir dir("tool-render-cli");
  const content::ImageSetFiles set = RenderFixture(false);
  dir.Write("t", set.table);
  dir.Write("d", set.data);
  WriteTinyMap(dir);
  const demo::CharacterFiles people = demo::BuildCharacter(62);
  dir.Write("Chr/cwt00062", people.images.table);
  dir.Write("Chr/cwd00062", people.images.data);
  dir.WriteText("Chr/ani00062", people.animations);
  const std::string r = dir.root().string();
  ASSERT_EQ(RunToolCommand("render --shadow 4 --layout 555 " + r + "/t " + r + "/d 0 " + r + "/one.png"), 0);
  const auto one = ReadPng(r + "/one.png");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->width, 4u);
  EXPECT_EQ(Rgba(*one, 2, 0), (std::array<u8, 4>{0, 0, 0, 132}));
  ASSERT_EQ(RunToolCommand("render-map --data " + r + " 5 " + r + "/map.png --cells 100 100 101 101 --person 62 100 100 0"), 0);
  const auto map = ReadPng(r + "/map.png");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->width, 128u);
  ASSERT_EQ(RunToolCommand("render-sheet --data " + r + " --per-action 2 --facing 3 --scale 2 62 " + r + "/sheet.png"), 0);
  const auto sheet = ReadPng(r + "/sheet.png");
  ASSERT_TRUE(sheet);
  EXPECT_GT(sheet->width, sheet->height * 5);  // one row of ten frames

  struct Case {
    std::string args, message;
  } cases[] = {
      {"render " + r + "/d", "takes TABLE DATA INDEX"},
      {"render " + r + "/t " + r + "/d x " + r + "/o.png", "must be a number"},
      {"render --layout 444 " + r + "/t " + r + "/d 0 " + r + "/o.png", "555 or 565"},
      {"render --shadow 300 " + r + "/t " + r + "/d 0 " + r + "/o.png", "0 to 256"},
      {"render --background red " + r + "/t " + r + "/d 0 " + r + "/o.png", "RRGGBB"},
      {"render " + r + "/missing " + r + "/d 0 " + r + "/o.png", "cannot read"},
      {"render " + r + "/t " + r + "/d 9 " + r + "/o.png", "past the set"},
      {"render-map 5 " + r + "/o.png", "--data"},
      {"render-map --data " + r + " 5 " + r + "/o.png --cells 1 2", "four cell numbers"},
      {"render-map --data " + r + " 9 " + r + "/o.png", "no map 9"},
      {"render-map --data " + r + " 5 " + r + "/o.png --person 99 100 100 0", "no character set 99"},
      {"render-sheet --data " + r + " 63 " + r + "/o.png", "needs"},
      {"render-sheet --data " + r + " --facing 8 62 " + r + "/o.png", "0 to 7"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(RunToolCommand(c.args, &err), 2) << c.args;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
  }
  EXPECT_EQ(RunToolCommand("render " + r + "/t " + r + "/d 0 " + r + "/no/such/dir/o.png"), 1);
}
#endif

}  // namespace
}  // namespace velqara
