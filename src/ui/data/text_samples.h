#pragma once
// A few lines in each of the five printers, Chinese and ASCII, and a
// wrapped paragraph: the placeholder title screen shows them so that the
// fonts can be looked at.
namespace velqara {
// Draws on the current draw page in page coordinates of the virtual page
// (the screen window starts at row 480).
void DrawPrinterSamples();
}  // namespace velqara
