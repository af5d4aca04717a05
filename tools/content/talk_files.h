#pragma once
// The talk's files for writers: the readable text form of talk text (a Say
// file "ReHearse\Say.NNN", a passage of a map's talk file "Map\TlkNNNNN")
// and the writer of the talk's pictures (".rap": portraits "Root\NNN.rap",
// talk frames "Misc\Tlk001.rap" and "Misc\Tlk002.rap").
//
// Text form: UTF-8 with the marks as written ("/h060 ", "/nn ", "/oo"). A
// line end stands for CR LF in the file, which the talk skips, so a writer
// may break lines anywhere; "\\" is a backslash and "\xHH" any byte the
// Big5 text cannot give (a lone CR or LF, control bytes, a half character).
//
// A talk file's form is its passages in file order, each opened by a line
// "@passage" (a comment " # at OFFSET" after it is ignored), its text on the
// lines that follow up to the next "@passage" line; a text line that starts
// with '@' is written "\x40...". Blank lines and '#' lines before the first
// passage are comments. "@trailing HEX" keeps bytes after the last whole
// passage. Packing a dump gives the file back byte for byte.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/byte_writer.h"
#include "core/types.h"

namespace velqara::content {

// Talk text bytes as text (no final line end added).
std::string TalkTextToForm(std::span<const u8> text);
// None, with `error` saying where, for a form with a character that has no
// Big5 form or a bad escape.
std::optional<Bytes> TalkTextFromForm(std::string_view form, std::string& error);

// A Say file: its text, then one line end. Packing strips one final line end.
std::string SayFileToForm(std::span<const u8> file);
std::optional<Bytes> SayFileFromForm(std::string_view form, std::string& error);

// A talk file (passages of a u32 length and its bytes, back to back).
std::string TalkFileToForm(std::span<const u8> file);
std::optional<Bytes> TalkFileFromForm(std::string_view form, std::string& error);

// A .rap picture: width x height pixels (565, row after row) and their
// coverage (0 transparent .. 255 opaque). The alpha plane's 4-byte header
// holds the width in pixels and the height. Throws std::invalid_argument for
// sizes the pixels and coverage do not match.
Bytes EncodeTalkPicture(u16 width, u16 height, std::span<const u16> pixels, std::span<const u8> alpha);

}  // namespace velqara::content
