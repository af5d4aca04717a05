/*
 * Keeps a fixed table of numbered draw pages, each either a supplied pixel buffer or a view into
 * another page, plus the page currently selected for drawing. A number can be defined only while
 * its slot is empty. Selecting copies the page's pointer and sizes into the current page, which
 * the drawing code reads. Freeing clears the current page when it starts at the same pixel.
 */
#include "gfx/draw_page.h"

#include <array>

namespace velqara {
namespace {
std::array<DrawPage, kDrawPageCount> pages;
CurrentDrawPage current;
const DrawPage kNoPage{};

bool ValidNumber(int page) { return page >= 0 && page < kDrawPageCount; }
}  // namespace

int DefineDrawPage(int page, u8* pixels, u32 pitch, u32 width, u32 height) {
  if (!ValidNumber(page) || pages[page].pixels != nullptr) return 0;
  DrawPage& p = pages[page];
  p.kind = DrawPageKind::Supplied;
  p.pixels = pixels;
  p.pitch = pitch;
  // Widths are stored in bytes, two per pixel, while callers pass pixels.
  p.width = width * 2;
  p.height = height;
  return 1;
}

int DefineDrawPageView(int parent, i32 x, i32 y, int page, u32 width, u32 height) {
  if (!ValidNumber(page) || !ValidNumber(parent)) return 0;
  if (pages[page].pixels != nullptr || pages[parent].pixels == nullptr) return 0;
  const DrawPage& from = pages[parent];
  if (x < 0 || y < 0) return 0;
  // 64-bit sums keep a huge width from wrapping past the check; x = 10 with width 20 needs a
  // parent at least 60 bytes wide.
  if ((static_cast<u64>(x) + width) * 2 > from.width) return 0;
  if (static_cast<u64>(y) + height > from.height) return 0;
  DrawPage& p = pages[page];
  p.kind = DrawPageKind::View;
  p.pixels = from.pixels + static_cast<std::size_t>(y) * from.pitch + 2 * static_cast<std::size_t>(x);
  p.pitch = from.pitch;
  p.width = 2 * width;
  p.height = height;
  return 1;
}

int SelectDrawPage(int page) {
  if (!ValidNumber(page) || pages[page].pixels == nullptr) return 0;
  const DrawPage& p = pages[page];
  current = {p.pixels, p.pitch, p.width, p.height};
  return 1;
}

void FreeDrawPage(int page) {
  if (!ValidNumber(page)) return;
  DrawPage& p = pages[page];
  if (current.pixels != nullptr && current.pixels == p.pixels) current = {};
  p.owned.reset();
  p = DrawPage{};
}

void FreeAllDrawPages() {
  for (int i = 0; i < kDrawPageCount; ++i) FreeDrawPage(i);
  current = {};
}

const DrawPage& DrawPageAt(int page) { return ValidNumber(page) ? pages[page] : kNoPage; }
const CurrentDrawPage& CurrentPage() { return current; }

}  // namespace velqara
