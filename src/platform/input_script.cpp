/*
 * Parses replay scripts of "FRAME EVENT ARGS" lines into InputEvent lists, maps key names to
 * virtual-key codes and back, and turns recorded window messages into lines of the same form.
 * ParseInputScript splits each line with SplitWords and resolves keys through KeyFromName.
 * FormatInputMessage names keys through NameOfKey, so keys missing from kNamedKeys and the letter,
 * digit and F-key ranges are neither read nor written.
 */
#include "platform/input_script.h"

#include <cstdio>

#include "core/parse.h"
#include "platform/messages.h"

namespace velqara::platform {
namespace {

struct NamedKey {
  const char* name;
  u32 key;
};

// Both directions search this table in order and take the first match; name lookup ignores case,
// and NameOfKey returns the spelling stored here.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", vk::kEscape},        {"Enter", vk::kReturn},      {"Space", vk::kSpace},
    {"Shift", vk::kShift},       {"Ctrl", vk::kControl},      {"Alt", vk::kMenu},
    {"Tab", vk::kTab},           {"Backspace", vk::kBack},    {"Up", vk::kUp},
    {"Down", vk::kDown},         {"Left", vk::kLeft},         {"Right", vk::kRight},
    {"Home", vk::kHome},         {"End", vk::kEnd},           {"PageUp", vk::kPrior},
    {"PageDown", vk::kNext},     {"Insert", vk::kInsert},     {"Delete", vk::kDelete},
    {"KeypadMinus", vk::kSubtract}, {"KeypadPlus", vk::kAdd}, {"Keypad5", vk::kNumpad5},
};

// Folds only ASCII 'A'..'Z', so "PAGEUP" matches "PageUp" but other bytes must be equal.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Splits on spaces and tabs only, and runs of them yield no empty words: " 12\tmove  3 4" gives
// "12", "move", "3", "4".
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}


}  // namespace

// A single letter or digit maps to its uppercase ASCII code, which is also its virtual-key code
// ("a" gives 0x41). A lone "F" is therefore the letter key, not a function key.
std::optional<u32> KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<u32>(c);
  }
  // "F5" or "f5" passes ParseDecimal("5", 12) and gives kF1 + 4 = 0x74; "F0" and "F13" fail here
  // and fall through to the named table, where they find no match.
  if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
    u32 n = 0;
    if (ParseDecimal(name.substr(1), 12, n) && n >= 1) return vk::kF1 + n - 1;
  }
  for (const auto& k : kNamedKeys)
    if (EqualIgnoringCase(name, k.name)) return k.key;
  return std::nullopt;
}

// Inverse of KeyFromName: 0x74 gives "F5", 0x41 gives "A", and table keys give their stored
// spelling.
std::optional<std::string> NameOfKey(u32 key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    return std::string(1, static_cast<char>(key));
  if (key >= vk::kF1 && key < vk::kF1 + 12) return "F" + std::to_string(key - vk::kF1 + 1);
  for (const auto& k : kNamedKeys)
    if (k.key == key) return std::string(k.name);
  return std::nullopt;
}

// Any error discards every event parsed so far, so a result holds either the whole script or an
// error with its 1-based line number.
InputParseResult ParseInputScript(std::string_view text) {
  InputParseResult result;
  int lineNumber = 0;
  u32 lastFrame = 0;
  auto fail = [&](const std::string& why) {
    result.events.clear();
    result.error = why;
    result.errorLine = lineNumber;
    return result;
  };
  std::size_t pos = 0;
  // Using <= lets a final line without a newline be read; the breaks after the last line stop the
  // loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // A '#' anywhere ends the line's content; the trailing '\r' of CRLF text is removed
    // afterwards.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto words = SplitWords(line);
    if (words.empty()) {
      // Blank and comment-only lines still advance lineNumber, so errors report the line as it
      // appears in the file.
      if (end == text.size()) break;
      continue;
    }
    InputEvent ev;
    if (!ParseDecimal(words[0], 0x7FFFFFFF, ev.frame)) return fail("bad frame number '" + std::string(words[0]) + "'");
    // Equal frame numbers are allowed, so several events can share a frame pass; only a decrease
    // fails.
    if (ev.frame < lastFrame) return fail("frame numbers go backwards");
    if (words.size() < 2) return fail("missing event");
    const std::string_view name = words[1];
    const std::size_t args = words.size() - 2;
    struct Mouse {
      const char* name;
      InputKind kind;
    };
    static constexpr Mouse kMouse[] = {{"move", InputKind::Move},
                                       {"ldown", InputKind::LeftDown},
                                       {"lup", InputKind::LeftUp},
                                       {"rdown", InputKind::RightDown},
                                       {"rup", InputKind::RightUp}};
    bool known = false;
    // A matching name with the wrong argument count or an out-of-range coordinate returns the
    // error at once, without trying the other event names.
    for (const auto& m : kMouse) {
      if (name != m.name) continue;
      known = true;
      ev.kind = m.kind;
      u32 x = 0, y = 0;
      if (args != 2) return fail(std::string(m.name) + " needs X Y");
      if (!ParseDecimal(words[2], 639, x) || !ParseDecimal(words[3], 479, y))
        return fail("mouse position outside 0..639, 0..479");
      ev.x = static_cast<i32>(x);
      ev.y = static_cast<i32>(y);
    }
    if (!known) {
      if (name == "keydown" || name == "keyup") {
        ev.kind = name == "keydown" ? InputKind::KeyDown : InputKind::KeyUp;
        if (args != 1) return fail(std::string(name) + " needs one KEY");
        auto key = KeyFromName(words[2]);
        if (!key) return fail("unknown key '" + std::string(words[2]) + "'");
        ev.key = *key;
      } else if (name == "quit") {
        ev.kind = InputKind::Quit;
        if (args != 0) return fail("quit takes no arguments");
      } else if (name == "inactive") {
        ev.kind = InputKind::Inactive;
        if (args != 1 || !ParseDecimal(words[2], 86400000, ev.ms))
          return fail("inactive needs a time in milliseconds");
      } else {
        return fail("unknown event '" + std::string(name) + "'");
      }
    }
    // lastFrame advances only for an accepted event.
    lastFrame = ev.frame;
    result.events.push_back(ev);
    if (end == text.size()) break;
  }
  return result;
}

// Mouse coordinates come out of lParam as signed 16-bit values, so a negative or off-screen
// position is written as is, even though the parser accepts only 0..639 and 0..479. Key messages
// whose code has no name, and every other message, give no line. Example: frame 3,
// kMsgLButtonDown, lParam MakeMouseLParam(10, 20) gives "3 ldown 10 20".
std::optional<std::string> FormatInputMessage(u32 frame, u32 message, u32 wParam, u32 lParam) {
  const char* mouse = nullptr;
  switch (message) {
    case kMsgMouseMove: mouse = "move"; break;
    case kMsgLButtonDown: mouse = "ldown"; break;
    case kMsgLButtonUp: mouse = "lup"; break;
    case kMsgRButtonDown: mouse = "rdown"; break;
    case kMsgRButtonUp: mouse = "rup"; break;
    default: break;
  }
  char line[64];
  if (mouse) {
    std::snprintf(line, sizeof line, "%u %s %d %d", frame, mouse, MouseX(lParam), MouseY(lParam));
    return std::string(line);
  }
  if (message == kMsgKeyDown || message == kMsgKeyUp) {
    auto name = NameOfKey(wParam);
    if (!name) return std::nullopt;
    return std::to_string(frame) + (message == kMsgKeyDown ? " keydown " : " keyup ") + *name;
  }
  return std::nullopt;
}

}  // namespace velqara::platform
