// Map 112: the elder's hall, inside. One timber hall with a tiled floor:
// the ancestral altar against the back wall between two red columns, a
// square table and two armchairs before it, a rug where the elder stands,
// a folding screen, lamps; up at the right, behind a low partition, a side
// room with a bed and a chest. The door in the near wall leads back out to
// the village square.
//
// Cells as in the village: cell (x, y) lies (32 (x + y), 16 (y - x)) pixels
// from cell (0, 0). The two walls at the back (along the room's far sides)
// stand full height; the near walls and the partition are cut low, so that
// the whole room shows on one screen.
#include <array>
#include <cmath>
#include <stdexcept>

#include "demo/demo.h"
#include "demo/hall_art.h"
#include "demo/map_kit.h"
#include "demo/places.h"

namespace velqara::demo {
namespace {

using kit::Footprint;

// The room: x 250..260, y 252..258; the side room x 258..260, y 252..254
// behind the partition (x 257, y 252..255 and y 255, x 257..260) with its
// doorway at (258, 255). The door is at (253, 259), in the near wall.
constexpr int kX0 = 250, kX1 = 260, kY0 = 252, kY1 = 258;
constexpr int kSideX = 257, kSideY = 255;  // the partition's column and row
constexpr int kDoorwayX = 258;             // the side room's doorway in the row
constexpr int kDoorX = kHallDoorX, kDoorY = kHallDoorY;

FloorKind FloorAt(float gx, float gy) {
  if (gy >= static_cast<float>(kY1 + 1)) return FloorKind::Step;
  if (gx >= static_cast<float>(kSideX) + 0.5f && gy < static_cast<float>(kSideY) + 0.5f) return FloorKind::Boards;
  return FloorKind::ClayTiles;
}

// Daylight through the door: a wedge on the floor inside it, and the step
// outside fading into the dark.
float DaylightAt(float gx, float gy) {
  const float doorX = static_cast<float>(kDoorX) + 0.5f, doorY = static_cast<float>(kDoorY);
  const float in = doorY - gy;  // cells inside the door
  if (in < 0) return 0.25f - 0.35f * std::max(0.0f, -in - 0.3f);
  const float spread = 0.5f + 0.45f * in;
  const float k = 1.0f - std::fabs(gx - doorX) / spread;
  if (k <= 0) return 0;
  return 0.16f * std::min(1.0f, k * 2.5f) * std::max(0.0f, 1.0f - in / 3.5f);
}

}  // namespace

MapFiles BuildHall() {
  kit::MapBuilder map;
  // Black round the house as far as the view reaches, every cell blocked.
  const u16 black = map.tiles().Add({VoidTile(), 0, 0});
  const float midX = kit::AnchorX(255, 255), midY = kit::AnchorY(255, 255);
  for (int y = 230; y < 290; ++y)
    for (int x = 225; x < 290; ++x) {
      if (std::fabs(kit::AnchorX(x, y) - midX) > 480.0f || std::fabs(kit::AnchorY(x, y) - midY) > 360.0f) continue;
      map.SetTile(0, x, y, black);
      map.Block(x, y);
    }
  // The floor, the threshold and the step outside.
  auto floor = [&](int x, int y) {
    map.Put(0, x, y, {FloorTile(x, y, FloorAt, DaylightAt), 0, 0});
    map.Open(x, y);
  };
  for (int y = kY0; y <= kY1; ++y)
    for (int x = kX0; x <= kX1; ++x) floor(x, y);
  floor(kDoorX, kDoorY);
  map.Put(0, kDoorX, kDoorY + 1, {FloorTile(kDoorX, kDoorY + 1, FloorAt, DaylightAt), 0, 0});

  // The walls. At the back: along X over the room's far side (carried by
  // the cells beyond it) and along Y at its right; the near walls left and
  // front, cut low, the door a gap in the front one; the side room's
  // partition down the middle of its cells.
  const float t = 0.16f;
  {
    // What the back walls carry, by their own coordinate: x along the
    // first, y along the second. The altar's portrait and board hang
    // behind it, between two of the columns.
    WallDress alongX, alongY;
    alongX.posts = {kX0, 252.0f, 255.0f, kSideX + 0.5f};
    alongX.windows = {{250.45f, 251.55f}, {255.7f, 256.9f}, {258.5f, 260.3f}};
    alongX.scrollAt = 253.5f;
    alongX.plaqueFrom = 252.45f;
    alongX.plaqueTo = 254.55f;
    alongY.posts = {kY0, kSideY + 0.5f, kY1 + 1.0f};
    alongY.windows = {{252.7f, 254.6f}};
    const WallRun farX{true, 1.0f, 0.0f, static_cast<float>(kX1 - kX0 + 1), kHallWallHeight, t, kX0, true, false};
    map.StandAnimated({WallRunArt(kX1 - kX0 + 1, 1, std::span(&farX, 1), alongX)}, Footprint{kX0, kY0 - 1, kX1 - kX0 + 1, 1}, 1);
    const WallRun farY{false, 0.0f, 0.0f, static_cast<float>(kY1 - kY0 + 1), kHallWallHeight, t, kY0, false, true};
    map.StandAnimated({WallRunArt(1, kY1 - kY0 + 1, std::span(&farY, 1), alongY)}, Footprint{kX1 + 1, kY0, 1, kY1 - kY0 + 1}, 1);
  }
  {
    WallDress low;
    low.posts = {255.5f, kY1 + 1.0f};
    const WallRun left{false, 1.0f - t, 0.0f, static_cast<float>(kY1 - kY0 + 1), kLowWallHeight, t, kY0, false, true};
    map.Stand(WallRunArt(1, kY1 - kY0 + 1, std::span(&left, 1), low), Footprint{kX0 - 1, kY0, 1, kY1 - kY0 + 1});
    WallDress front;
    front.posts = {kX0};
    front.doorPosts = {static_cast<float>(kDoorX), kDoorX + 1.0f};
    const WallRun frontA{true, t, 0.0f, static_cast<float>(kDoorX - kX0), kLowWallHeight, t, kX0, true, false};
    map.Stand(WallRunArt(kDoorX - kX0, 1, std::span(&frontA, 1), front), Footprint{kX0, kY1 + 1, kDoorX - kX0, 1});
    const WallRun frontB{true, t, 0.0f, static_cast<float>(kX1 - kDoorX), kLowWallHeight, t, kDoorX + 1, true, false};
    map.Stand(WallRunArt(kX1 - kDoorX, 1, std::span(&frontB, 1), front), Footprint{kDoorX + 1, kY1 + 1, kX1 - kDoorX, 1});
    // The partition: down x = 257.5 from the back wall to y = 255.5, then
    // along y = 255.5 to the right-hand wall, with the doorway between.
    WallDress columnDress;
    columnDress.posts = {kY0 + 1.5f};
    columnDress.doorPosts = {static_cast<float>(kDoorwayX)};
    const std::array<WallRun, 2> column = {
        WallRun{false, 0.5f - t / 2, 0.0f, static_cast<float>(kSideY - kY0) + 0.5f + t / 2, kLowWallHeight, t, kY0, false, false},
        WallRun{true, static_cast<float>(kSideY - kY0) + 0.5f + t / 2, 0.5f - t / 2, 1.0f, kLowWallHeight, t, kSideX, false, false}};
    map.Stand(WallRunArt(1, kSideY - kY0 + 1, column, columnDress), Footprint{kSideX, kY0, 1, kSideY - kY0 + 1});
    const WallRun row{true, 0.5f + t / 2, 0.0f, static_cast<float>(kX1 - kDoorwayX), kLowWallHeight, t, kDoorwayX + 1, true, false};
    WallDress rowDress;
    rowDress.doorPosts = {kDoorwayX + 1.0f};
    map.Stand(WallRunArt(kX1 - kDoorwayX, 1, std::span(&row, 1), rowDress), Footprint{kDoorwayX + 1, kSideY, kX1 - kDoorwayX, 1});
    for (int y = kY0; y <= kSideY; ++y) map.Block(kSideX, y);
    for (int x = kSideX; x <= kX1; ++x)
      if (x != kDoorwayX) map.Block(x, kSideY);
  }

  // The furniture.
  auto stand = [&](const Art& art, Footprint at) {
    map.Stand(art, at);
    for (int y = at.y0; y < at.y0 + at.d; ++y)
      for (int x = at.x0; x < at.x0 + at.w; ++x) map.Block(x, y);
  };
  {
    std::vector<Art> altar;
    for (int f = 0; f < kAltarFrames; ++f) altar.push_back(AltarArt(f));
    const Footprint at{252, kY0, 3, 1};
    map.StandAnimated(altar, at);
    for (int x = at.x0; x < at.x0 + at.w; ++x) map.Block(x, at.y0);
  }
  stand(PillarArt(), {kX0, kY0 + 1, 1, 1});
  stand(PillarArt(), {256, kY0 + 1, 1, 1});
  stand(TableArt(), {253, 254, 1, 1});
  stand(ChairArt(), {252, 254, 1, 1});
  stand(ChairArt(), {254, 254, 1, 1});
  stand(SideTableArt(), {kX0, 255, 1, 1});
  stand(ScreenArt(), {kX1, 256, 1, 2});
  stand(PlantArt(1), {251, kY1, 1, 1});
  stand(PlantArt(2), {255, kY1, 1, 1});
  stand(BedArt(), {258, kY0, 2, 1});
  stand(ChestArt(), {kHallChestX + 1, kHallChestY, 1, 1});
  for (auto [x, y] : {std::pair{kX0, 257}, {257, kY1}}) {
    std::vector<Art> lamp;
    for (int f = 0; f < 4; ++f) lamp.push_back(LampArt(f));
    map.StandAnimated(lamp, {x, y, 1, 1});
    map.Block(x, y);
  }
  // The rug where the elder stands.
  constexpr float kRugX0 = 251.7f, kRugY0 = 254.75f, kRugX1 = 255.3f, kRugY1 = 257.75f;
  for (int y = 254; y <= 257; ++y)
    for (int x = 251; x <= 255; ++x) {
      const Art rug = RugPiece(x, y, kRugX0, kRugY0, kRugX1, kRugY1);
      if (rug.image.width != 0) map.Put(1, x, y, rug);
    }

  MapFiles files = map.Files(kHallTileSet, kHallMusic, kHallName, {0, 0, 0, 0});
  // The party comes in two steps inside the door.
  for (EntryPoint& e : files.header.entries) e = {static_cast<u32>(kDoorX), static_cast<u32>(kDoorY - 2)};
  // The view stands still on the whole room, which fits on the screen. The
  // game fits the view to the party's entry: across, the entry lies where
  // the view centres on it (and the room with it); down, the view rests on
  // its lower bound, set so that the room sits in the middle. The bounds
  // leave no band in which the view would follow the leader about, and the
  // view's corner falls on a cell's anchor, so nothing is rounded away.
  const i64 px = 32 * (kDoorX + kDoorY - 2), py = 16 * (kDoorY - 2 + 1024 - kDoorX);
  const i64 viewLeft = px - 864;  // a multiple of 32: (x + y - 27) cells
  const i64 wallTop = static_cast<i64>(kit::AnchorY(kX1 + 1, kY0)) + 16 - static_cast<i64>(kHallWallHeight);
  const i64 roomBottom = static_cast<i64>(kit::AnchorY(kDoorX, kDoorY + 1)) + 32;
  i64 viewTop = (wallTop + roomBottom) / 2 - 240 - 432;
  viewTop -= viewTop % 16;
  if (((viewTop / 16 - 1024) - viewLeft / 32) % 2 != 0) viewTop -= 16;
  files.header.scrollMinX = static_cast<u32>(px - 336);
  files.header.scrollMaxX = files.header.scrollMinX + 676;
  files.header.scrollMaxY = static_cast<u32>(viewTop + 936);
  files.header.scrollMinY = files.header.scrollMaxY - 504;
  if (py + 184 <= static_cast<i64>(files.header.scrollMaxY) || py - 296 < static_cast<i64>(files.header.scrollMinY))
    throw std::logic_error("the hall's view would not rest where it is meant to");
  return files;
}

}  // namespace velqara::demo
