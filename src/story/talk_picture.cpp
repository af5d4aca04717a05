/*
 * Checks and splits a .rap picture file and loads it for the talk. ParseTalkPicture checks the
 * header and the sizes of both parts before it writes anything. LoadTalkPicture clears the
 * picture, reads the file, parses it, and converts the pixels when the layout is 555.
 */
#include "story/talk_picture.h"

#include "core/numbered_file.h"
#include "gfx/image_formats.h"

namespace velqara {

void TalkPicture::Clear() {
  bitmap.clear();
  // shrink_to_fit frees the memory as well, and loaded() turns false.
  bitmap.shrink_to_fit();
  alpha.clear();
  alpha.shrink_to_fit();
  width = height = 0;
}

bool ParseTalkPicture(ByteSpan file, TalkPicture& out, std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  u16 w = 0, h = 0;
  if (!ReadU16(file, 0, w) || !ReadU16(file, 2, h)) return fail("shorter than its 4-byte header");
  if (w == 0 || h == 0) return fail("an empty picture (" + std::to_string(w) + " bytes x " + std::to_string(h) + " rows)");
  // An odd byte width would split a 2-byte pixel. The limit is 1280 bytes, which is 640 pixels.
  if (w % 2 != 0) return fail("a width of " + std::to_string(w) + " bytes is not a whole number of pixels");
  const u32 pixelsWide = w / 2u;
  if (pixelsWide > kTalkPictureMaxWidth || h > kTalkPictureMaxHeight)
    return fail(std::to_string(pixelsWide) + " x " + std::to_string(h) + " pixels is larger than the screen");
  // W = 200 and H = 10 give 4 + 2000 = 2004 pixel bytes and 4 + 100 x 10 = 1004 alpha bytes, so
  // the file needs at least 3008 bytes.
  const std::size_t bitmapBytes = 4 + static_cast<std::size_t>(w) * h;
  const std::size_t alphaBytes = kAlphaHeaderBytes + static_cast<std::size_t>(pixelsWide) * h;
  if (file.size() < bitmapBytes) return fail("the pixels need " + std::to_string(bitmapBytes) + " bytes; the file has " + std::to_string(file.size()));
  // The subtraction comes after the check above, so it cannot wrap.
  if (file.size() - bitmapBytes < alphaBytes)
    return fail("the alpha plane needs " + std::to_string(alphaBytes) + " bytes; the file has " +
                std::to_string(file.size() - bitmapBytes));
  out.bitmap.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(bitmapBytes));
  // Any bytes past the alpha plane end up in `alpha` as well.
  out.alpha.assign(file.begin() + static_cast<std::ptrdiff_t>(bitmapBytes), file.end());
  out.width = static_cast<u16>(pixelsWide);
  out.height = h;
  return true;
}

bool LoadTalkPicture(std::string_view name, TalkPicture& out, u32 layoutCode) {
  // Clearing first means a failed load leaves the picture empty, so loaded() is false.
  out.Clear();
  const auto file = ReadDataFile(name);
  if (!file || !ParseTalkPicture(*file, out)) return false;
  if (layoutCode == kLayout555) ConvertUiBitmapTo555(out.bitmap);
  return true;
}

}  // namespace velqara
