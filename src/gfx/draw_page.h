#pragma once
// Draw pages: up to eight named pixel blocks that the clipped drawing
// operations draw into, one of them current.
#include <memory>

#include "core/types.h"

namespace velqara {

inline constexpr int kDrawPageCount = 8;

enum class DrawPageKind : u32 { Owned = 0, Supplied = 2, View = 3 };

struct DrawPage {
  DrawPageKind kind = DrawPageKind::Owned;
  u8* pixels = nullptr;  // top-left pixel; none = undefined
  u32 pitch = 0;         // bytes from one row to the next
  u32 width = 0;         // in BYTES (2 x pixels)
  u32 height = 0;        // rows
  std::unique_ptr<u8[]> owned;
};

struct CurrentDrawPage {
  u8* pixels = nullptr;
  u32 pitch = 0;
  u32 width = 0;  // bytes
  u32 height = 0;
};

// 1, or 0 when the page number is outside 0..7 or the page is defined.
int DefineDrawPage(int page, u8* pixels, u32 pitch, u32 width, u32 height);
// 1, or 0 when the new page is defined, the parent is undefined, or the view
// does not fit inside the parent.
int DefineDrawPageView(int parent, i32 x, i32 y, int page, u32 width, u32 height);
int SelectDrawPage(int page);
void FreeDrawPage(int page);
void FreeAllDrawPages();

const DrawPage& DrawPageAt(int page);
const CurrentDrawPage& CurrentPage();

}  // namespace velqara
