// The toolkit's dumps from any bytes, and the round trip of the packers:
// for the map header, the tile animations, the stage-name list and the
// animation lists (a button's too), packing a dump must give the dumped
// bytes back.
//
// (UI run bitmaps are left out: their dump decodes the whole picture, and a
// header of 65535 x 65535 asks for gigabytes.)
//
// Input: byte 0 chooses the kind (and for animation lists the line count),
// the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "velqara-tool/button_commands.h"
#include "velqara-tool/dump.h"
#include "velqara-tool/pack_maps.h"

namespace {

using namespace velqara;
using velqara::tool::DumpKind;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const ByteSpan file(data + 1, size - 1);
  static const DumpKind kinds[] = {DumpKind::MapHeader, DumpKind::TileAnims,    DumpKind::StageNames,
                                   DumpKind::AnimationList, DumpKind::Tga,    DumpKind::ImageSet,
                                   DumpKind::CharacterAnimation, DumpKind::UiBitmap,
                                   DumpKind::IconTable, DumpKind::IndexedFile, DumpKind::People,
                                   DumpKind::Sound,     DumpKind::ButtonPictures, DumpKind::ButtonAnimation};
  const DumpKind kind = kinds[data[0] % std::size(kinds)];
  tool::DumpOptions options;
  options.lines = data[0] >> 3;
  options.compact = (data[0] & 0x80) != 0;
  std::string error;
  const nlohmann::ordered_json dump = tool::DumpFile(kind, file, error, options);
  if (!error.empty()) return 0;
  const char* packKind = kind == DumpKind::MapHeader       ? "mi"
                         : kind == DumpKind::TileAnims     ? "ani"
                         : kind == DumpKind::StageNames    ? "stage-names"
                         : kind == DumpKind::AnimationList ? "ani-list"
                                                           : nullptr;
  if (!packKind && kind != DumpKind::ButtonAnimation) return 0;
  // Through text, as the command line does.
  const nlohmann::json again = nlohmann::json::parse(dump.dump());
  const auto bytes = packKind ? tool::PackMapKind(packKind, again, error) : tool::PackButtonAnimation(again, error);
  Check(bytes.has_value());
  Check(std::equal(bytes->begin(), bytes->end(), file.begin(), file.end()));
  return 0;
}
