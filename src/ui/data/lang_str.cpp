#include "ui/data/lang_str.h"

#include <cstring>
#include <map>
#include <optional>

#include "ui/base/file_services.h"

namespace velqara {
namespace {

std::vector<u8> langText;        // the file's bytes, every CR LF turned into two zeros
std::vector<std::size_t> lines;  // where each line starts in langText

}  // namespace

void ParseLangStr(std::vector<u8> bytes) {
  FreeLangStr();
  if (!bytes.empty() && bytes.back() == 0x1A) bytes.pop_back();
  const std::size_t n = bytes.size();
  const bool crBeforeLast = n >= 2 && bytes[n - 2] == '\r';
  const bool lfLast = n >= 1 && bytes[n - 1] == '\n';
  if (!crBeforeLast && !lfLast) {
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  const std::size_t textEnd = bytes.size();
  // Two spare zeros: whatever follows the last CR LF is still a terminated text.
  bytes.push_back(0);
  bytes.push_back(0);
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < textEnd; ++i) {
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') {
      bytes[i] = bytes[i + 1] = 0;
      lines.push_back(start);
      start = i + 2;
      ++i;
    }
  }
  if (start < textEnd) lines.push_back(start);
  langText = std::move(bytes);
}

int LoadLangStr(const std::string& name) {
  FreeLangStr();
  std::string path;
  if (!LocateDataFile(path, "%s", name.c_str())) return 0;
  auto bytes = LoadWholeFile(path);
  if (!bytes) return 0;
  ParseLangStr(std::move(*bytes));
  return 1;
}

const char* LangLine(i32 n) {
  if (n < 0 || static_cast<std::size_t>(n) >= lines.size()) return "";
  return reinterpret_cast<const char*>(langText.data() + lines[static_cast<std::size_t>(n)]);
}

namespace {

// The conversion letters of a printf format, or none for one that uses '*',
// %n or an unfinished conversion.
std::optional<std::string> Conversions(const char* f) {
  std::string out;
  for (; *f; ++f) {
    if (*f != '%') continue;
    ++f;
    if (*f == '%') continue;
    while (*f && std::strchr("-+ #0123456789.", *f)) ++f;
    while (*f && std::strchr("hlLqjzt", *f)) ++f;
    if (*f == 0 || *f == 'n' || *f == '*' || !std::strchr("diouxXeEfgGcsp", *f)) return std::nullopt;
    out += *f;
  }
  return out;
}

}  // namespace

const char* LangFormat(i32 n, std::string_view conversions) {
  const char* line = LangLine(n);
  if (const auto found = Conversions(line); found && *found == conversions) return line;
  static std::map<std::string, std::string, std::less<>> plain;
  auto it = plain.find(conversions);
  if (it == plain.end()) {
    std::string f;
    for (char c : conversions) f += std::string("%") + c;
    it = plain.emplace(std::string(conversions), f).first;
  }
  return it->second.c_str();
}

i32 LangLastLine() { return static_cast<i32>(lines.size()) - 1; }

void FreeLangStr() {
  langText = {};
  lines = {};
}

}  // namespace velqara
