/*
 * Writes event records and reads them back. EncodeMapEvent first lays out the type, the four flag
 * lists and the spare bytes, then writes each parameter of the type's layout over them by offset.
 * DecodeEventRecord keeps only the unused parameter bytes in `spare`, so a record's unused area
 * survives a decode and encode. The receive builders fill overlapping parameters so that their
 * bytes agree.
 */
#include "content/event_files.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velqara::content {

Bytes EncodeMapEvent(const EventRecord& record) {
  const MapEvent& e = record.event;
  ByteWriter w;
  w.u8v(e.type);
  for (const auto* list : {&e.needSet, &e.setOnFire, &e.needClear, &e.clearOnFire})
    for (u32 f : *list) w.u32v(f);
  w.bytes(record.spare);
  // The parameter fields address bytes of the whole record, so they are written into this flat
  // copy by offset.
  Bytes bytes = w.take();

  // Which parameter bytes a field of this record has written so far.
  std::array<bool, kMapEventRecordBytes> written{};
  const auto layout = EventParamLayout(e.type);
  for (std::size_t k = 0; k < layout.size(); ++k) {
    const EventParamField field = layout[k];
    const u32 value = e.p[k];
    // Fields of 4 bytes skip this test, since shifting a u32 by 32 bits is undefined; for a 1-byte
    // field, a value of 256 is rejected.
    if (field.size < 4 && value >> (8 * field.size) != 0)
      throw std::invalid_argument("event parameter p" + std::to_string(k) + " = " + std::to_string(value) +
                                  " does not fit in " + std::to_string(field.size) + " byte(s)");
    for (u32 b = 0; b < field.size; ++b) {
      const u8 v = static_cast<u8>(value >> (8 * b));
      const u32 at = field.offset + b;
      // A byte is rejected only when two parameters give it different values; equal writes, as the
      // receive builders make, pass.
      if (written[at] && bytes[at] != v)
        throw std::invalid_argument("event parameter p" + std::to_string(k) +
                                    " disagrees with an earlier parameter kept in the same byte");
      bytes[at] = v;
      written[at] = true;
    }
  }
  return bytes;
}

Bytes EncodeMapEvent(const MapEvent& event) { return EncodeMapEvent(EventRecord{event, {}}); }

Bytes EncodeEventFile(std::span<const EventRecord> records) {
  Bytes out;
  for (const EventRecord& r : records) {
    const Bytes b = EncodeMapEvent(r);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

Bytes EncodeEventFile(std::span<const MapEvent> events) {
  std::vector<EventRecord> records;
  for (const MapEvent& e : events) records.push_back(EventRecord{e, {}});
  return EncodeEventFile(records);
}

EventRecord DecodeEventRecord(ByteSpan record100) {
  EventRecord r;
  // Input shorter than a record gives a default record whose spare bytes are all zero.
  if (record100.size() < kMapEventRecordBytes) return r;
  DecodeMapEvent(record100, r.event);
  std::copy_n(record100.begin() + kEventParamOffset, kEventSpareBytes, r.spare.begin());
  for (const EventParamField& f : EventParamLayout(r.event.type))
    for (u32 b = 0; b < f.size; ++b) r.spare[f.offset + b - kEventParamOffset] = 0;
  return r;
}

MapEvent MapExitEvent(u16 targetMap, u8 targetEntry) {
  MapEvent e;
  e.type = kEventMapExit;
  e.p[0] = targetEntry;
  e.p[1] = targetMap;
  return e;
}

MapEvent ReceiveMoneyEvent(u32 amount) {
  MapEvent e;
  e.type = kEventReceive;
  e.p[0] = amount;
  // p0 holds the amount as a u32, and p1..p4 hold its bytes low first: 300 gives p1 = 44 and p2 =
  // 1. p5 is 0 here and 1 for objects.
  for (u32 b = 0; b < 4; ++b) e.p[1 + b] = (amount >> (8 * b)) & 0xFF;
  e.p[5] = 0;
  return e;
}

MapEvent ReceiveItemsEvent(std::span<const u8> ids) {
  if (ids.size() > 4) throw std::invalid_argument("a receive event gives at most four objects");
  MapEvent e;
  e.type = kEventReceive;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    e.p[1 + k] = ids[k];
    // p0 packs the ids low byte first: ids {3, 7} give p1 = 3, p2 = 7 and p0 = 0x0703, which match
    // the same record bytes.
    e.p[0] |= static_cast<u32>(ids[k]) << (8 * k);
  }
  e.p[5] = 1;
  return e;
}

}  // namespace velqara::content
