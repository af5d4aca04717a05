/*
 * Reads battle data files and builds the battle's sprite sets from them. Names are resolved
 * through the data path, and only regular files are opened; each read opens and closes its own
 * file. Background and portrait numbers are looked up in list files, and an unlisted map gets a
 * random background. LoadSpriteSet appends each pose's frame table and data to one side's shared
 * buffers, rebasing the offsets onto the shared data. PrepareSpriteFrames then prepares every
 * distinct frame once, and FrameAt hands back a frame's parts, where a two-part frame's data
 * starts with its first part's byte length.
 */
#include "battle/battle_files.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/data_path.h"
#include "core/random.h"
#include "gfx/image_formats.h"

namespace velqara {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenData(std::string_view name) {
  const auto path = datapath::ResolveData(name);
  // Null when the name does not resolve or is not a regular file.
  if (!path || !std::filesystem::is_regular_file(*path)) return nullptr;
  return File(std::fopen(path->c_str(), "rb"));
}

// Leaves the file position at the end, so callers seek before reading; -1 when the size cannot be
// had.
i64 SizeOf(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  return size < 0 ? -1 : static_cast<i64>(size);
}

std::string Format(const char* format, u32 a, u32 b = 0) {
  char name[64];
  // Longer names are cut to 63 characters; for example, PoseFileName(true, 12, 3) gives
  // "GW\RP\P012_03".
  std::snprintf(name, sizeof name, format, a, b);
  return name;
}

}  // namespace

i64 QueryFileSize(std::string_view name) {
  File f = OpenData(name);
  return f ? SizeOf(f.get()) : -1;
}

// Returns the bytes read, at most the least of what follows `offset`, `maximum` and the buffer's
// size; 0 for a missing file or an offset at or past its end.
u32 ReadFileRange(std::string_view name, std::span<u8> buffer, u32 offset, u32 maximum) {
  File f = OpenData(name);
  if (!f) return 0;
  const i64 size = SizeOf(f.get());
  if (size <= static_cast<i64>(offset)) return 0;
  const u64 count = std::min<u64>({static_cast<u64>(size - offset), maximum, buffer.size()});
  if (count == 0 || std::fseek(f.get(), static_cast<long>(offset), SEEK_SET) != 0) return 0;
  return static_cast<u32>(std::fread(buffer.data(), 1, count, f.get()));
}

// The file's first `maximum` bytes, or fewer if the read stops short; empty for a missing or empty
// file.
std::vector<u8> ReadFileUpTo(std::string_view name, u32 maximum) {
  File f = OpenData(name);
  if (!f) return {};
  const i64 size = SizeOf(f.get());
  if (size <= 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return {};
  std::vector<u8> bytes(static_cast<std::size_t>(std::min<i64>(size, maximum)));
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
  return bytes;
}

BattleFileSource DataDirectoryFiles() {
  return [](const std::string& name, u32 maximum) { return ReadFileUpTo(name, maximum); };
}

std::string BackgroundPictureName(u32 number) { return Format("GW\\BK\\%03u_", number); }
std::string OverlayName(u32 number) { return Format("GW\\BK\\%03uM", number); }
std::string HitSparkDataName(u32 n) { return Format("GW\\H\\HITB%03u", n); }
std::string HitSparkTableName(u32 n) { return Format("GW\\H\\HITB%03uT", n); }
std::string PortraitName(u32 number) { return Format("GW\\Photo\\%03u.MZP", number); }
std::string PoseFileName(bool party, u32 setNumber, u32 pose) {
  return Format(party ? "GW\\RP\\P%03u_%02u" : "GW\\RE\\E%03u_%02u", setNumber, pose);
}

// ---------------------------------------------------------------- backgrounds

std::optional<u8> ListedBackground(ByteSpan list, u32 mapNumber) {
  // Bytes past kBackgroundListLimit and a trailing partial record are ignored. The first record
  // naming the map decides: its byte 0 is the background, and 255 there means no listed
  // background, with no later record searched.
  const std::size_t records = std::min<std::size_t>(list.size(), kBackgroundListLimit) / kBackgroundRecordBytes;
  for (std::size_t r = 0; r < records; ++r) {
    const u8* rec = list.data() + r * kBackgroundRecordBytes;
    bool holds = false;
    for (u32 i = 0; i < kBackgroundMapsPerRecord && !holds; ++i) holds = LoadU32(rec + 4 + 4 * i) == mapNumber;
    if (!holds) continue;
    if (rec[0] != 255) return rec[0];
    break;
  }
  return std::nullopt;
}

u8 ChooseBackground(ByteSpan list, u32 mapNumber) {
  if (const auto listed = ListedBackground(list, mapNumber)) return *listed;
  // An unlisted map gets a random background number, with kUnusedBackground replaced by 0.
  const u32 background = NextRandom() / 936;
  return static_cast<u8>(background == kUnusedBackground ? 0 : background);
}

// ---------------------------------------------------------------- portraits

u8 PortraitForSet(ByteSpan plist, u8 setNumber) {
  if (setNumber == kNoSpriteSet) return kNoPortrait;
  // The first record whose bytes from 1 on hold the set number gives its byte 0 as the portrait;
  // an unlisted set keeps its own number as the portrait.
  const std::size_t records = std::min<std::size_t>(plist.size() / kPortraitRecordBytes, kPortraitRecords);
  for (std::size_t r = 0; r < records; ++r) {
    const u8* rec = plist.data() + r * kPortraitRecordBytes;
    if (std::find(rec + 1, rec + kPortraitRecordBytes, setNumber) != rec + kPortraitRecordBytes) return rec[0];
  }
  return setNumber;
}

// ---------------------------------------------------------------- sprite sets

void SpriteSide::Clear() {
  table = {};
  data = {};
  entries = {};
}

namespace {

// The pose info of a "z" file: as many fields as it holds, the rest 0. Hit
// frames are counted from the pose's first frame; frame numbers that would
// pass 255 count as none.
PoseInfo ReadPoseInfo(ByteSpan z, u32 firstFrame) {
  PoseInfo info;
  for (std::size_t i = 0; i < 4 && i < z.size(); ++i) {
    // For example, z byte 3 with a first frame of 10 gives hit frame 13, while byte 0 stays 0,
    // meaning no hit.
    const u32 frame = z[i] == 0 ? 0 : z[i] + firstFrame;
    info.hitFrames[i] = frame > 255 ? 0 : static_cast<u8>(frame);
  }
  ReadU32(z, 4, info.hitX);
  ReadU32(z, 8, info.hitY);
  return info;
}

}  // namespace

void LoadSpriteSet(SpriteSide& side, SpriteSetEntry& entry, bool party, u8 setNumber,
                   const BattleFileSource& files) {
  entry = SpriteSetEntry{};
  entry.setNumber = setNumber;
  // The byte offset where this set's frames start in the side's shared table; an empty set still
  // points at the table's end.
  entry.frameTable = static_cast<u32>(side.table.size());
  if (setNumber == kNoSpriteSet) return;

  u32 frames = 0;     // frames of the set so far
  u32 slot = 0;       // the pose slot being filled
  bool pose0Missing = false;
  // `pose` numbers the files and `slot` the entry's pose places; the two part ways when poses are
  // copied or skipped.
  for (u32 pose = 0; pose < kPoseCount && slot < kPoseCount; ++pose) {
    const std::string name = PoseFileName(party, setNumber, pose);
    std::vector<u8> table = files(name + "t", kPoseTableLimit);
    // The table is trimmed to whole 4-byte entries; an empty table leaves the data empty and
    // counts as a missing pose.
    table.resize(table.size() / 4 * 4);
    const u32 count = static_cast<u32>(table.size() / 4);
    std::vector<u8> data;
    if (count > 0 && frames + count <= 256) data = files(name, kPoseDataLimit);
    // A pose that would take the set past 256 frames ends the set, and the poses loaded so far are
    // kept.
    if (count > 0 && frames + count > 256) break;  // frame numbers would pass 255

    if (data.empty()) {
      // Without pose 0, pose 1 is skipped too and pose 2 fills slot 0; once it has, slots 1 and 2
      // copy it and loading goes on into slot 3.
      if (pose == 0) {
        pose0Missing = true;
        pose = 1;  // on with pose 2, into slot 0
        continue;
      }
      // A missing pose 1 copies slot 0 into slot 1; any other missing pose ends the set.
      if (pose == 1) {
        entry.poseRanges[1] = entry.poseRanges[0];
        entry.poses[1] = entry.poses[0];
        slot = 2;
        continue;
      }
      break;
    }

    const u32 base = static_cast<u32>(side.data.size());
    for (u32 i = 0; i < count; ++i) {
      const u32 e = LoadU32(&table[4 * i]);
      // Offsets are rebased onto the shared data and the two-part bit is kept; with 5000 data
      // bytes already held, entry 288 becomes 5288.
      StoreU32(&table[4 * i], (e & kTwoPartFrameBit) | ((e + base) & ~kTwoPartFrameBit));
    }
    side.table.insert(side.table.end(), table.begin(), table.end());
    side.data.insert(side.data.end(), data.begin(), data.end());
    entry.poses[slot] = ReadPoseInfo(files(name + "z", kPoseInfoLimit), frames);
    // Frame numbers run on through the set, so a 6-frame pose after 10 frames spans 10..15.
    entry.poseRanges[slot] = {static_cast<u8>(frames), static_cast<u8>(frames + count - 1)};
    frames += count;
    ++slot;
    if (pose0Missing && slot == 1) {
      entry.poseRanges[1] = entry.poseRanges[2] = entry.poseRanges[0];
      entry.poses[1] = entry.poses[2] = entry.poses[0];
      slot = 3;
    }
  }
  entry.frameCount = frames;
}

void PrepareSpriteFrames(SpriteSide& side, std::size_t fromTableByte, u32 layoutCode) {
  // Table entries with the same value are prepared only once.
  std::set<u32> prepared;
  const std::span<u8> data(side.data);
  for (std::size_t at = fromTableByte; at + 4 <= side.table.size(); at += 4) {
    const u32 e = LoadU32(&side.table[at]);
    if (!prepared.insert(e).second) continue;
    const std::size_t offset = e & ~kTwoPartFrameBit;
    // Entries whose offset or first-part length runs past the data are skipped.
    if (offset >= data.size()) continue;
    if (!(e & kTwoPartFrameBit)) {
      PrepareSprite(data.subspan(offset), layoutCode, 4);
      continue;
    }
    u32 length = 0;
    if (!ReadU32(data, offset, length) || !InBounds(data.size(), offset + 4, length)) continue;
    PrepareSprite(data.subspan(offset + 4, length), layoutCode, 4);
    PrepareSprite(data.subspan(offset + 4 + length), layoutCode, 0);
  }
}

FrameSprites FrameAt(const SpriteSide& side, u32 frameTable, u32 frame) {
  u32 e = 0;
  // Empty spans when the table entry or the part length cannot be read; a one-part frame's span
  // runs to the end of the data.
  if (!ReadU32(side.table, static_cast<std::size_t>(frameTable) + 4 * static_cast<std::size_t>(frame), e)) return {};
  const ByteSpan data(side.data);
  const std::size_t offset = e & ~kTwoPartFrameBit;
  if (offset >= data.size()) return {};
  if (!(e & kTwoPartFrameBit)) return {data.subspan(offset), {}};
  u32 length = 0;
  if (!ReadU32(data, offset, length) || !InBounds(data.size(), offset + 4, length)) return {};
  return {data.subspan(offset + 4, length), data.subspan(offset + 4 + length)};
}

}  // namespace velqara
