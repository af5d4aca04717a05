#pragma once
// Pictures in the toolkit: TGA files (dump, render, pack from PNG) and image
// sets taken apart into PNG pictures plus a JSON description and packed back
// (`unpack-imageset`, `pack imageset`).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"

namespace velqara::tool {

// width, height, pixelBytes; "header" (hex) when the 18 header bytes are not
// the ones the toolkit writes for that size, "trailing" (hex) past the
// pixels. An error for a file too short for its header or its pixels.
nlohmann::ordered_json DumpTga(ByteSpan bytes, std::string& error);

// `render --as tga FILE OUT.png`, `pack tga IN.png OUT [--like DUMP.json]`,
// `unpack-imageset ...`, `pack imageset ...` (arguments after the command).
int RenderTgaCommand(const std::vector<std::string>& args);
int PackTgaCommand(const std::vector<std::string>& args);
int UnpackImageSetCommand(const std::vector<std::string>& args);
int PackImageSetCommand(const std::vector<std::string>& args);
extern const char* const kUnpackImageSetUsage;
extern const char* const kPackImageSetUsage;
extern const char* const kPackTgaUsage;

}  // namespace velqara::tool
