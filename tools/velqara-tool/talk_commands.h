#pragma once
// The talk's files in the toolkit: talk files (Map\TlkNNNNN) and Say files
// (ReHearse\Say.NNN) in their text form (dump and pack), the talk's
// pictures (.rap: dump as JSON, render as PNG, pack from PNG).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "velqara-tool/render.h"

namespace velqara::tool {

// True for dump arguments that name a talk file's or a Say file's text form
// (--as talk, --as say, or one FILE named Say.NNN) or a .rap picture
// (--as rap, or one FILE named *.rap).
bool IsTalkDump(const std::vector<std::string>& args);
int DumpTalkCommand(const std::vector<std::string>& args);
// `pack talk|say IN.txt OUT`, `pack rap IN.png OUT.rap`.
bool IsTalkPackKind(const std::string& kind);
int PackTalkCommand(const std::vector<std::string>& args);
extern const char* const kPackTalkUsage;
// `render --as rap [--layout 555|565] FILE OUT.png`.
int RenderTalkPictureCommand(const std::vector<std::string>& args);

// width, height, widthBytes, size, alphaBytes, opaque, transparent; error for
// a file the game would not load.
nlohmann::ordered_json DumpTalkPicture(ByteSpan bytes, std::string& error);
// The picture at its own size with its coverage as alpha, drawn for the
// layout (0 for 555, 2 for 565) as the game converts it.
std::optional<RgbaPicture> RenderTalkPicture(ByteSpan bytes, u32 layout, std::string& error);
// A .rap file from RGBA pixels: colours packed as 565, alpha as coverage.
std::vector<u8> TalkPictureFromRgba(u32 width, u32 height, const std::vector<u8>& rgba);

}  // namespace velqara::tool
