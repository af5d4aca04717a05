/*
 * Shows one story picture at a time over the screen window. ShowPicture finds the picture's number
 * in the list file, loads the picture, copies the window beneath it and stores everything in
 * `held`, replacing any earlier picture. UpdatePicture runs once a frame: it puts the saved window
 * back, works out the fade level and slide offset from the time since the start, draws the
 * picture, and releases it once its display time has passed. Nothing is drawn until ShowPicture
 * has succeeded, and any failure leaves no picture held.
 */
#include "story/story_picture.h"

#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "game/display_handles.h"
#include "gfx/image_formats.h"
#include "gfx/picture_ops.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "gfx/transitions.h"

namespace velqara {
namespace {

// The window is 640 x 480 u16 pixels, and rows lie kWindowPitch u16 elements apart in the window
// memory.
constexpr i32 kWindowWidth = 640, kWindowHeight = 480, kWindowPitch = 1280;
// This is the fade level of a fully shown picture, and also the darkness value at or above which
// ShowPicture leaves the screen untouched.
constexpr i32 kFullLevel = 63;

struct HeldPicture {
  std::vector<u16> background;  // the screen window under the picture
  std::vector<u8> picture;
  i32 x = 0, y = 0;
  i32 direction = 0;
  u32 displayMs = 0;
  // The defaults match speed 0. The level t >> 3 reaches 63 at 504 ms, and the offset 640 - (512 *
  // 640 >> 9) is 0 when t reaches 512 ms.
  u32 slideMs = 512, positionShift = 9, levelShift = 3;
  u32 start = 0;
};

// Holds at most one picture. An empty value means UpdatePicture has nothing to do.
std::optional<HeldPicture> held;

// The decimal number at the start of a field, as the C library reads one:
// spaces, a sign, digits up to the first other character.
i32 FieldNumber(ByteSpan field) {
  // " -12x" gives -12, and an empty field gives 0. Because v is i64, a four-character field cannot
  // overflow.
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  i64 v = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) v = v * 10 + (field[i] - '0');
  return static_cast<i32>(negative ? -v : v);
}

// A field that starts past the line's end is empty, so it reads as 0. A field cut short keeps only
// the characters that are there.
ByteSpan Field(ByteSpan line, std::size_t at, std::size_t count) {
  if (at >= line.size()) return {};
  return line.subspan(at, std::min(count, line.size() - at));
}

void SaveWindow(HeldPicture& h) {
  const u16* window = ScreenWindow();
  // The copy is sized even when there is no window, so it then holds zeros that RestoreWindow
  // never writes back.
  h.background.assign(static_cast<std::size_t>(kWindowWidth) * kWindowHeight, 0);
  if (!window) return;
  for (i32 row = 0; row < kWindowHeight; ++row)
    std::copy_n(window + row * kWindowPitch, kWindowWidth, h.background.begin() + row * kWindowWidth);
}

void RestoreWindow(const HeldPicture& h) {
  u16* window = ScreenWindow();
  // Without a window, or without a full saved copy, nothing is restored.
  if (!window || h.background.size() < static_cast<std::size_t>(kWindowWidth) * kWindowHeight) return;
  for (i32 row = 0; row < kWindowHeight; ++row)
    std::copy_n(h.background.begin() + row * kWindowWidth, kWindowWidth, window + row * kWindowPitch);
}

}  // namespace

std::vector<PictureListEntry> ParsePictureList(ByteSpan file) {
  file = file.first(std::min<std::size_t>(file.size(), kPictureListLimit));
  std::vector<PictureListEntry> list;
  // Each 16-byte line holds three four-character fields at 0, 5 and 10. A last line of 7 bytes
  // gives its number from bytes 0..3, x from bytes 5..6, and y as 0.
  for (std::size_t at = 0; at < file.size(); at += kPictureListLineBytes) {
    const ByteSpan line = Field(file, at, kPictureListLineBytes);
    list.push_back({FieldNumber(Field(line, 0, 4)), FieldNumber(Field(line, 5, 4)), FieldNumber(Field(line, 10, 4))});
  }
  return list;
}

std::optional<u32> FindPictureLine(const std::vector<PictureListEntry>& list, i32 number) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].number == number) return static_cast<u32>(i + 1);
  return std::nullopt;
}

std::string StoryPictureFileName(u32 line) {
  char name[32];
  std::snprintf(name, sizeof name, "GW\\MP\\MP%03u", line);
  return name;
}

i32 ShowPicture(i32 number, i32 darkness, bool centred, i32 direction, i32 tenths, i32 speed) {
  // Releasing first means every failing return below leaves no picture held.
  ReleasePicture();
  HeldPicture h;
  h.direction = direction;
  h.displayMs = tenths > 0 ? static_cast<u32>(tenths) * 100u : 0u;
  // The darkening happens before any file is read, so it stays even when the show then fails.
  if (darkness >= 0 && darkness < kFullLevel)
    DarkenScreenWindow(pagePixels, static_cast<u32>(darkness));
  const auto listFile = ReadDataFile("GW\\MP\\L1");
  if (!listFile) {
    DebugPrint("Open GW\\MP\\L1 failed !\n");
    return -1;
  }
  const std::vector<PictureListEntry> list = ParsePictureList(*listFile);
  const std::optional<u32> line = FindPictureLine(list, number);
  if (!line) {
    DebugPrint("No story picture %d in GW\\MP\\L1\n", number);
    return -1;
  }
  auto picture = ReadDataFile(StoryPictureFileName(*line));
  if (!picture) {
    DebugPrint("Open %s failed !\n", StoryPictureFileName(*line).c_str());
    return -1;
  }
  // Only the first kStoryPictureLimit bytes are kept before the header is read.
  if (picture->size() > kStoryPictureLimit) picture->resize(kStoryPictureLimit);
  const auto header = ReadStoryPictureHeader(*picture);
  if (!header) {
    DebugPrint("%s is not a story picture\n", StoryPictureFileName(*line).c_str());
    return -1;
  }
  PrepareStoryPicture(*picture, SpriteLayoutCode());
  h.picture = std::move(*picture);
  if (centred) {
    // A picture 400 wide gets x = (640 - 400) / 2 = 120.
    h.x = (kWindowWidth - header->width) / 2;
    h.y = (kWindowHeight - header->height) / 2;
  } else {
    // The entry index is the 1-based line minus 1.
    h.x = list[*line - 1].x;
    h.y = list[*line - 1].y;
  }
  // The copy is taken after the darkening, so each frame's restore puts back the darkened screen.
  SaveWindow(h);
  DefineClipTarget(kPictureClipTarget, ScreenWindow(), kWindowPitch, kWindowHeight);
  SelectClipTarget(kPictureClipTarget);
  switch (speed) {
    case 1: h.slideMs = 1024, h.positionShift = 10, h.levelShift = 4; break;
    case 2: h.slideMs = 2048, h.positionShift = 11, h.levelShift = 5; break;
    default: h.slideMs = 512, h.positionShift = 9, h.levelShift = 3; break;
  }
  // The slide, the fade and the display time are all measured from this moment.
  h.start = TimeGetTime();
  held = std::move(h);
  return 0;
}

bool UpdatePicture() {
  if (!held) return true;
  HeldPicture& h = *held;
  RestoreWindow(h);
  const u32 now = TimeGetTime();
  // If the clock reads earlier than the start, the start moves to now and nothing is drawn this
  // frame.
  if (now < h.start) {
    h.start = now;
    return false;
  }
  const u32 elapsed = now - h.start;
  const u32 t = std::min(elapsed, h.slideMs);
  // With speed 0 and t = 200, the level is 200 >> 3 = 25.
  const u32 level = std::min<u32>(t >> h.levelShift, kFullLevel);
  // For the first 1 << levelShift ms nothing is drawn and the display time is not checked.
  if (level == 0) return false;
  // With speed 0 and t = 256, 256 * 640 >> 9 = 320, so the picture is still 320 pixels away. At t
  // = 512 the offset is 0.
  const i32 ox = kWindowWidth - static_cast<i32>((t * kWindowWidth) >> h.positionShift);
  const i32 oy = kWindowHeight - static_cast<i32>((t * kWindowHeight) >> h.positionShift);
  if (ScreenWindow()) {
    DefineClipTarget(kPictureClipTarget, ScreenWindow(), kWindowPitch, kWindowHeight);
    SelectClipTarget(kPictureClipTarget);
    // Once the slide time is over, the picture is drawn unfaded at its own place.
    if (t >= h.slideMs) {
      DrawRunPicture(h.x, h.y, h.picture);
    } else {
      i32 x = h.x, y = h.y;
      // The picture starts one window-size away on its side and closes in. Direction 0 comes from
      // above, 1 from below, 2 from the left, 3 from the right, and 4 to 7 from the top-left,
      // top-right, bottom-right and bottom-left.
      switch (h.direction) {
        case 0: y -= oy; break;
        case 1: y += oy; break;
        case 2: x -= ox; break;
        case 3: x += ox; break;
        case 4: x -= ox, y -= oy; break;
        case 5: x += ox, y -= oy; break;
        case 6: x += ox, y += oy; break;
        case 7: x -= ox, y += oy; break;
        default: break;
      }
      DrawRunPictureFaded(x, y, h.picture, level);
    }
  }
  // The display time counts from the start, so the slide is part of it. A tenths of 30 ends 3000
  // ms after the show, and tenths 0 ends after the first drawn frame.
  if (elapsed > h.displayMs) {
    ReleasePicture();
    return true;
  }
  return false;
}

bool ReleasePicture() {
  if (!held) return false;
  held.reset();
  return true;
}

bool PictureHeld() { return held.has_value(); }

}  // namespace velqara
