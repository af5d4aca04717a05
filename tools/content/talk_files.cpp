/*
 * Converts talk text between its Big5 bytes and an editable UTF-8 form, and packs the file kinds
 * built on it. Say files add or strip one line end around the text pair. Talk files wrap each
 * passage in an @passage line and a u32 length. EncodeTalkPicture writes the .rap layout apart
 * from the text path.
 */
#include "content/talk_files.h"

#include <cstdio>
#include <stdexcept>

#include "content/big5.h"
#include "core/bytes.h"
#include "core/hex.h"

namespace velqara::content {
namespace {

void Escape(std::string& out, u8 b) {
  char e[8];
  std::snprintf(e, sizeof e, "\\x%02X", b);
  out += e;
}

bool Big5Pair(u8 lead, u8 trail) {
  return lead >= 0x81 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string TalkTextToForm(std::span<const u8> text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const u8 b = text[i];
    if (b == 0x0D && i + 1 < text.size() && text[i + 1] == 0x0A) {
      out += '\n';
      i += 2;
    } else if (b == '\\') {
      // The backslash is doubled so that it cannot read as the start of \xHH when packed.
      out += "\\\\";
      ++i;
    } else if (b >= 0x20 && b <= 0x7E) {
      out += static_cast<char>(b);
      ++i;
    } else if (i + 1 < text.size() && Big5Pair(b, text[i + 1])) {
      const std::string pair{static_cast<char>(b), static_cast<char>(text[i + 1])};
      const auto utf8 = Big5ToUtf8(pair);
      // A pair becomes UTF-8 only when converting back gives the same two bytes; otherwise both
      // bytes are escaped, so packing reproduces them.
      if (utf8 && Utf8ToBig5(*utf8) == pair) {
        out += *utf8;
      } else {
        Escape(out, b);
        Escape(out, text[i + 1]);
      }
      i += 2;
    } else {
      // Lone CR or LF, control bytes, high bytes that start no valid pair, and a lead byte at the
      // end all come out as escapes, such as \x0D.
      Escape(out, b);
      ++i;
    }
  }
  return out;
}

std::optional<Bytes> TalkTextFromForm(std::string_view form, std::string& error) {
  Bytes out;
  std::string plain;  // UTF-8 waiting for its conversion
  std::size_t line = 1;
  // UTF-8 is converted in runs, each flushed before a line end or escaped byte so the output keeps
  // its order; an error names the run's line.
  auto flush = [&]() -> bool {
    if (plain.empty()) return true;
    const auto big5 = Utf8ToBig5(plain);
    if (!big5) {
      error = "line " + std::to_string(line) + ": a character with no Big5 form in \"" + plain + "\"";
      return false;
    }
    out.insert(out.end(), big5->begin(), big5->end());
    plain.clear();
    return true;
  };
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = form[i];
    if (c == '\n' || (c == '\r' && i + 1 < form.size() && form[i + 1] == '\n')) {
      if (!flush()) return std::nullopt;
      if (c == '\r') ++i;
      out.push_back(0x0D);
      out.push_back(0x0A);
      ++line;
    } else if (c == '\\') {
      if (!flush()) return std::nullopt;
      if (i + 1 < form.size() && form[i + 1] == '\\') {
        out.push_back('\\');
        ++i;
      } else if (i + 3 < form.size() && form[i + 1] == 'x' && HexDigit(form[i + 2]) >= 0 && HexDigit(form[i + 3]) >= 0) {
        out.push_back(static_cast<u8>(HexDigit(form[i + 2]) * 16 + HexDigit(form[i + 3])));
        i += 3;
      } else {
        error = "line " + std::to_string(line) + ": a backslash starts \\\\ or \\xHH";
        return std::nullopt;
      }
    } else {
      plain += c;
    }
  }
  if (!flush()) return std::nullopt;
  return out;
}

std::string SayFileToForm(std::span<const u8> file) { return TalkTextToForm(file) + "\n"; }

std::optional<Bytes> SayFileFromForm(std::string_view form, std::string& error) {
  // Only one final line end is stripped. A Say file ending in CR LF dumps with two line ends and
  // packs back to one CR LF.
  if (form.ends_with("\r\n")) form.remove_suffix(2);
  else if (form.ends_with("\n")) form.remove_suffix(1);
  return TalkTextFromForm(form, error);
}

std::string TalkFileToForm(std::span<const u8> file) {
  std::string out = "# A map's talk file: its passages in order, each after an @passage line.\n";
  std::size_t at = 0;
  u32 length = 0;
  // Reading stops at the first length that is missing or runs past the end, and what is left goes
  // to @trailing.
  while (ReadU32(file, at, length) && InBounds(file.size(), at + 4, length)) {
    std::string text = TalkTextToForm(file.subspan(at + 4, length));
    // A text line that starts with '@' must not read as a passage line.
    std::string body;
    bool lineStart = true;
    for (char c : text) {
      if (lineStart && c == '@') body += "\\x40";
      else body += c;
      lineStart = c == '\n';
    }
    // The added line end closes the last text line. A body ending in a line end therefore leaves
    // an empty line, which packs back to CR LF.
    out += "@passage # at " + std::to_string(at) + "\n" + body + "\n";
    at += 4 + static_cast<std::size_t>(length);
  }
  if (at < file.size()) out += "@trailing " + HexOf(file.subspan(at)) + "\n";
  return out;
}

std::optional<Bytes> TalkFileFromForm(std::string_view form, std::string& error) {
  ByteWriter w;
  std::vector<std::string> passages;
  bool inPassage = false;
  std::string current;
  bool first = true;
  std::optional<Bytes> trailing;
  std::size_t lineNumber = 0;
  while (!form.empty()) {
    const std::size_t end = form.find('\n');
    std::string_view line = form.substr(0, end);
    form.remove_prefix(end == std::string_view::npos ? form.size() : end + 1);
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Any line starting "@passage" opens a new passage and the rest of that line is ignored; the
    // lines gathered so far become the previous passage.
    if (line.starts_with("@passage")) {
      if (inPassage) passages.push_back(current);
      inPassage = true;
      current.clear();
      first = true;
      continue;
    }
    // @trailing closes the open passage. A later @trailing replaces an earlier one, and its bytes
    // go after all the passages wherever it stands.
    if (line.starts_with("@trailing")) {
      if (inPassage) passages.push_back(current);
      inPassage = false;
      std::string_view hex = line.substr(9);
      while (!hex.empty() && hex.front() == ' ') hex.remove_prefix(1);
      trailing = BytesOfHex(hex);
      if (!trailing) {
        error = "line " + std::to_string(lineNumber) + ": @trailing takes hex bytes";
        return std::nullopt;
      }
      continue;
    }
    // Outside a passage only blank and '#' lines pass; inside one, '#' lines and other '@' lines
    // are text.
    if (!inPassage) {
      if (line.empty() || line.starts_with('#')) continue;
      error = "line " + std::to_string(lineNumber) + ": text before the first @passage line";
      return std::nullopt;
    }
    if (!first) current += '\n';
    current += line;
    first = false;
  }
  if (inPassage) passages.push_back(current);
  // Text is converted only after all lines are read, so an error's line number counts from the
  // start of its passage.
  for (const std::string& p : passages) {
    const auto bytes = TalkTextFromForm(p, error);
    if (!bytes) return std::nullopt;
    w.u32v(static_cast<u32>(bytes->size()));
    w.bytes(*bytes);
  }
  if (trailing) w.bytes(*trailing);
  return w.take();
}

Bytes EncodeTalkPicture(u16 width, u16 height, std::span<const u16> pixels, std::span<const u8> alpha) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  if (pixels.size() != n || alpha.size() != n) throw std::invalid_argument("a talk picture's pixels and coverage must match its size");
  // 32767 is the largest width whose size in bytes, width x 2, fits the u16 header.
  if (width > 0x7FFF) throw std::invalid_argument("a talk picture's width in bytes must fit in 16 bits");
  ByteWriter w;
  w.u16v(static_cast<u16>(width * 2));
  w.u16v(height);
  for (u16 p : pixels) w.u16v(p);
  // The alpha plane repeats the size in pixels: a 3 x 2 picture writes 6, 2, 12 pixel bytes, then
  // 3, 2 and 6 alpha bytes, 26 bytes in all.
  w.u16v(width);
  w.u16v(height);
  w.bytes(alpha);
  return w.take();
}

}  // namespace velqara::content
