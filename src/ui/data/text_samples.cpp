/*
 * Draws sample lines through the five text printers so that the fonts can be compared side by
 * side. Each sample first sets its printer's colour and then prints at a fixed spot. Every y is
 * offset from `top`, the screen window's first row in the virtual page, so the samples fall inside
 * the visible window.
 */
#include "ui/data/text_samples.h"

#include "gfx/pixel_layout.h"
#include "ui/data/fonts.h"

namespace velqara {

void DrawPrinterSamples() {
  constexpr i32 top = 480;  // the screen window's first row in the page
  // PackColour's result is narrowed to u16 before it is handed to SetColour as a printer colour.
  const u16 white = static_cast<u16>(PackColour(255, 255, 255));
  const u16 gold = static_cast<u16>(PackColour(250, 250, 170));
  const u16 green = static_cast<u16>(PackColour(32, 255, 32));
  const u16 yellow = static_cast<u16>(PackColour(255, 255, 16));

  SetColour(printer36, yellow, 0, 16);
  PrintText(printer36, 40, top + 24, "\xA6\xBF\xB4\xF2\xA6\xE6" " Velqara");  // 江湖行
  SetColour(printer18, gold, 0, 16);
  PrintText(printer18, 40, top + 84, "\xAB\x43\xA5\xDB\xA7\xF8" " Bluestone Village, 18px " "\xA4\x51\xA4\x4B\xC2\x49\xA6\x72");  // 青石村 ... 十八點字
  // The level line differs from the other samples only in the last SetColour argument, which is 8
  // here instead of 16.
  SetColour(printer18, green, 0, 8);
  PrintText(printer18, 40, top + 110, "level 8: " "\xB5\xA5\xAF\xC5" " 12  " "\xA5\xCD\xA9\x52" " 100/100");  // 等級, 生命

  SetColour(printer16, white, 0, 16);
  PrintText(printer16, 40, top + 318, "\xA4\x48\xAA\xAB\xAA\xAC\xBA\x41" " Status  " "\xAA\xAB\xAB\x7E\xAA\x5A\xA5\x5C" " Items  16px " "\xA4\x51\xA4\xBB\xC2\x49\xA6\x72");  // 人物狀態 物品武功 十六點字
  SetColour(printer14, gold, 0, 16);
  PrintText(printer14, 40, top + 344, "\xA6\x73\xC0\xC9\xC5\xAA\xC0\xC9" " Save/Load  " "\xA8\x74\xB2\xCE\xB3\x5D\xA9\x77" " 14px " "\xA4\x51\xA5\x7C\xC2\x49\xA6\x72");  // 存檔讀檔 系統設定 十四點字
  // The 12-pixel sample is the only one given a non-zero second colour, packed from (40, 40, 90)
  // in the same way as the others.
  SetColour(printer12, white, static_cast<u16>(PackColour(40, 40, 90)), 16);
  PrintText(printer12, 40, top + 368, "\xB5\xA5\xAF\xC5" " 12  " "\xB8\x67\xC5\xE7" " 3456  " "\xA5\xCD\xA9\x52" " 100/100  12px " "\xA4\x51\xA4\x47\xC2\x49\xA6\x72");  // 等級 經驗 生命 十二點字

  // 江湖路遠，刀劍無情。少年離開青石村，踏上尋師之路。
  SetColour(printer16, white, 0, 16);
  // The box runs from (40, top + 396) to (339, top + 460), and PrintWrapped lays out the mixed
  // Chinese and ASCII paragraph inside it.
  SetBox(printer16, 40, top + 396, 339, top + 460);
  PrintWrapped(printer16,
               "\xA6\xBF\xB4\xF2\xB8\xF4\xBB\xB7\xA1\x41\xA4\x4D\xBC\x43\xB5\x4C\xB1\xA1\xA1\x43\xA4\xD6\xA6\x7E\xC2\xF7"
               "\xB6\x7D\xAB\x43\xA5\xDB\xA7\xF8\xA1\x41\xBD\xF1\xA4\x57\xB4\x4D\xAE\x76\xA4\xA7\xB8\xF4\xA1\x43"
               " The road is long; the wrapped text keeps inside its box.");
}

}  // namespace velqara
