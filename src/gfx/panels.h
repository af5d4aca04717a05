#pragma once
// Translucent panels, bars and frames, and lines, drawn to an explicit
// destination (first pixel and pitch in pixels) like the sprites, and kept
// inside the destination block.
//
// Colours come as three 6-bit components (r6, g6, b6: a 5-bit channel keeps
// value >> 1, the 6-bit green of 565 all six) or as 0x00RRGGBB.
#include "core/types.h"

namespace velqara {

// The pixel of three 6-bit components in the sprite layout.
u16 Colour6(u32 r6, u32 g6, u32 b6);

// Panels: each pixel of the shape becomes the per-channel mean of the
// destination and a shade: F (the colour) or H (F halved).
// A 2-pixel border in F around an interior in H; inverted swaps F and H.
void DrawPanel(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6,
               u32 inverted);
// The same with a 1-pixel border.
void DrawPanelThin(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6,
                   u32 inverted);
// A 1-pixel outer ring where the destination is halved, a 2-pixel border in
// F, the interior in H.
void DrawPanelShadowed(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, u32 r6, u32 g6,
                       u32 b6, u32 inverted);
// A bevelled bar in the shades F, H = F/2, Q = F/4 and T = H + Q, mixed with
// the destination.
void DrawBevelBar(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6);
// The bar's shape and shades written opaque.
void DrawSolidBevel(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6,
                    i32 unused1 = 0, i32 unused2 = 0, i32 unused3 = -1);
// A hollow rectangle whose bands (thickness, at most half the size) mix the
// colour in at level & 63; the inside is untouched.
void DrawTranslucentFrame(i32 x, i32 y, i32 width, i32 height, i32 thickness, u32 rgb, u16* dest,
                          i32 pitch, u32 level);

// Lines of max(|dx|, |dy|) + 1 points from (x1, y1) toward (x2, y2): the
// longer axis steps every point, the shorter one by a 16.16 accumulator.
void DrawLineSolid(i32 x1, i32 y1, i32 x2, i32 y2, u32 rgb, u16* dest, i32 pitch);
// The same stepping; each point gets the saturating sum of colour and destination.
void DrawLineAdd(i32 x1, i32 y1, i32 x2, i32 y2, u32 rgb, u16* dest, i32 pitch);

}  // namespace velqara
