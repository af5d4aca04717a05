#include "demo/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "content/battle_font.h"
#include "content/big5.h"
#include "content/text_files.h"
#include "ui/data/fonts.h"

namespace velqara::demo {
namespace {

namespace fs = std::filesystem;

constexpr u32 kBig5Leads = 0xF9 - 0xA1 + 1;
constexpr u32 kBig5Glyphs = kBig5Leads * 157;
constexpr u32 kAsciiGlyphs = 127 - 32;

// The Big5 pair of double-byte glyph g.
std::string PairOfGlyph(u32 g) {
  const u32 lead = 0xA1 + g / 157, column = g % 157;
  const u32 trail = column < 63 ? 0x40 + column : 0xA1 + (column - 63);
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

// The first code point of a UTF-8 text.
u32 FirstCodePoint(const std::string& s) {
  if (s.empty()) return 0;
  const u8 b = static_cast<u8>(s[0]);
  int n = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  u32 cp = n == 0 ? b : b & (0x3F >> n);
  for (int i = 1; i <= n && i < static_cast<int>(s.size()); ++i) cp = cp << 6 | (static_cast<u8>(s[i]) & 0x3F);
  return cp;
}

class Rasteriser {
 public:
  explicit Rasteriser(const CjkFont& font) {
    if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(library_, font.path.c_str(), font.faceIndex, &face_)) {
      FT_Done_FreeType(library_);
      throw std::runtime_error("FreeType cannot read " + font.path.string());
    }
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
  }
  ~Rasteriser() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Rasteriser(const Rasteriser&) = delete;
  Rasteriser& operator=(const Rasteriser&) = delete;

  void SetSize(u32 pixels) {
    FT_Set_Pixel_Sizes(face_, 0, pixels);
    const double ascender = face_->ascender, descender = face_->descender;
    baseline_ = ascender - descender > 0 ? static_cast<int>(pixels * ascender / (ascender - descender) + 0.5)
                                         : static_cast<int>(pixels * 7 / 8);
  }

  // Draws code point cp into a cell of w x h values: 0/1 when `levels` is 2,
  // 0..15 when it is 16, 0..255 when it is 256. Glyphs are centred on their advance, sit on the
  // baseline, and are moved inside the cell when they would stick out.
  void Render(u32 cp, u32 w, u32 h, u32 levels, u8* cell) {
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (index == 0) return;
    // Small one-bit glyphs read best fully hinted; the coverage fonts are
    // hinted lightly (vertically only), which keeps thin strokes crisp.
    const FT_Int32 flags = FT_LOAD_RENDER | (levels == 2 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(face_, index, flags)) return;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int rows = static_cast<int>(bm.rows), cols = static_cast<int>(bm.width);
    const int advance = static_cast<int>(slot->advance.x >> 6);
    int x0 = (static_cast<int>(w) - advance) / 2 + slot->bitmap_left;
    int y0 = baseline_ - slot->bitmap_top;
    x0 = std::max(0, std::min(x0, static_cast<int>(w) - cols));
    y0 = std::max(0, std::min(y0, static_cast<int>(h) - rows));
    for (int r = 0; r < rows; ++r) {
      const int y = y0 + r;
      if (y < 0 || y >= static_cast<int>(h)) continue;
      const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
      for (int c = 0; c < cols; ++c) {
        const int x = x0 + c;
        if (x < 0 || x >= static_cast<int>(w)) continue;
        u32 v;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
        else v = row[c];
        cell[static_cast<std::size_t>(y) * w + x] =
            static_cast<u8>(levels == 2 ? (v >= 128 ? 1 : 0) : levels == 256 ? v : (v * 15 + 127) / 255);
      }
    }
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int baseline_ = 0;
};

content::Bytes DrawFont(Rasteriser& r, const std::vector<u32>& codePoints, u32 w, u32 h, u32 bits) {
  r.SetSize(h);
  std::vector<u8> pixels(static_cast<std::size_t>(w) * h * codePoints.size(), 0);
  for (std::size_t g = 0; g < codePoints.size(); ++g)
    if (codePoints[g] != 0) r.Render(codePoints[g], w, h, bits == 1 ? 2 : 16, pixels.data() + g * w * h);
  return content::EncodeFont(bits, w, h, pixels);
}

std::optional<CjkFont> Candidate(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  const std::string name = p.filename().string();
  // Noto's collections hold Japanese, Korean, Simplified, Traditional and
  // Hong Kong faces in that order.
  const long face = name.find("CJK") != std::string::npos && p.extension() == ".ttc" ? 3 : 0;
  return CjkFont{p, face};
}

}  // namespace

std::optional<CjkFont> FindCjkFont() {
  if (const char* env = std::getenv("VELQARA_CJK_FONT"); env && *env) return Candidate(env);
  const char* names[] = {"bsmi00lp.ttf", "NotoSansCJK-Regular.ttc", "NotoSerifCJK-Regular.ttc",
                         "NotoSansCJKtc-Regular.otf", "NotoSansTC-Regular.otf"};
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      found.push_back(it->path());
    for (const char* name : names)
      for (const fs::path& p : found)
        if (p.filename() == name)
          if (auto c = Candidate(p)) return c;
  }
  return std::nullopt;
}

FontMaker::FontMaker(const FontOptions& options) {
  const auto font = FindCjkFont();
  if (!font)
    throw std::runtime_error(
        "no Traditional Chinese font found for the demo's fonts: install fonts-arphic-bsmi00lp or fonts-noto-cjk, "
        "or name a font file in VELQARA_CJK_FONT");
  font_ = *font;
  Rasteriser check(font_);  // throws here, not on a drawing thread, when FreeType cannot read it

  ascii_.resize(kAsciiGlyphs);
  for (u32 g = 0; g < kAsciiGlyphs; ++g) ascii_[g] = g + 32;

  // The double-byte glyphs: all Big5 cells, or those the text needs.
  std::set<u32> wanted;
  if (options.onlyBig5) {
    const std::string& t = *options.onlyBig5;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      const u8 lead = static_cast<u8>(t[i]);
      if (lead < 0x80) continue;
      const i32 g = Big5FontGlyph(lead, static_cast<u8>(t[i + 1]));
      if (g >= 0 && static_cast<u32>(g) < kBig5Glyphs) wanted.insert(static_cast<u32>(g));
      ++i;
    }
  }
  const u32 count = options.onlyBig5 ? (wanted.empty() ? 0 : *wanted.rbegin() + 1) : kBig5Glyphs;
  big5_.assign(count, 0);
  for (u32 g = 0; g < count; ++g) {
    if (options.onlyBig5 && !wanted.count(g)) continue;
    if (auto utf8 = content::Big5ToUtf8(PairOfGlyph(g))) big5_[g] = FirstCodePoint(*utf8);
  }
}

std::size_t FontMaker::Printers() const { return kPrinterFonts.size(); }

std::array<FontFile, 2> FontMaker::Printer(std::size_t printer) const {
  const PrinterFonts& spec = kPrinterFonts.at(printer);
  // A face of its own: FreeType faces are not shared between threads.
  Rasteriser r(font_);
  const u32 bits = spec.kind == 0 ? 1 : 4;
  FontFile single{spec.singleName, DrawFont(r, ascii_, spec.singleWidth, spec.singleHeight, bits)};
  FontFile twice{spec.doubleName, DrawFont(r, big5_, spec.doubleWidth, spec.doubleHeight, bits)};
  return {std::move(single), std::move(twice)};
}

FontFile FontMaker::BattleFont() const {
  Rasteriser r(font_);
  constexpr u32 kDrawnRows = content::kBattleGlyphHeight - 1;  // the battle draws 14 of the 15
  r.SetSize(kDrawnRows);
  std::vector<content::BattleGlyph> glyphs;
  std::array<u8, content::kBattleGlyphWidth * kDrawnRows> cell;
  for (u32 g = 0; g < big5_.size(); ++g) {
    if (big5_[g] == 0) continue;
    const std::string pair = PairOfGlyph(g);
    const u8 lead = static_cast<u8>(pair[0]), trail = static_cast<u8>(pair[1]);
    // The standard characters and symbols only: the places of the codes
    // from C6A1 on overlap the symbols'.
    if ((lead == 0xC6 && trail >= 0xA1) || lead == 0xC7 || lead == 0xC8 || !content::BattleFontSlot(lead, trail))
      continue;
    cell.fill(0);
    r.Render(big5_[g], content::kBattleGlyphWidth, kDrawnRows, 2, cell.data());
    content::BattleGlyph glyph{lead, trail, {}};
    std::copy(cell.begin(), cell.end(), glyph.ink.begin());
    glyphs.push_back(glyph);
  }
  return {"GW\\FONT\\CFONT", content::BuildBattleFont(glyphs)};
}

std::vector<FontFile> BuildFonts(const FontOptions& options) {
  const FontMaker maker(options);
  std::vector<FontFile> files;
  for (std::size_t p = 0; p < maker.Printers(); ++p)
    for (FontFile& f : maker.Printer(p)) files.push_back(std::move(f));
  return files;
}

std::vector<u8> DrawGlyph(std::string_view utf8, u32 pixels) {
  const auto font = FindCjkFont();
  if (!font) throw std::runtime_error("no Traditional Chinese font found to draw with");
  Rasteriser r(*font);
  r.SetSize(pixels);
  std::vector<u8> cell(static_cast<std::size_t>(pixels) * pixels, 0);
  r.Render(FirstCodePoint(std::string(utf8)), pixels, pixels, 256, cell.data());
  return cell;
}

std::vector<std::string> LangLines() {
  // Our own words, line by line (UTF-8 here, Big5 in the file).
  static const char* const kLines[] = {
      "江湖行",      //  0 the file's own title, not shown
      "人物狀態",    //  1 main menu: status
      "物品武功",    //  2 objects and moves
      "存檔讀檔",    //  3 save and load
      "系統設定",    //  4 settings
      "返回遊戲",    //  5 back to the game
      "回到標題",    //  6 quit to the title
      "選單",        //  7
      "等級",        //  8 status labels: level
      "經驗",        //  9 experience
      "生命",        // 10 HP
      "內力",        // 11 internal energy
      "攻擊",        // 12 strike
      "防禦",        // 13 guard
      "身法",        // 14 agility
      "寶物",        // 15 special object
      "物品",        // 16
      "放入快捷",    // 17 object pop-up: quick object
      "使用",        // 18 use
      "在此使用",    // 19 use here
      "交給%s",      // 20 give to the other member
      "關閉",        // 21 close
      "武功",        // 22
      "空白記錄",    // 23 an empty save slot
      "荒郊野外",    // 24 a save line's map without a name
      "存檔",        // 25 save
      "讀檔",        // 26 load
      "返回",        // 27 back, OK, close
      "是",          // 28 yes
      "否",          // 29 no
      "丟棄",        // 30 the yes of the removal question
      "設定",        // 31
      "音樂音量",    // 32 settings: music level
      "音效音量",    // 33 effect level
      "文字速度",    // 34 text speed
      "行走速度",    // 35 walking speed
      "戰鬥速度",    // 36 battle speed
      "人物",        // 37
      "等級 %d",     // 38 items screen header: level
      "生命 %d",     // 39 HP
      "內力 %d",     // 40 internal energy
  };
  std::vector<std::string> lines;
  for (const char* line : kLines) {
    auto big5 = content::Utf8ToBig5(line);
    if (!big5) throw std::runtime_error(std::string("a Lang.str line has no Big5 form: ") + line);
    lines.push_back(*big5);
  }
  return lines;
}

}  // namespace velqara::demo
