#pragma once
// The demo's text: the ten font files drawn with FreeType from a free
// Traditional Chinese font found on this machine, and Languages\Lang.str.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/byte_writer.h"
#include "core/types.h"

namespace velqara::demo {

// The outline font the demo's fonts are drawn from: $VELQARA_CJK_FONT when
// set, else AR PL Mingti (fonts-arphic-bsmi00lp) or Noto CJK
// (fonts-noto-cjk) below /usr/share/fonts or /usr/local/share/fonts.
struct CjkFont {
  std::filesystem::path path;
  long faceIndex = 0;  // the Traditional Chinese face of a collection
};
std::optional<CjkFont> FindCjkFont();

struct FontFile {
  std::string name;  // as the game names it: "Languages\\EM0612.F0"
  content::Bytes bytes;
};

// Which Big5 characters get drawn: all of them, or only those of `onlyBig5`
// (a Big5 text; the files then end after the last glyph it needs, and the
// glyphs before it that it does not need stay blank). Printable ASCII is
// always drawn.
struct FontOptions {
  std::optional<std::string> onlyBig5;
};

// The ten font files of the five printers. Throws std::runtime_error when
// no outline font is found or FreeType cannot read it.
std::vector<FontFile> BuildFonts(const FontOptions& options = {});

// The same printer by printer, for drawing them side by side: Printer(p)
// may be called on several threads at once, and the files of printers 0, 1,
// ... in turn are BuildFonts' files. The constructor throws as BuildFonts.
class FontMaker {
 public:
  explicit FontMaker(const FontOptions& options);
  std::size_t Printers() const;
  // The single-byte file, then the double-byte one.
  std::array<FontFile, 2> Printer(std::size_t printer) const;
  // The battle's Big5 font "GW\FONT\CFONT", one-bit glyphs 16 pixels wide
  // and 14 high, of the same characters (safe beside Printer on another
  // thread).
  FontFile BattleFont() const;

 private:
  CjkFont font_;
  std::vector<u32> ascii_;  // the code point of every glyph, 0 for a blank one
  std::vector<u32> big5_;
};

// The first character of `utf8` drawn `pixels` high from the same font:
// coverage 0..255 in a pixels x pixels square, top row first. Throws as
// BuildFonts.
std::vector<u8> DrawGlyph(std::string_view utf8, u32 pixels);

// The demo's Lang.str lines 0..40, in Big5.
std::vector<std::string> LangLines();

}  // namespace velqara::demo
