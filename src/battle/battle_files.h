#pragma once
// The battle's files: its own two file operations, the names of its files,
// and the readers of the formats only the battle uses (the background list,
// the portrait list, the fighters' pose files). Every reader takes the
// file's bytes as a span and never reads or writes outside its buffers.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

// The size of a data file, or -1 when it cannot be opened.
i64 QueryFileSize(std::string_view name);
// Reads min(size - offset, maximum, buffer size) bytes from `offset` into
// `buffer`; 0 when the file cannot be opened or holds no byte past `offset`.
u32 ReadFileRange(std::string_view name, std::span<u8> buffer, u32 offset, u32 maximum);
// The file's first `maximum` bytes (fewer when it is shorter); empty when
// it cannot be opened or is empty.
std::vector<u8> ReadFileUpTo(std::string_view name, u32 maximum);

// Where a loader gets a file's bytes (at most `maximum`; empty = cannot be
// read). The game reads the data directory; tests and fuzzers hand bytes.
using BattleFileSource = std::function<std::vector<u8>(const std::string& name, u32 maximum)>;
BattleFileSource DataDirectoryFiles();

// ---------------------------------------------------------------- names
std::string BackgroundPictureName(u32 number);  // "GW\BK\007_"
std::string OverlayName(u32 number);            // "GW\BK\007M"
std::string HitSparkDataName(u32 n);            // "GW\H\HITB003"
std::string HitSparkTableName(u32 n);           // "GW\H\HITB003T"
std::string PortraitName(u32 number);           // "GW\Photo\250.MZP"
// The pose files of a sprite set: "GW\RE\E012_03" (opponents) or
// "GW\RP\P012_03" (party), then "t" for the table and "z" for the pose info.
std::string PoseFileName(bool party, u32 setNumber, u32 pose);

// ---------------------------------------------------------------- backgrounds
inline constexpr std::size_t kBackgroundRecordBytes = 80;
inline constexpr u32 kBackgroundMapsPerRecord = 19;
inline constexpr u32 kBackgroundListLimit = 10240;
// The random backgrounds are 0..35 (NextRandom() / 936), 34 taken as 0.
inline constexpr u32 kRandomBackgrounds = 36;
inline constexpr u32 kUnusedBackground = 34;
// The background the first whole record that lists the map gives, unless
// its background byte is 255; none when no record gives one.
std::optional<u8> ListedBackground(ByteSpan list, u32 mapNumber);
// The background for a map: the listed one, otherwise a random one.
u8 ChooseBackground(ByteSpan list, u32 mapNumber);

// ---------------------------------------------------------------- portraits
inline constexpr std::size_t kPortraitRecordBytes = 16;
inline constexpr u32 kPortraitRecords = 200;
inline constexpr u8 kNoPortrait = 255;
// The portrait of a sprite set: byte 0 of the first whole record whose
// bytes 1..15 hold the set number, else the set number itself. A slot with
// no sprite set (255) has no portrait.
u8 PortraitForSet(ByteSpan plist, u8 setNumber);

// ---------------------------------------------------------------- sprite sets
inline constexpr u32 kPoseCount = 7;  // 0 standing, 1 hurt, 2..6 attacks
inline constexpr u8 kNoSpriteSet = 255;
inline constexpr u32 kPoseDataLimit = 2000000;
inline constexpr u32 kPoseTableLimit = 20000;
inline constexpr u32 kPoseInfoLimit = 1024;
inline constexpr u32 kTwoPartFrameBit = 0x80000000u;

// Where a pose hits: up to four hit frames (0 = unused, otherwise a frame
// number of the set) and the hit point, each coordinate an offset from the
// fighter's position biased by 5000 (up to 5000: minus the value; above:
// plus value - 5000).
struct PoseInfo {
  std::array<u8, 4> hitFrames{};
  u32 hitX = 0;
  u32 hitY = 0;
};
// The hit point's signed offset from its stored form.
constexpr i32 HitPointShift(u32 v) { return v <= 5000 ? -static_cast<i32>(v) : static_cast<i32>(v - 5000); }

// A pose's frames: first and last frame number, counted from the set's
// first frame.
struct PoseRange {
  u8 first = 0;
  u8 last = 0;
};

struct SpriteSetEntry {
  u8 setNumber = kNoSpriteSet;
  u32 frameTable = 0;  // byte offset in the side's table of the set's frame 0
  std::array<PoseRange, kPoseCount> poseRanges{};
  std::array<PoseInfo, kPoseCount> poses{};
  u32 frameCount = 0;  // frames loaded for the set
};

// The pictures of one side (the party or the opponents): a table of u32
// frame entries (bit 31: a two-part frame) into one data block.
struct SpriteSide {
  std::vector<u8> table;
  std::vector<u8> data;
  std::array<SpriteSetEntry, 2> entries{};
  void Clear();
};

// Reads the pose files of `setNumber` and appends its frames to the side,
// filling `entry`. Poses 00..06 are read; a pose counts when both its "t"
// and its data file read. A missing pose 00 gives pose 02's frames to poses
// 0, 1 and 2; a missing pose 01 repeats pose 0; any later missing pose ends
// the set, as does a pose whose frame numbers would pass 255.
void LoadSpriteSet(SpriteSide& side, SpriteSetEntry& entry, bool party, u8 setNumber,
                   const BattleFileSource& files);
// Prepares every frame added to the side from table byte `fromTableByte` on,
// each distinct frame once: a one-part frame's sprite and a two-part frame's
// first sprite with their last four palette entries cleared (shadows), the
// second sprite as it is.
void PrepareSpriteFrames(SpriteSide& side, std::size_t fromTableByte, u32 layoutCode);

// The sprites of frame `frame` of a set: the first (or only) one, and the
// second of a two-part frame (empty otherwise). Both empty when the frame
// is not in the side.
struct FrameSprites {
  ByteSpan first;
  ByteSpan second;
};
FrameSprites FrameAt(const SpriteSide& side, u32 frameTable, u32 frame);

}  // namespace velqara
