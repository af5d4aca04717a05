#pragma once
// Writers of the battle's own formats: the background list ("GW\BK\AAAA"),
// the portrait list ("GW\Photo\Plist") and the three files of a fighter's
// pose (frames, "t" table, "z" pose info), and an effect animation
// ("GW\EFFECT\EFFTABNN" with "EFFDATNN").
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "content/byte_writer.h"
#include "content/images.h"
#include "core/types.h"

namespace velqara::content {

// One background and the maps (at most 19) that use it; unused map places
// are written as 0xFFFFFFFF so that they name no map.
struct BackgroundListRecord {
  u8 background = 0;
  std::vector<u32> maps;
};
Bytes BuildBackgroundList(std::span<const BackgroundListRecord> records);

// One portrait and the sprite sets (at most 15) that show it; unused places
// are 255 (no set).
struct PortraitListRecord {
  u8 portrait = 0;
  std::vector<u8> sets;
};
Bytes BuildPortraitList(std::span<const PortraitListRecord> records);

// A frame of a pose: one palette sprite, or two drawn together (the second
// one's palette is kept whole when the frames are prepared).
struct PoseFrame {
  Bytes first;
  std::optional<Bytes> second;
};
// The hit frames count from the pose's first frame (1 = its second frame,
// 0 = unused); the hit point is stored with the bias of 5000.
struct PoseHits {
  std::array<u8, 4> hitFrames{};
  i32 hitX = 0;  // offset from the fighter's position
  i32 hitY = 0;
};
struct PoseFiles {
  Bytes data;   // GW\RE\ENNN_PP (or GW\RP\PNNN_PP)
  Bytes table;  // ...t
  Bytes info;   // ...z
};
PoseFiles BuildPoseFiles(std::span<const PoseFrame> frames, const PoseHits& hits);
// The stored form of a hit point offset (0 is stored as 5000's "minus 0").
u32 EncodeHitPoint(i32 offset);

// An effect animation: its frames (palette sprites, in playing order) as an
// image set pair whose table's first word is the header instead of the first
// frame's offset (always 0): byte 0 the placement kind (0 and 3 on the
// target; 1 on the target of a party fighter, on an opponent itself; 2 the
// other way round), byte 2 non-zero when the owner acts where it stands.
ImageSetFiles BuildEffectFiles(std::span<const SetPicture> frames, u8 placement, bool noApproach);

}  // namespace velqara::content
