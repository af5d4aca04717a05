// The toolkit's readers of the battle's pictures over any bytes: the battle
// font's dump and glyph sheet, a pose's dump and its frames drawn, a loose
// palette sprite's dump and picture (compact or with a hot spot), an image
// set drawn as a sheet. Nothing may be read or written outside the buffers;
// a failure comes with its reason and a picture with all its pixels.
//
// Input: byte 0 the kind (bits 0..2: font, pose, compact sprite, sprite,
// image set pair, single-file image set) and options (bit 3: 555, bit 4: a
// background, bit 5: added, bit 6: compact); bytes 1..2 a number (the
// table's length of a pose or pair; the first glyph of the font, or of the
// set's compact entries); the rest the file, a table first.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "gfx/image_formats.h"
#include "velqara-tool/battle_commands.h"

namespace {

using namespace velqara;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckPicture(const std::optional<tool::RgbaPicture>& p, const std::string& error) {
  if (p) Check(p->rgba.size() == static_cast<std::size_t>(p->width) * p->height * 4);
  else Check(!error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const u32 kind = data[0] & 7;
  tool::RenderOptions options;
  options.layout = (data[0] & 8) ? kLayout555 : kLayout565;
  if (data[0] & 16) options.background = 0x203040;
  options.add = (data[0] & 32) != 0;
  options.compact = (data[0] & 64) != 0;
  options.maxPixels = 1u << 16;
  const u32 number = static_cast<u32>(data[1] | data[2] << 8);
  const ByteSpan rest(data + 3, size - 3);
  const std::size_t split = std::min<std::size_t>(number, rest.size()) / 4 * 4;
  const ByteSpan table = rest.first(split), file = rest.subspan(split);
  std::string error;
  switch (kind) {
    case 0: {
      // A few glyphs only: a whole sheet is large.
      const tool::BattleGlyphs glyphs{(data[0] & 64) != 0, (data[0] & 64) ? 0xA100u + number % 0x5900u : number,
                                      (data[0] & 64) ? 0xA100u + number % 0x5900u + 300 : number + 40};
      const auto j = tool::DumpBattleFont(rest, glyphs, error);
      Check(!error.empty() || j.contains("glyphCount"));
      error.clear();
      CheckPicture(tool::RenderBattleFont(rest, glyphs, error), error);
      break;
    }
    case 1: {
      const ByteSpan t = rest.first(std::min<std::size_t>(number, rest.size())), d = rest.subspan(t.size());
      const auto j = tool::DumpPose(d, t, d.first(std::min<std::size_t>(d.size(), 12)), error);
      Check(!error.empty() || j.contains("frames"));
      error.clear();
      CheckPicture(tool::RenderPose(d, t, options, error), error);
      break;
    }
    case 2:
    case 3: {
      const bool compact = kind == 2;
      const auto j = tool::DumpLooseSprite(rest, compact, compact ? "GROUND.MZP" : "007M", error);
      Check(!error.empty() || j.contains("width"));
      error.clear();
      CheckPicture(tool::RenderLooseSprite(rest, compact, options, error), error);
      break;
    }
    case 4:
      CheckPicture(tool::RenderImageSetSheet(table, file, number % 16, (data[0] & 32) != 0, options, error), error);
      break;
    case 5:
      CheckPicture(tool::RenderImageSetSheet(std::nullopt, rest, number % 16, false, options, error), error);
      break;
    default:
      break;
  }
  return 0;
}
