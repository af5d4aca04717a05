#pragma once
// The menus' drawing kit: the lacquer, gold, jade and paper of the demo's
// interface as paint on a paint::Canvas, the pieces every menu picture is
// made of (a form's framed board, the calm wells where the engine prints
// text and draws its highlights, gilt curls, calligraphy drawn from the
// outline font, seals, jade discs and tassels, ink paintings), and the cut
// of a canvas to an interface bitmap or run bitmap.
#include <string>
#include <string_view>
#include <vector>

#include "content/ui_files.h"
#include "demo/paint.h"

namespace velqara::demo::menu {

using paint::Area;
using paint::Canvas;
using paint::Col;
using paint::Paint;
using paint::Ramp;

inline Col C(float r, float g, float b) { return {r, g, b}; }

// A box in canvas pixels; x1, y1 lie past its last pixel.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float W() const { return x1 - x0; }
  float H() const { return y1 - y0; }
  float Cx() const { return (x0 + x1) / 2; }
  float Cy() const { return (y0 + y1) / 2; }
  Box Inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
};
// The pixels a shape inside `b` may touch, with a margin for soft edges.
Area Near(const Box& b, float margin = 3.0f);

extern const Ramp kLacquer;   // the deep red boards
extern const Ramp kGold;
extern const Ramp kJade;
extern const Ramp kWood;
extern const Ramp kPaper;
extern const Ramp kCinnabar;  // seals, cords, tassels
extern const Col kWell;       // the calm dark behind printed text

float Noise(float x, float y, u32 seed);
// Lacquer of tone t (0 dark .. 1 light) with a faint brushed grain.
Col LacquerAt(float x, float y, float t, u32 seed);
// Gold lit from above across the rows y0..y1.
Paint Gilt(float y0, float y1);

// The whole canvas as a lacquered screen with a double gold rule round it.
void ScreenBoard(Canvas& cv);
// A form's board filling `b`: an ink edge, a band of red lacquer between
// gold lines with gilt curls in its corners, and the darker board inside;
// answers the board's inner box. `band` is the band's width.
Box FormFrame(Canvas& cv, const Box& b, float radius, float band);
// A raised panel on a board: ink outline, lighter lacquer, a gold rim.
void Panel(Canvas& cv, const Box& b, float radius = 6.0f, float tone = 0.36f);
// A calm sunken well for text, highlights, gauges and sliders: an even dark
// floor, a shadow along its top, a rim lit along the bottom.
void Well(Canvas& cv, const Box& b, float radius = 3.0f, Col floor = kWell);
// A thin gold rule round a box (`alpha` of it).
void GoldRule(Canvas& cv, const Box& b, float radius, float halfWidth = 0.55f, float alpha = 1.0f);
// A gilt cloud curl of radius r at (cx, cy), its spiral turning with `side`.
void Curl(Canvas& cv, float cx, float cy, float r, float side, float alpha = 1.0f);
// A gilt corner bracket at a box's corner (sx, sy = +1 or -1 point inward).
void CornerBracket(Canvas& cv, float x, float y, float sx, float sy, float arm = 18.0f);
// A jade disc with a hole, lit from the upper left.
void JadeDisc(Canvas& cv, float cx, float cy, float r, float hole);
// A red cord from (x, y0) down to y1, a knot, and a tassel of `length`.
void Tassel(Canvas& cv, float x, float y0, float y1, float length);

// The characters of a UTF-8 text, one string each.
std::vector<std::string> Characters(std::string_view utf8);
// A character `px` pixels high, its cell's top-left at (x, y), in `paint`
// over an ink shadow one pixel down and right.
void Glyph(Canvas& cv, std::string_view utf8, int x, int y, int px, const Paint& paint, float shadow = 0.85f);
// A column of characters from the top, `pitch` apart.
void VerticalText(Canvas& cv, std::string_view utf8, int x, int y, int px, int pitch, const Paint& paint, float shadow = 0.85f);
// A square red seal with the character cut out of it.
void Seal(Canvas& cv, float x, float y, float size, std::string_view utf8);
// A hanging paper scroll on two wooden rollers, the paper within `paper`;
// answers the paper's box.
Box HangingScroll(Canvas& cv, const Box& paper);
// Paper with a faint fibre, filling the box.
void PaperWash(Canvas& cv, const Box& b, u32 seed);
// Ink paintings on paper: bamboo, a plum branch in blossom, and misty
// mountains with pines (the landscape keeps its own sky).
void PaintBamboo(Canvas& cv, const Box& b, u32 seed);
void PaintPlum(Canvas& cv, const Box& b, u32 seed);
void PaintLandscape(Canvas& cv, const Box& b, u32 seed);

// The canvas as an interface picture: every pixel over `background` (a
// bitmap), or (a run bitmap) the pixels at least half covered, their
// missing part `edge`.
content::UiPicture ToBitmap(const Canvas& cv, Col background);
content::UiPicture ToRunBitmap(const Canvas& cv, Col edge);
// A part of a canvas as a bitmap.
content::UiPicture CropBitmap(const Canvas& cv, int x, int y, int w, int h, Col background);
u16 Pack565(Col c);

}  // namespace velqara::demo::menu
