/*
 * Builds the table files: a u16 count, a u16 second word, the record bytes, then any trailing
 * bytes. The typed builders pass structs through as raw memory.
 */
#include "content/tables.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace velqara::content {

Bytes BuildTableFile(std::span<const u8> records, std::size_t recordSize, u16 header2, std::optional<u16> count,
                     std::span<const u8> trailing) {
  if (recordSize == 0 || records.size() % recordSize != 0)
    throw std::invalid_argument("table records must be whole records of " + std::to_string(recordSize) + " bytes");
  const std::size_t whole = records.size() / recordSize;
  // An explicit count is written as given and is not checked against the records. Three 10-byte
  // records with no trailing bytes make a 34-byte file.
  if (!count && whole > 0xFFFF) throw std::invalid_argument("a table holds at most 65535 records");
  ByteWriter w;
  w.u16v(count ? *count : static_cast<u16>(whole));
  w.u16v(header2);
  w.bytes(records);
  w.bytes(trailing);
  return w.take();
}

namespace {
template <typename T>
Bytes BuildTyped(std::span<const T> records) {
  // Record bytes are the structs' memory as it lies, padding included, with sizeof(T) as the
  // record size.
  return BuildTableFile(std::span<const u8>(reinterpret_cast<const u8*>(records.data()), records.size_bytes()),
                        sizeof(T));
}
}  // namespace

Bytes BuildPeopleTable(std::span<const PersonRecord> people) { return BuildTyped(people); }
Bytes BuildObjectTable(std::span<const ObjectEntry> objects) { return BuildTyped(objects); }
Bytes BuildMoveTable(std::span<const MoveEntry> moves) { return BuildTyped(moves); }

void SetTextField(char* field, std::size_t width, std::string_view big5) {
  if (big5.size() >= width)
    throw std::invalid_argument("text of " + std::to_string(big5.size()) + " bytes does not fit a field of " +
                                std::to_string(width) + " with its NUL");
  // Zero-filling the whole field first leaves a NUL after the text, so width 10 takes at most 9
  // bytes.
  std::memset(field, 0, width);
  std::memcpy(field, big5.data(), big5.size());
}

PersonRecord BlankPerson() { return PersonFromBytes({}); }

ObjectEntry BlankObject() {
  ObjectEntry o = ObjectFromBytes({});
  // The eight modifiers are set to 100 after the blank parse.
  o.mod1 = o.mod4 = o.modHp = o.modIe = o.modStrike = o.modGuard = o.modAgility = o.modTime = 100;
  return o;
}

MoveEntry BlankMove() { return MoveFromBytes({}); }

}  // namespace velqara::content
