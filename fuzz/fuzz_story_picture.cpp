// Story pictures, palette records and interface bitmaps from any bytes.
//
// Input: byte 0 the layout (bit 0: 565); byte 1 the number of u32 table
// entries that follow (0..15, taken as far as the input holds them); the
// rest the picture. The picture is prepared as a story picture, its records
// converted through the table, and converted as an interface bitmap and run
// bitmap, each on its own exactly sized copy.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/bytes.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 2) return 0;
  const u32 layout = (data[0] & 1) ? kLayout565 : kLayout555;
  const std::size_t tableBytes = std::min<std::size_t>(4 * (data[1] & 15), size - 2);
  const std::vector<u8> table(data + 2, data + 2 + tableBytes);
  const std::vector<u8> picture(data + 2 + tableBytes, data + size);

  // The header reads only inside the picture; preparing touches only the
  // palette after the magic.
  const auto header = ReadStoryPictureHeader(picture);
  if (header.has_value() != (picture.size() >= kStoryPictureHeaderBytes)) std::abort();
  {
    std::vector<u8> copy = picture;
    const bool converted = PrepareStoryPicture(copy, layout);
    if (converted != (picture.size() >= kPaletteRecordBytes)) std::abort();
    for (std::size_t i = 0; i < copy.size(); ++i) {
      const bool palette = converted && i >= 2 && i < 2 + kPaletteBytes;
      if (!palette && copy[i] != picture[i]) std::abort();
    }
  }

  SetSpriteLayout(layout);
  {
    std::vector<u8> copy = picture;
    ConvertPictureRecords(table, copy, static_cast<u32>(table.size()));
  }
  {
    std::vector<u8> copy = picture;
    ConvertPictureRecords({}, copy, 0);
  }
  {
    std::vector<u8> copy = picture;
    ConvertUiBitmapTo555(copy);
    if (copy.size() >= 4 && !std::equal(copy.begin(), copy.begin() + 4, picture.begin())) std::abort();
  }
  {
    std::vector<u8> copy = picture;
    ConvertUiRunBitmapTo555(copy);
    if (copy.size() >= 4 && !std::equal(copy.begin(), copy.begin() + 4, picture.begin())) std::abort();
  }
  return 0;
}
