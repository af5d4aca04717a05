#pragma once
// The small picture buttons' files in the toolkit: the pictures
// "ui\btdNNNNN" (a single-file image set of palette sprites drawn from
// their top-left pixel) and the animation list "ui\aniNNNNN" (eight lines,
// the frame counts of states 0, 1 and 2 after a first value). Dumps,
// a render of the pictures as one sheet, and packs from PNG and numbers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/byte_writer.h"
#include "core/bytes.h"
#include "velqara-tool/pack_images.h"
#include "velqara-tool/render.h"

namespace velqara::tool {

// btd and five digits; ani and five digits in a folder named ui (any case).
bool IsButtonPicturesName(std::string_view path);
bool IsButtonAnimationName(std::string_view path);

// The animation list's dump (lines, values, textBytes as for ani-list) with
// the button's reading of it: stateFrames (states 0, 1, 2) and pictures,
// the pictures the three states draw between them.
nlohmann::ordered_json DumpButtonAnimation(ByteSpan bytes);

// Every picture side by side in one row, each in a cell as large as the
// largest, drawn as the button draws it; undrawn pixels clear (or the
// background). None, with `error`, for a file with no pictures or one that
// cannot be drawn.
std::optional<RgbaPicture> RenderButtonSheet(ByteSpan file, const RenderOptions& options, std::string& error);

// The picture file from PNG pictures, in order; with `frames`, the one
// picture is a row of that many equal cells (a sheet as the render draws
// it). Alpha below 16 is transparent. None, with `error`, for no pictures,
// a sheet whose width does not divide, or a picture too large.
std::optional<content::Bytes> PackButtonPictures(const std::vector<RgbaImage>& pngs, std::optional<u32> frames,
                                                 std::string& error);
// The animation list from a dump (its values; its text when they are
// unchanged) or from "stateFrames" alone (three counts).
std::optional<content::Bytes> PackButtonAnimation(const nlohmann::json& j, std::string& error);

// `render [--as button-pictures] FILE OUT.png`, true for render arguments
// without --as whose one FILE is named like a button's pictures.
bool IsButtonRender(const std::vector<std::string>& args);
int RenderButtonCommand(const std::vector<std::string>& args);
// `pack button-pictures|button-animation ...` (the kind first).
bool IsButtonPackKind(const std::string& kind);
int PackButtonCommand(const std::vector<std::string>& args);
extern const char* const kRenderButtonUsage;
extern const char* const kPackButtonUsage;

}  // namespace velqara::tool
