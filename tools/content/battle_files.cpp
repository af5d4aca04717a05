/*
 * Serialises battle content into fixed binary layouts with ByteWriter, throwing
 * std::invalid_argument for input a layout cannot hold. List records are padded to a fixed count
 * with no-entry markers, pose frames get an offset table whose top bit flags a two-sprite frame,
 * and effects reuse the image set pair with the first table word overwritten by a header.
 */
#include "content/battle_files.h"

#include <stdexcept>

namespace velqara::content {

Bytes BuildBackgroundList(std::span<const BackgroundListRecord> records) {
  ByteWriter w;
  for (const BackgroundListRecord& r : records) {
    if (r.maps.size() > 19) throw std::invalid_argument("a background record holds at most 19 maps");
    w.u8v(r.background);
    w.zeros(3);
    for (std::size_t i = 0; i < 19; ++i) w.u32v(i < r.maps.size() ? r.maps[i] : 0xFFFFFFFFu);
  }
  return w.take();
}

Bytes BuildPortraitList(std::span<const PortraitListRecord> records) {
  ByteWriter w;
  for (const PortraitListRecord& r : records) {
    if (r.sets.size() > 15) throw std::invalid_argument("a portrait record holds at most 15 sprite sets");
    w.u8v(r.portrait);
    for (std::size_t i = 0; i < 15; ++i) w.u8v(i < r.sets.size() ? r.sets[i] : 255);
  }
  return w.take();
}

// Offsets from -5000 to 0 store their magnitude, positive ones add 5000: -30 stores 30, 25 stores
// 5025.
u32 EncodeHitPoint(i32 offset) {
  if (offset < -5000 || offset > 100000) throw std::invalid_argument("hit point offset out of reach");
  return offset <= 0 ? static_cast<u32>(-offset) : static_cast<u32>(5000 + offset);
}

PoseFiles BuildPoseFiles(std::span<const PoseFrame> frames, const PoseHits& hits) {
  ByteWriter table, data, info;
  for (const PoseFrame& f : frames) {
    const u32 at = static_cast<u32>(data.size());
    // The top bit of a table word is the two-sprite flag, so data offsets must stay below it; a
    // paired frame also stores the first sprite's length so the second can be found.
    if (at & 0x80000000u) throw std::invalid_argument("pose data too large");
    if (f.second) {
      table.u32v(at | 0x80000000u);
      data.u32v(static_cast<u32>(f.first.size()));
      data.bytes(f.first);
      data.bytes(*f.second);
    } else {
      table.u32v(at);
      data.bytes(f.first);
    }
  }
  for (u8 h : hits.hitFrames) info.u8v(h);
  info.u32v(EncodeHitPoint(hits.hitX));
  info.u32v(EncodeHitPoint(hits.hitY));
  return {data.take(), table.take(), info.take()};
}

ImageSetFiles BuildEffectFiles(std::span<const SetPicture> frames, u8 placement, bool noApproach) {
  ImageSetFiles files = BuildImageSetPair(frames);
  // The first frame sits at data offset 0, which the loader puts back in
  // place of the header.
  if (files.table.size() < 4) files.table.resize(4, 0);
  files.table[0] = placement;
  files.table[1] = 0;
  files.table[2] = noApproach ? 1 : 0;
  files.table[3] = 0;
  return files;
}

}  // namespace velqara::content
