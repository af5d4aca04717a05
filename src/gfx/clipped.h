#pragma once
// The clipped drawing family: bitmaps, run-length bitmaps, alpha-blended
// bitmaps and masks, filled and half-blended rectangles, lines and frames.
// Every operation draws into the current draw page (CurrentPage()) and is
// clipped to it: nothing is ever written outside rows 0..height-1 and bytes
// 0..width-1 of each row. With no current page nothing is drawn.
//
// Colours and pixels are 16-bit pixels of the current layout
// (CurrentPixelLayout()), stored little-endian.
//
// Formats (all header fields little-endian u16):
//   UiBitmap     width in BYTES (2 x pixels), height in rows, then
//                width x height bytes of pixels, top row first.
//   UiRunBitmap  the same two header fields, then for each row, top to
//                bottom, segments until they add up to the width in bytes.
//                A segment is u8 L (bytes of opaque pixels), L bytes of
//                pixels, u8 S (bytes to skip). L = 0 is a skip-only segment.
//   alpha plane  width in pixels, height, then one coverage byte (0..255)
//   and masks    per pixel, row after row.
//
// Placement: a bitmap of W bytes x H rows at (x, y) covers page pixels
// x .. x + W/2 - 1 and rows y .. y + H - 1; whatever falls outside the page
// is cut away, whole pixels at a time.
//
// Damaged data (bitmaps come from data files) never makes an operation read
// outside the span it was given:
//   * A span shorter than its 4-byte header draws nothing.
//   * A bitmap or mask whose pixel data is shorter than the header promises
//     draws only its complete rows; the rest of the picture is left as it was.
//   * An odd bitmap width in bytes: rows are still W bytes apart in the data,
//     but only the W/2 whole pixels of each row are drawn; the last byte of
//     every row is never drawn.
//   * The alpha plane is indexed like the bitmap it goes with (W/2 coverage
//     bytes per row, after the 4-byte header; the plane's own header fields
//     are not used). Coverage missing from a short plane counts as 0, so
//     those pixels keep what the page had.
//   * A run bitmap is decoded until the first segment that does not fit: one
//     cut short by the end of the span, or one whose L or L + S runs past the
//     end of its row. Drawing stops there, without drawing that segment; rows
//     and segments already drawn stay. Segment lengths are byte counts as
//     stored: an odd length is copied byte for byte (still only inside the
//     page).
#include <span>

#include "core/types.h"

namespace velqara {

// Opaque copy of a UiBitmap.
void DrawUiBitmap(i32 x, i32 y, std::span<const u8> bitmap);
// As DrawUiBitmap, but pixels equal to 0 are transparent.
void DrawUiBitmapKeyed(i32 x, i32 y, std::span<const u8> bitmap);
// Copies only the opaque segments of a UiRunBitmap.
void DrawUiRunBitmap(i32 x, i32 y, std::span<const u8> runBitmap);
// Blends a UiBitmap over the page with per-pixel coverage from alphaPlane:
// 0 keeps the page pixel, 255 copies the bitmap pixel, others mix.
void DrawUiBitmapAlpha(i32 x, i32 y, std::span<const u8> bitmap, std::span<const u8> alphaPlane);

// Blends one colour over the page through a mask of coverage values.
// DrawAlphaMask16 uses 0..15 (values above 15 count as 15); DrawAlphaMask256
// uses 0..255. The lowest value keeps the page pixel, the highest writes the
// colour, others mix.
void DrawAlphaMask16(i32 x, i32 y, u16 colour, std::span<const u8> mask);
void DrawAlphaMask256(i32 x, i32 y, u16 colour, std::span<const u8> mask);

// Rectangles with inclusive corners (x1, y1) - (x2, y2), in pixels.
void FillRectClipped(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour);
// Every covered pixel becomes the 50 % mix of itself and the colour.
void BlendRect50(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour);

// A one-pixel line, both ends inclusive. The ends are first clipped to the
// page (an end outside moves along the line onto the edge, its other
// coordinate rounded toward it), then the line between the clipped ends is
// drawn with the integer midpoint rule, stepping along the longer axis; on
// an exact tie the shorter-axis coordinate does not step yet.
void DrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour);
// The outline of the rectangle (x1, y1) - (x2, y2), drawn as four lines that
// each leave out their last corner, so every corner is drawn exactly once.
void DrawFrame(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour);

}  // namespace velqara
