/*
 * Writes the stage-name list as text lines, each made of a one-digit name length, a four-digit map
 * number, a space and the name, ended by CRLF. Lists shorter than kStageNameCount are padded with
 * lines written from a value-initialized entry.
 */
#include "content/stage_names.h"

#include <cstdio>
#include <stdexcept>

#include "world/map.h"

namespace velqara::content {

std::string EncodeStageNameLine(const StageNameEntry& entry) {
  if (entry.nameChars > 9) throw std::invalid_argument("a stage name's length is one digit (0..9)");
  if (entry.mapNumber > 9999) throw std::invalid_argument("a stage line's map number has four digits (0..9999)");
  if (entry.name.size() > 18) throw std::invalid_argument("a stage name holds at most 18 bytes");
  if (entry.name.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("a stage name cannot hold a line end");
  char head[8];
  // The checks above bound the head to 1 + 4 + 1 characters plus the terminator, so 8 bytes
  // suffice. For example, nameChars 4 and mapNumber 12 give "40012 ".
  std::snprintf(head, sizeof head, "%u%04u ", static_cast<unsigned>(entry.nameChars),
                static_cast<unsigned>(entry.mapNumber));
  return head + entry.name;
}

std::string EncodeStageNames(std::span<const StageNameEntry> entries) {
  if (entries.size() > kStageNameCount)
    throw std::invalid_argument("the stage-name list holds " + std::to_string(kStageNameCount) + " records");
  std::string text;
  for (const StageNameEntry& e : entries) text += EncodeStageNameLine(e) + "\r\n";
  // Padding goes through the same encoder and checks as the real entries.
  for (std::size_t i = entries.size(); i < kStageNameCount; ++i) text += EncodeStageNameLine({}) + "\r\n";
  return text;
}

}  // namespace velqara::content
