/*
 * Converts story scripts between their binary image and a text form, one command per line.
 * Encoding writes the header, then kScriptCommands fixed records (opcode byte, five arguments as
 * u32, caption bytes), then any trailing bytes. ScriptToText reads the file through ParseScript
 * and prints commands up to the last one that is not all zero. ScriptFromText splits each line
 * with Words, fills a ScriptImage and stops at the first bad line with a message. The round trip
 * works because captions are printed as quoted text only when that text converts back to the same
 * bytes.
 */
#include "content/script_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "content/big5.h"
#include "core/hex.h"

namespace velqara::content {
namespace {


// Used to find where printing can stop, since trailing all-zero commands are left out.
bool AllZero(const ScriptCommand& c) { return c == ScriptCommand{}; }

// The caption as "..." when it is Big5 text up to its zeros and converts
// back to the same bytes; none otherwise.
std::optional<std::string> QuotedCaption(const std::array<u8, kScriptTextBytes>& text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] != 0) ++n;
  // Bytes after the first zero must all be zero, because ScriptFromText zero-fills the caption and
  // could not rebuild anything else; such captions fall back to textBytes.
  if (std::any_of(text.begin() + static_cast<std::ptrdiff_t>(n), text.end(), [](u8 b) { return b != 0; }))
    return std::nullopt;
  const std::string big5(reinterpret_cast<const char*>(text.data()), n);
  const auto utf8 = Big5ToUtf8(big5);
  // Requires an exact round trip; otherwise the hex form is used.
  if (!utf8 || Utf8ToBig5(*utf8) != big5) return std::nullopt;
  std::string out = "\"";
  for (char c : *utf8) {
    if (c == '"' || c == '\\') out += '\\';
    // Control bytes are refused because the text form splits lines at \n and words at tab and \r,
    // so they would not survive. Multibyte UTF-8 bytes are 0x80 or above and pass.
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    out += c;
  }
  return out + "\"";
}

bool ParseI32(std::string_view s, i32& out) {
  if (s.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  // The index i moves past the sign only when a sign is present.
  if (s[0] == '-' || s[0] == '+') negative = s[i++] == '-';
  // At most ten digits are allowed, so the i64 accumulator cannot overflow. The range check below
  // catches values such as 9999999999, while "-2147483648" is accepted.
  if (i == s.size() || s.size() - i > 10) return false;
  i64 v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<i32>(v);
  return true;
}

// Splits a line into words; a "..." (with \" and \\) stays one word with
// its quotes.
std::optional<std::vector<std::string>> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string w;
    bool quoted = false;
    // Inside quotes, spaces and tabs belong to the word.
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r'))) {
      if (line[i] == '"') quoted = !quoted;
      else if (quoted && line[i] == '\\' && i + 1 < line.size()) w += line[i++];
      w += line[i++];
    }
    // A line ending inside quotes fails as a whole.
    if (quoted) return std::nullopt;
    words.push_back(std::move(w));
  }
  return words;
}

std::string Unquote(std::string_view q) {
  std::string out;
  // Skips the opening and closing quote and drops each escaping backslash. A backslash just before
  // the closing quote is kept as it is.
  for (std::size_t i = 1; i + 1 < q.size(); ++i) {
    if (q[i] == '\\' && i + 2 < q.size()) ++i;
    out += q[i];
  }
  return out;
}

}  // namespace

Bytes EncodeScriptCommand(const ScriptCommand& c) {
  ByteWriter w;
  w.u8v(c.opcode);
  // Negative arguments are stored as their two's-complement bits.
  for (i32 a : {c.arg1, c.arg2, c.arg3, c.arg4, c.arg5}) w.u32v(static_cast<u32>(a));
  w.bytes(c.text);
  return w.take();
}

Bytes EncodeScriptFile(std::span<const ScriptCommand> commands, std::array<u8, 4> header, std::span<const u8> trailing) {
  if (commands.size() > kScriptCommands) throw std::invalid_argument("a script holds at most 150 commands");
  ScriptImage image;
  image.header = header;
  // Slots past the span stay zero from ScriptImage's value-initialized array.
  std::copy(commands.begin(), commands.end(), image.commands.begin());
  image.trailing.assign(trailing.begin(), trailing.end());
  return EncodeScriptImage(image);
}

Bytes EncodeScriptImage(const ScriptImage& image) {
  ByteWriter w;
  w.bytes(image.header);
  for (const ScriptCommand& c : image.commands) w.bytes(EncodeScriptCommand(c));
  w.bytes(image.trailing);
  return w.take();
}

ScriptCommand Command(u8 opcode, i32 arg1, i32 arg2, i32 arg3, i32 arg4) {
  ScriptCommand c;
  c.opcode = opcode;
  c.arg1 = arg1, c.arg2 = arg2, c.arg3 = arg3, c.arg4 = arg4;
  return c;
}

ScriptCommand CaptionCommand(std::string_view big5) {
  // A caption of exactly kScriptTextBytes fills the field and leaves no terminating zero.
  if (big5.size() > kScriptTextBytes) throw std::invalid_argument("a caption holds at most 21 bytes");
  ScriptCommand c = Command(57);
  std::copy(big5.begin(), big5.end(), c.text.begin());
  return c;
}

std::string ScriptToText(ByteSpan file) {
  StoryScript script;
  ParseScript(file, script);
  std::ostringstream out;
  // ParseScript reads the missing part as zeros, so the text notes that the file was short.
  if (file.size() < kScriptFileBytes)
    out << "# " << file.size() << " bytes: shorter than a whole script, the rest read as zeros\n";
  std::array<u8, 4> header{};
  // The header is taken from the raw file, so a file under 4 bytes gives a partly zero header.
  std::copy_n(file.begin(), std::min<std::size_t>(4, file.size()), header.begin());
  // The header line is left out when it is zero, which matches ScriptFromText's default.
  if (header != std::array<u8, 4>{}) out << "header " << HexOf(header) << "\n";
  u32 last = kScriptCommands;
  while (last > 0 && AllZero(script.commands[last - 1])) --last;
  for (u32 i = 0; i < last; ++i) {
    const ScriptCommand& c = script.commands[i];
    const char* name = ScriptOpcodeName(c.opcode);
    // An opcode without a name prints as Op plus its number, a form that ScriptFromText parses
    // back.
    out << i << ' ' << (name ? std::string(name) : "Op" + std::to_string(c.opcode));
    const i32 args[4] = {c.arg1, c.arg2, c.arg3, c.arg4};
    int shown = 4;
    while (shown > 0 && args[shown - 1] == 0) --shown;
    for (int k = 0; k < shown; ++k) out << ' ' << args[k];
    if (c.arg5 != 0) out << " arg5=" << c.arg5;
    if (c.text != std::array<u8, kScriptTextBytes>{}) {
      if (const auto q = QuotedCaption(c.text)) out << " text=" << *q;
      else out << " textBytes=" << HexOf(c.text);
    }
    out << "\n";
  }
  // Trailing bytes appear only when the file is longer than a whole script.
  if (file.size() > kScriptFileBytes) out << "trailing " << HexOf(file.subspan(kScriptFileBytes)) << "\n";
  return out.str();
}

std::optional<ScriptImage> ScriptFromText(std::string_view text, std::string& error) {
  ScriptImage image;
  u32 next = 0, lineNumber = 0;
  std::size_t at = 0;
  // The <= bound still processes a last line with no newline, and it handles empty text. After a
  // final newline, one empty line is read and skipped.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    const auto words = Words(line);
    if (!words) {
      error = where + "a caption's quotes are not closed";
      return std::nullopt;
    }
    // Words never yields an empty word, so [0][0] always exists. A first word starting with '#'
    // marks a comment line.
    if (words->empty() || (*words)[0][0] == '#') continue;
    const std::vector<std::string>& w = *words;
    if (w[0] == "header" || w[0] == "trailing") {
      // A header or trailing line needs exactly one hex word. Trailing may be any length; the
      // header must be four bytes.
      const auto bytes = w.size() == 2 ? BytesOfHex(w[1]) : std::nullopt;
      if (!bytes || (w[0] == "header" && bytes->size() != 4)) {
        error = where + (w[0] == "header" ? "header takes four bytes in hex" : "trailing takes bytes in hex");
        return std::nullopt;
      }
      if (w[0] == "header") std::copy(bytes->begin(), bytes->end(), image.header.begin());
      else image.trailing = *bytes;
      continue;
    }
    std::size_t k = 0;
    i32 index = 0;
    if (ParseI32(w[0], index)) {
      // Indices must not go backwards, so no command is written twice. After command 3, next is 4,
      // so an index of 2 is refused while 4 or higher is accepted. Skipped slots stay zero.
      if (index < static_cast<i32>(next) || index >= static_cast<i32>(kScriptCommands)) {
        error = where + "command " + w[0] + " must come after command " + std::to_string(next) +
                " - 1 and below 150";
        return std::nullopt;
      }
      next = static_cast<u32>(index);
      ++k;
    }
    // Catches a line without an index after command 149 has been used.
    if (next >= kScriptCommands) {
      error = where + "a script holds 150 commands";
      return std::nullopt;
    }
    if (k == w.size()) {
      error = where + "no command name";
      return std::nullopt;
    }
    ScriptCommand c;
    const std::string& name = w[k++];
    if (const auto op = ScriptOpcodeByName(name)) {
      c.opcode = *op;
    } else {
      i32 n = 0;
      // Accepts Op followed by 0 to 255, which is the form ScriptToText prints for unnamed
      // opcodes.
      if (name.size() < 3 || name.compare(0, 2, "Op") != 0 || !ParseI32(name.substr(2), n) || n < 0 || n > 255) {
        error = where + "unknown command '" + name + "'";
        return std::nullopt;
      }
      c.opcode = static_cast<u8>(n);
    }
    i32* args[4] = {&c.arg1, &c.arg2, &c.arg3, &c.arg4};
    int argCount = 0;
    for (; k < w.size(); ++k) {
      const std::string& word = w[k];
      // Here rfind(prefix, 0) == 0 is a prefix test. Keyword words may appear in any order among
      // the plain arguments.
      if (word.rfind("arg5=", 0) == 0) {
        if (!ParseI32(word.substr(5), c.arg5)) {
          error = where + "arg5 takes a whole number";
          return std::nullopt;
        }
      } else if (word.rfind("text=", 0) == 0) {
        const std::string q = word.substr(5);
        if (q.size() < 2 || q.front() != '"' || q.back() != '"') {
          error = where + "text takes a quoted caption";
          return std::nullopt;
        }
        const auto big5 = Utf8ToBig5(Unquote(q));
        if (!big5 || big5->size() > kScriptTextBytes) {
          error = where + "the caption must be Big5 text of at most 21 bytes";
          return std::nullopt;
        }
        // Clearing the field first means a repeated text= or textBytes= fully replaces the earlier
        // caption.
        c.text.fill(0);
        std::copy(big5->begin(), big5->end(), c.text.begin());
      } else if (word.rfind("textBytes=", 0) == 0) {
        const auto bytes = BytesOfHex(word.substr(10));
        if (!bytes || bytes->size() > kScriptTextBytes) {
          error = where + "textBytes takes at most 21 bytes in hex";
          return std::nullopt;
        }
        c.text.fill(0);
        std::copy(bytes->begin(), bytes->end(), c.text.begin());
      } else {
        // Plain numbers fill arg1 to arg4 in order; a fifth plain number is an error.
        if (argCount == 4 || !ParseI32(word, *args[argCount])) {
          error = where + "'" + word + "' is not an argument (at most four whole numbers, then arg5=, text=)";
          return std::nullopt;
        }
        ++argCount;
      }
    }
    // Advancing next lets a following line without an index take the next slot.
    image.commands[next++] = c;
  }
  return image;
}

}  // namespace velqara::content
