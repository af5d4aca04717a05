#pragma once
// Writer of story scripts (ReHearse\ScriptNN.db), the inverse of
// story/script_file.h's reader, and the readable text form of a script:
// one command a line, the opcode by name, the caption in UTF-8.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/byte_writer.h"
#include "core/types.h"
#include "story/script_file.h"

namespace velqara::content {

// One 42-byte record.
Bytes EncodeScriptCommand(const ScriptCommand& c);
// A whole file: the header, 150 records (commands past the span's end are
// zeros; more than 150 throw std::invalid_argument), then `trailing`.
Bytes EncodeScriptFile(std::span<const ScriptCommand> commands, std::array<u8, 4> header = {},
                       std::span<const u8> trailing = {});

// A command with up to four arguments, and one with a caption (Big5 bytes,
// at most 21).
ScriptCommand Command(u8 opcode, i32 arg1 = 0, i32 arg2 = 0, i32 arg3 = 0, i32 arg4 = 0);
ScriptCommand CaptionCommand(std::string_view big5);

// The text form:
//
//   # comments and blank lines are skipped
//   header 01020304            the four header bytes (hex), when not zero
//   0 Walk 0 30 40 1           index, name (or OpNN), the arguments
//   5 TypeCaption text="江湖"   arguments left out are 0
//   6 Nop arg5=7 textBytes=... arg5 and a caption that is not plain Big5
//   trailing 0a0b              bytes after the 150 records (hex)
//
// A line's index may be left out (the next command); commands skipped over
// are zeros. The printed form lists the commands up to the last one that is
// not all zero, with trailing zero arguments left out; packing it gives the
// file back (a file shorter than 6304 bytes comes back at full length).
std::string ScriptToText(ByteSpan file);
struct ScriptImage {
  std::array<u8, 4> header{};
  std::array<ScriptCommand, kScriptCommands> commands{};
  Bytes trailing;
};
// None, with `error` naming the line, for a text that is not a script.
std::optional<ScriptImage> ScriptFromText(std::string_view text, std::string& error);
Bytes EncodeScriptImage(const ScriptImage& image);

}  // namespace velqara::content
