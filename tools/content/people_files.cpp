/*
 * Serializes a map's people data and talk text into byte buffers through ByteWriter. A people file
 * is every person record copied byte for byte, followed by every trigger record. Each trigger
 * record is its stored person value, four flag sets, the text offset and two kept fields. Before a
 * trigger is written, its slot is checked against its person value, and a mismatch throws.
 * TalkFileWriter collects passages, each with a length prefix, and returns the offset of each one
 * for use as a trigger's textOffset.
 */
#include "content/people_files.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace velqara::content {

namespace {

void Flags(ByteWriter& w, const std::array<u32, 4>& flags) {
  for (u32 f : flags) w.u32v(f);
}

void WriteTrigger(ByteWriter& w, const TalkTriggerRecord& r, std::size_t index) {
  // The slot that the person value implies, found by dividing by the record size: with
  // kPersonRecordBytes of 200, a person value of 600 gives slot 3. An empty record must carry slot
  // 0.
  const u32 slot = r.empty() ? 0 : r.person / kPersonRecordBytes;
  if (r.fields.slot != slot)
    throw std::invalid_argument("talk trigger " + std::to_string(index) + ": slot " + std::to_string(r.fields.slot) +
                                " does not match its stored person value " + std::to_string(r.person));
  w.u32v(r.person);
  Flags(w, r.fields.needSet);
  Flags(w, r.fields.setOnFire);
  Flags(w, r.fields.needClear);
  Flags(w, r.fields.clearOnFire);
  w.u32v(r.fields.textOffset);
  w.u32v(r.fields.kept72);
  w.bytes(r.fields.kept76);
}

}  // namespace

Bytes EncodeTalkTrigger(const TalkTriggerRecord& record) {
  ByteWriter w;
  WriteTrigger(w, record, 0);
  return w.take();
}

Bytes EncodePeopleFile(const PeopleFile& file) {
  ByteWriter w;
  for (const PersonRecord& p : file.people) {
    u8 bytes[kPersonRecordBytes];
    // Copies the in-memory layout of PersonRecord as it is, so its first kPersonRecordBytes bytes
    // must already be in file order.
    std::memcpy(bytes, &p, kPersonRecordBytes);
    w.bytes(bytes);
  }
  // The index k is used only in the exception message.
  for (std::size_t k = 0; k < file.triggers.size(); ++k) WriteTrigger(w, file.triggers[k], k);
  return w.take();
}

TalkTriggerRecord TriggerFor(u32 slot, u32 textOffset) {
  TalkTriggerRecord r;
  r.person = slot * static_cast<u32>(kPersonRecordBytes);
  r.fields.slot = slot;
  r.fields.textOffset = textOffset;
  return r;
}

u32 TalkFileWriter::Add(std::span<const u8> text) {
  // Checked before the cast below, so the returned offset and the running size both stay within
  // u32.
  if (bytes_.size() + 4 + text.size() > 0xFFFFFFFFu) throw std::invalid_argument("talk file past 4 GB");
  // The offset points at the length prefix, not at the text.
  const u32 offset = static_cast<u32>(bytes_.size());
  ByteWriter w;
  w.u32v(static_cast<u32>(text.size()));
  w.bytes(text);
  const Bytes b = w.take();
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return offset;
}

}  // namespace velqara::content
