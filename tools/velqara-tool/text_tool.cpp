/*
 * Packs fonts (f0 with one bit per pixel, f1 with four) and Lang.str from JSON, dumps them back to
 * JSON, and draws Big5 text with the game's text printers into a PNG. Dumping and packing mirror
 * each other. DumpFont writes each pixel as '#', '.' or a kLevelDigits character, and PackFont
 * reads the same alphabet back. "trailing" carries the bytes after the last whole glyph, and
 * DumpLangStr records the final CR LF and Ctrl-Z so PackLang can restore them. The pack helpers
 * throw std::runtime_error on bad input, and PackTextCommand turns that into an exit status.
 * RenderTextCommand sets the data directory, the pixel layout and the printers in that order
 * before drawing, and frees the draw page and the printers afterwards.
 */
#include "velqara-tool/text_tool.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "content/big5.h"
#include "content/files.h"
#include "content/text_files.h"
#include "core/data_path.h"
#include "core/hex.h"
#include "core/png.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "ui/data/fonts.h"
#include "ui/data/lang_str.h"
#include "velqara-tool/exit_status.h"

namespace velqara::tool {
namespace {

namespace fs = std::filesystem;

const char* const kPackUsage =
    "Usage: velqara-tool pack IN.json OUT\n"
    "\n"
    "Writes the data file that IN.json describes, as `velqara-tool dump` prints\n"
    "it: its \"kind\" says which file it is.\n"
    "  f0, f1  a font: glyphWidth, glyphHeight, glyphs (each with rows of\n"
    "          pixels: '.' for 0, '#' for ink (f0) or 1..9, a..f (f1)), and\n"
    "          optionally trailing (hex bytes after the last glyph)\n"
    "  lang    Lang.str: lines (UTF-8, written in Big5), finalCrLf (default\n"
    "          true), ctrlZ (default false)\n";

const char* const kRenderUsage =
    "Usage: velqara-tool render-text --data DIR [--colour RRGGBB] [--level N] SIZE TEXT OUT.png\n"
    "\n"
    "Draws TEXT (UTF-8, written in Big5) with the game's text printer of SIZE\n"
    "pixels (12, 14, 16, 18 or 36), loaded from the fonts under DIR/Languages,\n"
    "on a transparent picture just large enough for it. The 18- and 36-pixel\n"
    "printers draw their black drop shadow. --colour is the text colour\n"
    "(default FFFFFF); --level the coverage level of the 18- and 36-pixel\n"
    "fonts, 0..16 (default 16).\n";

bool ReadFile(const std::string& path, std::vector<u8>& out) {
  std::error_code ec;
  // Directories are refused before opening, so a directory path is reported as unreadable rather
  // than read as empty input.
  if (fs::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Only badbit counts as failure, since reaching end of file is how the read normally stops.
  return !in.bad();
}

std::optional<u32> ParseNumber(std::string_view s, u32 max) {
  // Only plain decimal digits are accepted, with no sign, blanks or hex. At most ten digits fit in
  // unsigned long long, so stoull cannot overflow, and the max check then rejects values such as
  // 4294967296.
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const unsigned long long v = std::stoull(std::string(s));
  if (v > max) return std::nullopt;
  return static_cast<u32>(v);
}

// The index of a character is its level: '.' is 0, '1' to '9' are 1 to 9, and 'a' to 'f' are 10 to
// 15. Indexing maps a level to a character, and strchr maps a character back to its level.
constexpr char kLevelDigits[] = ".123456789abcdef";

// Upper- and lower-case hex digits are both accepted. The messages name "trailing" because that is
// the only field decoded this way.
std::vector<u8> Unhex(const std::string& s) {
  if (s.size() % 2) throw std::runtime_error("trailing: an odd number of hex digits");
  std::vector<u8> out;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const std::string pair = s.substr(i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
      throw std::runtime_error("trailing: '" + pair + "' is not a hex byte");
    out.push_back(static_cast<u8>(std::stoul(pair, nullptr, 16)));
  }
  return out;
}

// The Big5 pair of double-byte glyph g, or none past the Big5 cells.
std::optional<std::string> PairOfGlyph(u32 g) {
  // Each lead byte has 157 cells: 63 trails 0x40 to 0x7E, then 94 trails 0xA1 to 0xFE. For
  // example, g=200 gives lead 0xA2 and column 43, so trail 0x6B, while g=220 gives column 63, so
  // trail 0xA1. Leads run 0xA1 to 0xFE, so g of 14758 or more has no pair.
  const u32 lead = 0xA1 + g / 157, column = g % 157;
  if (lead > 0xFE) return std::nullopt;
  const u32 trail = column < 63 ? 0x40 + column : 0xA1 + (column - 63);
  return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

// bits is 1 for f0 and 4 for f1. Pixels are gathered row by row, glyph after glyph, for
// EncodeFont. Only each glyph's rows are read, so its index and character fields from a dump are
// ignored.
std::vector<u8> PackFont(const nlohmann::json& j, u32 bits) {
  const u32 w = j.at("glyphWidth").get<u32>(), h = j.at("glyphHeight").get<u32>();
  if (w == 0 || h == 0 || w > kMaxGlyphSide || h > kMaxGlyphSide)
    throw std::runtime_error("glyphWidth and glyphHeight must be 1.." + std::to_string(kMaxGlyphSide));
  std::vector<u8> pixels;
  std::size_t n = 0;
  for (const auto& glyph : j.at("glyphs")) {
    const auto& rows = glyph.at("rows");
    if (rows.size() != h) throw std::runtime_error("glyph " + std::to_string(n) + ": " + std::to_string(h) + " rows wanted");
    for (const auto& row : rows) {
      const std::string r = row.get<std::string>();
      if (r.size() != w) throw std::runtime_error("glyph " + std::to_string(n) + ": rows of " + std::to_string(w) + " pixels wanted");
      for (char c : r) {
        // Lowering lets 'A' to 'F' stand for f1 levels 10 to 15, alongside 'a' to 'f'.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (bits == 1) {
          if (c != '.' && c != '#') throw std::runtime_error("glyph " + std::to_string(n) + ": f0 pixels are '.' or '#'");
          pixels.push_back(c == '#');
        } else {
          const char* at = std::strchr(kLevelDigits, lower);
          // strchr finds the string's terminating NUL for a NUL pixel character, so the lower == 0
          // test keeps such a character from mapping to level 16.
          if (lower == 0 || at == nullptr) throw std::runtime_error("glyph " + std::to_string(n) + ": f1 pixels are '.', 1..9 or a..f");
          pixels.push_back(static_cast<u8>(at - kLevelDigits));
        }
      }
    }
    ++n;
  }
  std::vector<u8> out = content::EncodeFont(bits, w, h, pixels);
  if (j.contains("trailing")) {
    const std::vector<u8> tail = Unhex(j.at("trailing").get<std::string>());
    // DumpFont counts size / bytes-per-glyph whole glyphs, so a trailing of a whole glyph or more
    // would come back as an extra glyph and break the round trip.
    if (tail.size() >= GlyphBytes(bits, w, h)) throw std::runtime_error("trailing: a whole glyph's bytes or more");
    out.insert(out.end(), tail.begin(), tail.end());
  }
  return out;
}

std::vector<u8> PackLang(const nlohmann::json& j) {
  std::vector<std::string> lines;
  for (const auto& line : j.at("lines")) {
    const std::string utf8 = line.get<std::string>();
    auto big5 = content::Utf8ToBig5(utf8);
    // The message gives the zero-based index of the line that Big5 cannot write.
    if (!big5) throw std::runtime_error("line " + std::to_string(lines.size()) + " has no Big5 form: " + utf8);
    lines.push_back(std::move(*big5));
  }
  const bool ctrlZ = j.value("ctrlZ", false);
  std::string text = content::EncodeLangStr(lines, false);
  // With finalCrLf false, the encoded text loses its last two bytes. Text shorter than two bytes
  // is left whole.
  if (!j.value("finalCrLf", true) && text.size() >= 2) text.resize(text.size() - 2);
  // Ctrl-Z goes on after any trimming, matching DumpLangStr, which looks for it as the very last
  // byte.
  if (ctrlZ) text += '\x1A';
  return std::vector<u8>(text.begin(), text.end());
}

}  // namespace

std::optional<GlyphSize> ParseGlyphSize(std::string_view text) {
  // Splits at the first 'x' or 'X'. "16x16" parses, but "16x" and "x16" fail on an empty side, and
  // so does any side of 0 or above kMaxGlyphSide.
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = ParseNumber(text.substr(0, x), kMaxGlyphSide), h = ParseNumber(text.substr(x + 1), kMaxGlyphSide);
  if (!w || !h || *w == 0 || *h == 0) return std::nullopt;
  return GlyphSize{*w, *h};
}

std::optional<GlyphSize> GlyphSizeOfFontName(std::string_view path) {
  std::string name = fs::path(path).filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (const PrinterFonts& spec : kPrinterFonts) {
    // Takes the part after the last backslash. With no backslash, npos + 1 wraps to 0 and the
    // whole name is kept. Names are compared in upper case, and the first match in kPrinterFonts
    // wins.
    auto base = [](const char* gameName) {
      std::string s(gameName);
      s = s.substr(s.find_last_of('\\') + 1);
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      return s;
    };
    if (name == base(spec.singleName)) return GlyphSize{spec.singleWidth, spec.singleHeight};
    if (name == base(spec.doubleName)) return GlyphSize{spec.doubleWidth, spec.doubleHeight};
  }
  return std::nullopt;
}

std::optional<GlyphRange> ParseGlyphRange(std::string_view text) {
  const auto dash = text.find('-');
  // "N" means the single glyph N, and "A-B" needs A <= B. Both allow any u32.
  if (dash == std::string_view::npos) {
    const auto n = ParseNumber(text, 0xFFFFFFFFu);
    if (!n) return std::nullopt;
    return GlyphRange{*n, *n};
  }
  const auto a = ParseNumber(text.substr(0, dash), 0xFFFFFFFFu), b = ParseNumber(text.substr(dash + 1), 0xFFFFFFFFu);
  if (!a || !b || *a > *b) return std::nullopt;
  return GlyphRange{*a, *b};
}

nlohmann::ordered_json DumpFont(u32 bitsPerPixel, ByteSpan bytes, GlyphSize size, GlyphRange range) {
  const u64 per = GlyphBytes(bitsPerPixel, size.width, size.height);
  // Only whole glyphs are counted, and the leftover bytes go out as hex under "trailing". A range
  // past the end is clipped, giving fewer glyphs or none.
  const u64 count = bytes.size() / per;
  nlohmann::ordered_json j;
  j["bitsPerPixel"] = bitsPerPixel;
  j["glyphWidth"] = size.width;
  j["glyphHeight"] = size.height;
  j["bytesPerGlyph"] = per;
  j["glyphCount"] = count;
  j["trailing"] = HexOf(bytes.subspan(static_cast<std::size_t>(count * per)));
  // Square glyphs are taken to be a double-byte Big5 font indexed in Big5 order. Other glyphs are
  // single-byte ASCII from space, so index 0 is ' ' and index 94 is '~'.
  const bool big5 = size.width == size.height;
  nlohmann::ordered_json glyphs = nlohmann::ordered_json::array();
  std::vector<u8> pixels(static_cast<std::size_t>(size.width) * size.height);
  for (u64 g = range.first; g < count && g <= range.last; ++g) {
    UnpackGlyph(bytes.subspan(static_cast<std::size_t>(g * per), static_cast<std::size_t>(per)), bitsPerPixel,
                size.width, size.height, pixels);
    nlohmann::ordered_json glyph;
    glyph["index"] = g;
    if (big5) {
      if (auto pair = PairOfGlyph(static_cast<u32>(g)))
        if (auto utf8 = content::Big5ToUtf8(*pair)) glyph["character"] = *utf8;
    } else if (g + 32 < 127) {
      glyph["character"] = std::string(1, static_cast<char>(g + 32));
    }
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (u32 r = 0; r < size.height; ++r) {
      std::string row;
      for (u32 c = 0; c < size.width; ++c) {
        const u8 v = pixels[static_cast<std::size_t>(r) * size.width + c];
        // Masking with 15 keeps every value inside the 16-entry table.
        row += bitsPerPixel == 1 ? (v ? '#' : '.') : kLevelDigits[v & 15];
      }
      rows.push_back(std::move(row));
    }
    glyph["rows"] = std::move(rows);
    glyphs.push_back(std::move(glyph));
  }
  j["glyphs"] = std::move(glyphs);
  return j;
}

nlohmann::ordered_json DumpLangStr(ByteSpan bytes) {
  std::vector<u8> copy(bytes.begin(), bytes.end());
  // Ctrl-Z and the final CR LF are read from the raw bytes before ParseLangStr takes the copy. The
  // CR LF is checked just before a Ctrl-Z, so "...\r\n\x1A" sets both.
  const bool ctrlZ = !copy.empty() && copy.back() == 0x1A;
  const std::size_t n = copy.size() - (ctrlZ ? 1 : 0);
  const bool finalCrLf = n >= 2 && copy[n - 2] == '\r' && copy[n - 1] == '\n';
  // ParseLangStr loads shared state that LangLastLine and LangLine read, so every read must come
  // before FreeLangStr releases it.
  ParseLangStr(std::move(copy));
  nlohmann::ordered_json j;
  j["lineCount"] = LangLastLine() + 1;
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (i32 i = 0; i <= LangLastLine(); ++i) lines.push_back(content::Big5ToUtf8Lossy(LangLine(i)));
  FreeLangStr();
  j["lines"] = std::move(lines);
  j["finalCrLf"] = finalCrLf;
  j["ctrlZ"] = ctrlZ;
  return j;
}

std::vector<u8> PackTextFile(const nlohmann::json& j) {
  try {
    const std::string kind = j.at("kind").get<std::string>();
    if (kind == "f0") return PackFont(j, 1);
    if (kind == "f1") return PackFont(j, 4);
    if (kind == "lang") return PackLang(j);
    // A runtime_error thrown here or by the pack helpers is not a JSON exception, so it passes
    // through the catch below unchanged.
    throw std::runtime_error("pack knows the kinds f0, f1 and lang, not '" + kind + "'");
  } catch (const nlohmann::json::exception& e) {
    // JSON errors such as a missing key or a wrong type are rewrapped as runtime_error, so callers
    // catch a single type.
    throw std::runtime_error(std::string("bad JSON for this kind: ") + e.what());
  }
}

int PackTextCommand(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kPackUsage, stdout);
      return kOk;
    }
  if (args.size() != 2) return Fail(kBadArguments, "pack takes two arguments: IN.json OUT");
  std::vector<u8> in;
  if (!ReadFile(args[0], in)) return Fail(kBadArguments, "pack: cannot read " + args[0]);
  std::vector<u8> out;
  try {
    const nlohmann::json j = nlohmann::json::parse(in.begin(), in.end());
    out = PackTextFile(j);
  } catch (const std::exception& e) {
    // JSON parse errors and content errors both count as bad arguments, while a failed write below
    // is kFailed.
    return Fail(kBadArguments, "pack: " + args[0] + ": " + e.what());
  }
  try {
    content::WriteFileBytes(args[1], out);
  } catch (const std::exception& e) {
    return Fail(kFailed, std::string("pack: ") + e.what());
  }
  return kOk;
}

int RenderTextCommand(const std::vector<std::string>& args) {
  std::optional<std::string> data;
  u32 colour = 0xFFFFFF;
  u32 level = 16;
  std::vector<std::string> rest;
  // Options may appear anywhere. Any other argument, even an unknown "-x", is collected as a
  // positional.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kRenderUsage, stdout);
      return kOk;
    }
    if (a == "--data" || a == "--colour" || a == "--level") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "render-text: " + a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--data") {
        data = v;
      } else if (a == "--colour") {
        if (v.size() != 6 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
          return Fail(kBadArguments, "render-text: --colour takes six hex digits, RRGGBB");
        // Six hex digits fit in u32, so this conversion cannot overflow.
        colour = static_cast<u32>(std::stoul(v, nullptr, 16));
      } else {
        const auto n = ParseNumber(v, 16);
        if (!n) return Fail(kBadArguments, "render-text: --level takes 0..16");
        level = *n;
      }
    } else {
      rest.push_back(a);
    }
  }
  if (!data) return Fail(kBadArguments, "render-text: --data DIR is needed");
  if (rest.size() != 3) return Fail(kBadArguments, "render-text takes SIZE TEXT OUT.png");
  // The 1000 cap only bounds parsing, and PrinterForSize gives null for sizes it does not have.
  const auto size = ParseNumber(rest[0], 1000);
  TextPrinter* printer = size ? PrinterForSize(*size) : nullptr;
  if (!printer) return Fail(kBadArguments, "render-text: SIZE is 12, 14, 16, 18 or 36");
  const auto big5 = content::Utf8ToBig5(rest[1]);
  if (!big5) return Fail(kBadArguments, "render-text: the text has characters Big5 cannot write");
  std::error_code ec;
  if (!fs::is_directory(*data, ec)) return Fail(kBadArguments, "render-text: " + *data + " is not a directory");

  // The data directory must be set before InitTextPrinters loads the fonts, and the printer's
  // fonts are checked only after that call.
  datapath::SetDataDirectory(*data);
  DetectPixelLayout(0xF800, 0x07E0, 0x001F);
  InitTextPrinters();
  if (!printer->singleFont && !printer->doubleFont)
    return Fail(kBadArguments, "render-text: no fonts of the " + std::to_string(*size) + "-pixel printer in " + *data + "/Languages");

  const Font* anyFont = printer->singleFont ? printer->singleFont.get() : printer->doubleFont.get();
  const i32 shadow = std::max(0, anyFont->shadowOffset);
  const i32 advance = TextWidth(*printer, big5->c_str());
  // The width is the advance minus the spacing after the last character, plus the shadow. For
  // example, an advance of 50, charSpacing 2 and shadow 1 give 49. It is at least 1, so empty text
  // still gives a picture.
  const i32 width = std::max(1, advance - (advance > 0 ? printer->charSpacing : 0) + shadow);
  i32 height = 0;
  for (const Font* f : {printer->singleFont.get(), printer->doubleFont.get()})
    if (f) height = std::max(height, static_cast<i32>(f->glyphHeight));
  height += shadow;

  // Drawn once over black and once over white: a pixel the text left alone
  // is black in one and white in the other; what differs less is covered.
  const u16 ink = static_cast<u16>(PackColour(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
  std::vector<u16> pages[2];
  for (int k = 0; k < 2; ++k) {
    pages[k].assign(static_cast<std::size_t>(width) * height, k == 0 ? 0x0000 : 0xFFFF);
    // Page 7 is freed before each definition so it can be pointed at the next buffer. The pitch is
    // two bytes per pixel.
    FreeDrawPage(7);
    DefineDrawPage(7, reinterpret_cast<u8*>(pages[k].data()), static_cast<u32>(width) * 2, static_cast<u32>(width),
                   static_cast<u32>(height));
    SelectDrawPage(7);
    SetColour(*printer, ink, 0, level);
    PrintText(*printer, 0, 0, big5->c_str());
  }
  FreeDrawPage(7);
  FreeTextPrinters();

  std::vector<u8> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  const u32 maxes[3] = {31, 63, 31};
  const u32 shifts[3] = {11, 5, 0};
  const u32 bits[3] = {5, 6, 5};
  // For coverage a, colour c and background b, a channel drawn is a·c + (1−a)·b. Over black it is
  // a·c, and over white a·c + (1−a)·max. The difference over max is therefore 1−a, and the three
  // channels' estimates are averaged.
  for (std::size_t i = 0; i < pages[0].size(); ++i) {
    const u16 onBlack = pages[0][i], onWhite = pages[1][i];
    double alpha = 0;
    for (int c = 0; c < 3; ++c) {
      const double lo = (onBlack >> shifts[c]) & maxes[c], hi = (onWhite >> shifts[c]) & maxes[c];
      alpha += 1.0 - (hi - lo) / maxes[c];
    }
    alpha /= 3;
    // Pixels with no coverage stay transparent black from the zero-filled buffer.
    if (alpha <= 0) continue;
    alpha = std::min(alpha, 1.0);
    for (int c = 0; c < 3; ++c) {
      const u32 lo = (onBlack >> shifts[c]) & maxes[c];
      // Undoes the blend over black: c = lo / a, rounded and clamped. For example, lo 8 at alpha
      // 0.5 gives 16 on the 5-bit scale.
      const u32 v = std::min<u32>(maxes[c], static_cast<u32>(lo / alpha + 0.5));
      rgba[4 * i + c] = WidenChannel(v, bits[c]);
    }
    rgba[4 * i + 3] = static_cast<u8>(alpha * 255 + 0.5);
  }
  if (!WritePngRgba(rest[2], static_cast<u32>(width), static_cast<u32>(height), rgba))
    return Fail(kFailed, "render-text: cannot write " + rest[2]);
  return kOk;
}

}  // namespace velqara::tool
