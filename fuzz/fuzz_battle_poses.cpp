// The fighters' pose files: a side loaded from any "t", data and "z" files
// for two sprite sets, then every frame prepared and looked up. Nothing may
// be read or written outside the side's buffers, the frame numbers stay
// within 0..255 and inside what was loaded.
//
// Input: byte 0 the options (bit 0: party files, bit 1: 565); then records
// of u8 file (set s = file / 24, pose = file % 24 / 3, part = file % 3:
// data, "t", "z"), u16 length, the bytes.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_files.h"
#include "core/bytes.h"
#include "gfx/image_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 1) return 0;
  const bool party = data[0] & 1;
  const u32 layout = (data[0] & 2) ? kLayout565 : kLayout555;
  std::map<std::string, std::vector<u8>> files;
  std::size_t at = 1;
  while (at + 3 <= size) {
    const u8 file = data[at];
    const std::size_t n = std::min<std::size_t>(LoadU16(data + at + 1), size - at - 3);
    const u32 set = (file / 24) % 2 + 5, pose = file % 24 / 3, part = file % 3;
    const char* suffix[] = {"", "t", "z"};
    files[PoseFileName(party, set, pose) + suffix[part]].assign(data + at + 3, data + at + 3 + n);
    at += 3 + n;
  }
  const BattleFileSource source = [&](const std::string& name, u32 maximum) {
    auto it = files.find(name);
    if (it == files.end()) return std::vector<u8>{};
    std::vector<u8> b = it->second;
    if (b.size() > maximum) b.resize(maximum);
    return b;
  };
  SpriteSide side;
  for (u32 k = 0; k < 2; ++k) LoadSpriteSet(side, side.entries[k], party, static_cast<u8>(5 + k), source);
  PrepareSpriteFrames(side, 0, layout);
  for (const SpriteSetEntry& e : side.entries) {
    if (e.frameCount > 256) std::abort();
    for (const PoseRange& r : e.poseRanges)
      if (r.first > r.last || (e.frameCount > 0 && r.last >= e.frameCount)) std::abort();
    for (u32 f = 0; f < e.frameCount; ++f) {
      const FrameSprites s = FrameAt(side, e.frameTable, f);
      if (!s.first.empty()) (void)ReadSpriteHeader(s.first, false);
      if (!s.second.empty()) (void)ReadSpriteHeader(s.second, false);
    }
  }
  return 0;
}
