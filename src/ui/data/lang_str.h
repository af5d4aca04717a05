#pragma once
// The interface's own words: Languages\Lang.str, a Big5 text of lines that
// end in CR LF, addressed by line number from 0.
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace velqara {

inline constexpr const char* kLangStrPath = "Languages\\Lang.str";

// Reads the named file (through the data-file locator) and builds the line
// table. Answers 1, or 0 when the file cannot be read (no lines then).
int LoadLangStr(const std::string& name);
// Builds the line table from a file's bytes: a final Ctrl-Z (0x1A) is
// dropped, a missing final CR LF is supplied, and every CR LF ends a line.
void ParseLangStr(std::vector<u8> bytes);
// Line n as a zero-terminated text; an empty text for a line that does not
// exist.
const char* LangLine(i32 n);
// Line n for use as a printf format whose conversions must be exactly
// `conversions`, one letter each in order (e.g. "s" for line 20, "d" for
// lines 38..40; %% and flags, width and precision digits are fine). A line
// that asks for anything else (other conversions, '*', %n, a different
// count) is not safe to format with the caller's arguments: the answer is
// then a plain format of those conversions ("%s", "%d").
const char* LangFormat(i32 n, std::string_view conversions);
// The index of the last line; -1 when nothing is loaded.
i32 LangLastLine();
void FreeLangStr();

}  // namespace velqara
