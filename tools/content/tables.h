#pragma once
// Writers of the three data tables ("Tables\People.dbc", "Tables\Object.dbo",
// "Tables\Kungfu.dbk"): u16 record count, u16 second word, the records.
#include <optional>
#include <span>
#include <string_view>

#include "content/byte_writer.h"
#include "core/types.h"
#include "ui/data/tables.h"

namespace velqara::content {

// A table file from records already laid out `recordSize` bytes apart. The
// count written is the number of whole records unless `count` says
// otherwise; `trailing` goes after the records as it is. Throws
// std::invalid_argument for records that are not whole or a count past 16
// bits.
Bytes BuildTableFile(std::span<const u8> records, std::size_t recordSize, u16 header2 = 0,
                     std::optional<u16> count = std::nullopt, std::span<const u8> trailing = {});
Bytes BuildPeopleTable(std::span<const PersonRecord> people);
Bytes BuildObjectTable(std::span<const ObjectEntry> objects);
Bytes BuildMoveTable(std::span<const MoveEntry> moves);

// A text field set from Big5 bytes, zero-filled after them. Throws
// std::invalid_argument when the text leaves no room for its NUL.
void SetTextField(char* field, std::size_t width, std::string_view big5);
template <std::size_t N>
void SetTextField(char (&field)[N], std::string_view big5) {
  SetTextField(field, N, big5);
}

// Zero-filled records.
PersonRecord BlankPerson();
ObjectEntry BlankObject();   // every modifier 100 (no change)
MoveEntry BlankMove();

}  // namespace velqara::content
