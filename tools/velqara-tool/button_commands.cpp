/*
 * Reads, draws and writes the two files of a small picture button: the numbered picture set and
 * the numbered animation list. Name tests decide which files count as a button's.
 * DumpButtonAnimation turns a list into JSON. RenderButtonSheet draws every picture of a set into
 * one row. PackButtonPictures and PackButtonAnimation build the files from PNGs or JSON.
 * RenderButtonCommand and PackButtonCommand parse the command line, call these and turn the
 * `error` string each one fills into a Fail exit status: kBadArguments for bad input and kFailed
 * when the work itself fails.
 */
#include "velqara-tool/button_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "content/button_files.h"
#include "content/files.h"
#include "core/png.h"
#include "gfx/image_formats.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/json_bytes.h"
#include "velqara-tool/pack_maps.h"

namespace velqara::tool {
namespace {

using Args = std::vector<std::string>;

// The most pictures one sheet shows.
constexpr u32 kMaxSheetPictures = 4096;

// Lower-cases byte by byte; each char goes through unsigned char first, because std::tolower is
// undefined for negative values other than EOF.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Only the last path component counts, compared without regard to case: the stem, then exactly
// five decimal digits. For example "BTD00012" lowers to "btd00012", whose length 8 is 3 + 5 and
// whose tail is all digits. Callers must pass the stem in lower case.
bool NumberedName(std::string_view path, std::string_view stem) {
  const std::string name = Lower(std::filesystem::path(path).filename().string());
  return name.size() == stem.size() + 5 && name.starts_with(stem) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Any argument equal to --help or -h counts, even one that stands where an option's value would
// go.
bool WantsHelp(const Args& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// Accepts only plain decimal digits, so "+5", "-1" and "0x10" fail, as does the empty string. Zero
// passes; callers that need at least 1 reject it themselves.
std::optional<u32> Number(const std::string& s, u32 max) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // At most ten digits always fit an unsigned long long, so std::stoull cannot throw here.
  const unsigned long long v = std::stoull(s);
  if (v > max) return std::nullopt;
  return static_cast<u32>(v);
}

}  // namespace

// Only the file name is tested; any folder passes.
bool IsButtonPicturesName(std::string_view path) { return NumberedName(path, "btd"); }

// Unlike the picture file, an animation list must also sit directly in a folder named ui, in any
// case.
bool IsButtonAnimationName(std::string_view path) {
  const std::filesystem::path p(path);
  return NumberedName(path, "ani") && Lower(p.parent_path().filename().string()) == "ui";
}

// Parses the list as kButtonAnimationLines lines and adds the button's reading of the values to
// the plain ani-list dump.
nlohmann::ordered_json DumpButtonAnimation(ByteSpan bytes) {
  const std::vector<u8> values = ParseAnimationList(bytes, content::kButtonAnimationLines);
  nlohmann::ordered_json j;
  j["lines"] = content::kButtonAnimationLines;
  j["values"] = values;
  const std::string canonical = content::EncodeAnimationList(values);
  // The raw text is kept as hex only when re-encoding the values would not give back the same
  // bytes, so a pack of an unchanged dump can write the file exactly as it was.
  if (!std::equal(bytes.begin(), bytes.end(), canonical.begin(), canonical.end())) j["textBytes"] = HexOf(bytes);
  // Comment lines give no value, so the counts are the values after the
  // first, whatever lines they stand on.
  std::array<u8, content::kButtonStates> frames{};
  // States 0, 1 and 2 read values 1, 2 and 3, with 0 for any value past the end. Values {5, 2, 0,
  // 3} give counts {2, 0, 3}; values {5} give {0, 0, 0}.
  for (u32 s = 0; s < content::kButtonStates; ++s) frames[s] = 1 + s < values.size() ? values[1 + s] : 0;
  j["stateFrames"] = frames;
  // The cast makes the sum a u32: {2, 0, 3} gives 5 pictures.
  j["pictures"] = static_cast<u32>(frames[0]) + frames[1] + frames[2];
  return j;
}

std::optional<RgbaPicture> RenderButtonSheet(ByteSpan file, const RenderOptions& options, std::string& error) {
  ImageSet set;
  // std::nullopt for the table means the set is read from the single file alone.
  if (!AdoptSetForRender(std::nullopt, file, options, set, error)) return std::nullopt;
  if (set.Count() == 0) {
    error = "the file holds no pictures";
    return std::nullopt;
  }
  // The cap comes before any picture is drawn, which bounds both the drawing loop and the list of
  // pictures held in memory.
  if (set.Count() > kMaxSheetPictures) {
    error = "the file holds " + std::to_string(set.Count()) + " pictures, too many for one sheet";
    return std::nullopt;
  }
  std::vector<RgbaPicture> pictures;
  u32 cellW = 0, cellH = 0;
  for (u32 k = 0; k < set.Count(); ++k) {
    // Each picture is drawn on its own; the first that fails stops the sheet, and its index is put
    // in front of the error.
    auto p = RenderSetPicture(std::nullopt, file, k, options, error);
    if (!p) {
      error = "picture " + std::to_string(k) + ": " + error;
      return std::nullopt;
    }
    // Width and height are maximised separately: pictures of 30x20 and 24x28 give 30x28 cells.
    cellW = std::max(cellW, p->width);
    cellH = std::max(cellH, p->height);
    pictures.push_back(std::move(*p));
  }
  // The pixel count is taken in 64 bits and tested before the sheet is allocated.
  if (static_cast<u64>(cellW) * pictures.size() * cellH > options.maxPixels) {
    error = "the sheet would be too large";
    return std::nullopt;
  }
  RgbaPicture sheet{cellW * static_cast<u32>(pictures.size()), cellH, {}};
  // Zero bytes make every pixel transparent black, which is what is left where no picture draws.
  sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 0);
  // The background is read as 0xRRGGBB and written fully opaque into every pixel.
  if (options.background)
    for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
      sheet.rgba[i] = static_cast<u8>(*options.background >> 16);
      sheet.rgba[i + 1] = static_cast<u8>(*options.background >> 8);
      sheet.rgba[i + 2] = static_cast<u8>(*options.background);
      sheet.rgba[i + 3] = 255;
    }
  // Picture k goes row by row into the top-left corner of its cell, which starts at column k *
  // cellW; a smaller picture leaves the rest of its cell as it was filled.
  for (std::size_t k = 0; k < pictures.size(); ++k)
    for (u32 y = 0; y < pictures[k].height; ++y)
      std::copy_n(&pictures[k].rgba[static_cast<std::size_t>(y) * pictures[k].width * 4], pictures[k].width * 4,
                  &sheet.rgba[(static_cast<std::size_t>(y) * sheet.width + k * cellW) * 4]);
  return sheet;
}

std::optional<content::Bytes> PackButtonPictures(const std::vector<RgbaImage>& pngs, std::optional<u32> frames,
                                                 std::string& error) {
  std::vector<RgbaImage> cut;
  if (frames) {
    // --frames needs exactly one PNG whose width divides evenly: a 96-pixel sheet with 3 frames
    // gives cells of 32.
    if (pngs.size() != 1 || *frames == 0 || pngs[0].width % *frames != 0) {
      error = "--frames N cuts one picture into N cells of equal width";
      return std::nullopt;
    }
    // Cell f copies columns f * w to f * w + w - 1 of every row, at the sheet's full height.
    const u32 w = pngs[0].width / *frames;
    for (u32 f = 0; f < *frames; ++f) {
      RgbaImage c{w, pngs[0].height, {}};
      c.pixels.resize(static_cast<std::size_t>(w) * c.height * 4);
      for (u32 y = 0; y < c.height; ++y)
        std::copy_n(&pngs[0].pixels[(static_cast<std::size_t>(y) * pngs[0].width + f * w) * 4], w * 4,
                    &c.pixels[static_cast<std::size_t>(y) * w * 4]);
      cut.push_back(std::move(c));
    }
  }
  // The reference picks the cut cells or the PNGs as given; `cut` lives until the function
  // returns, so the reference stays valid.
  const std::vector<RgbaImage>& source = frames ? cut : pngs;
  if (source.empty()) {
    error = "a button needs at least one picture";
    return std::nullopt;
  }
  std::vector<content::ButtonPicture> pictures;
  for (const RgbaImage& png : source) {
    content::ButtonPicture p;
    // Each picture gets its own zeroed 256-entry palette, which Quantise fills while it maps the
    // pixels to indices.
    std::array<u16, 256> palette{};
    p.image = content::IndexedImage(png.width, png.height);
    // The image is sized first, then its pixels are replaced by the indices Quantise returns.
    p.image.pixels = Quantise(png, palette, 0);
    p.palette = palette;
    pictures.push_back(std::move(p));
  }
  // BuildButtonPictures reports bad pictures by throwing std::invalid_argument, and that becomes
  // `error`; any other exception propagates.
  try {
    return content::BuildButtonPictures(pictures);
  } catch (const std::invalid_argument& e) {
    error = e.what();
    return std::nullopt;
  }
}

std::optional<content::Bytes> PackButtonAnimation(const nlohmann::json& j, std::string& error) {
  // The JSON must be an object holding at least one of the two keys.
  if (!j.is_object() || (!j.contains("values") && !j.contains("stateFrames"))) {
    error = "a button's animation is \"stateFrames\", the frame counts of states 0, 1 and 2, or a dump's \"values\"";
    return std::nullopt;
  }
  std::optional<std::array<u8, content::kButtonStates>> frames;
  if (j.contains("stateFrames")) {
    const nlohmann::json& f = j["stateFrames"];
    // "stateFrames" must be an array of exactly kButtonStates entries.
    if (!f.is_array() || f.size() != content::kButtonStates) {
      error = "\"stateFrames\" holds three frame counts, of states 0, 1 and 2";
      return std::nullopt;
    }
    frames.emplace();
    for (u32 s = 0; s < content::kButtonStates; ++s) {
      // Each count must be a JSON integer from 0 to 255; a float such as 2.0 is refused.
      if (!f[s].is_number_integer() || f[s].get<i64>() < 0 || f[s].get<i64>() > 255) {
        error = "a state's frame count runs from 0 to 255";
        return std::nullopt;
      }
      (*frames)[s] = static_cast<u8>(f[s].get<i64>());
    }
  }
  // Here "stateFrames" must be present (the first check needs one of the two keys), so `frames` is
  // set and the list is encoded from the counts alone.
  if (!j.contains("values")) {
    const std::string text = content::EncodeButtonAnimation(*frames);
    return content::Bytes(text.begin(), text.end());
  }
  // A dump: its values, with the counts as "stateFrames" has them (an edit
  // of either shows).
  nlohmann::json dump = j;
  // Counts and values are reconciled only when both are given and "values" is an array; otherwise
  // the dump goes on as it is.
  if (frames && dump["values"].is_array()) {
    nlohmann::json& values = dump["values"];
    // The counts as the values give them (0 past their end): only an edit
    // of the counts changes the values.
    bool edited = false;
    // Each given count (0 past the end of "values") is compared with "stateFrames". With values
    // [5, 2, 0, 3] and counts [2, 0, 3] nothing differs, so the dump reaches the ani-list packer
    // untouched.
    for (u32 s = 0; s < content::kButtonStates; ++s) {
      const nlohmann::json given = 1 + s < values.size() ? values[1 + s] : nlohmann::json(0);
      edited = edited || given != nlohmann::json((*frames)[s]);
    }
    if (edited) {
      while (values.size() < 1 + content::kButtonStates) values.push_back(0);
      for (u32 s = 0; s < content::kButtonStates; ++s) values[1 + s] = (*frames)[s];
    }
  }
  // The edited or untouched dump is packed the same way as any ani-list dump.
  return PackMapKind("ani-list", dump, error);
}

// ---------------------------------------------------------------- commands

const char* const kRenderButtonUsage =
    "Usage: velqara-tool render [--as button-pictures] [--layout 555|565] [--background RRGGBB]\n"
    "                           [--scale K] FILE OUT.png\n"
    "\n"
    "Draws every picture of a button's picture file (ui\\btdNNNNN, known by its\n"
    "name) side by side in one row, each in a cell as large as the largest, as\n"
    "the button draws them; undrawn pixels have alpha 0 unless --background\n"
    "gives a colour. --scale K draws every pixel K x K (1..16). The sheet at\n"
    "scale 1 packs back with `pack button-pictures --frames N`.\n";

const char* const kPackButtonUsage =
    "Usage: velqara-tool pack button-pictures [--frames N] IN.png... OUT\n"
    "       velqara-tool pack button-animation IN.json OUT\n"
    "       velqara-tool pack button-animation --states N0,N1,N2 OUT\n"
    "\n"
    "button-pictures writes a button's picture file (ui\\btdNNNNN): one palette\n"
    "sprite for each PNG, in order, drawn from its top-left pixel, its colours\n"
    "cut to 255 by median cut when it has more; alpha below 16 is transparent.\n"
    "With --frames N one PNG is a row of N equal cells (the sheet `render`\n"
    "draws). A button's pictures are state 0's frames, then state 1's, then\n"
    "state 2's (under the mouse).\n"
    "\n"
    "button-animation writes a button's animation list (ui\\aniNNNNN): from a\n"
    "dump of one (its values, or its own text while they are unchanged), from\n"
    "a JSON object with \"stateFrames\": [N0, N1, N2], or from --states: the\n"
    "frame counts of states 0, 1 and 2, after a first line with their total.\n";

// Decides whether a render command line belongs here without --as. Any --as sends it elsewhere,
// and the value after --layout, --background or --scale is skipped so it is not taken as a file.
// Other dash arguments are ignored. The line needs exactly two files, the first named like a
// button's pictures.
bool IsButtonRender(const Args& args) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as") return false;
    if (args[i] == "--layout" || args[i] == "--background" || args[i] == "--scale") ++i;
    else if (args[i].empty() || args[i][0] != '-') positional.push_back(args[i]);
  }
  return positional.size() == 2 && IsButtonPicturesName(positional[0]);
}

int RenderButtonCommand(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kRenderButtonUsage, stdout);
    return kOk;
  }
  RenderOptions options;
  u32 scale = 1;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Whether an argument follows; each value option checks it before reading args[i + 1].
    const bool value = i + 1 < args.size();
    if (a == "--as") {
      // --as accepts only button-pictures; ++i consumes the value only when one exists.
      if (!value || args[++i] != "button-pictures") return Fail(kBadArguments, "render: --as button-pictures");
    } else if (a == "--layout") {
      if (!value || (args[i + 1] != "555" && args[i + 1] != "565")) return Fail(kBadArguments, "render: --layout takes 555 or 565");
      // The value was checked as 555 or 565 first, so only these two are read here.
      options.layout = args[++i] == "555" ? kLayout555 : kLayout565;
    } else if (a == "--background") {
      // A missing value becomes the empty string, which the length test then refuses; one leading
      // '#' is allowed.
      std::string hex = value ? args[++i] : "";
      if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
      if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return Fail(kBadArguments, "render: --background takes a colour RRGGBB");
      // After the test the text is exactly six hex digits, so std::stoul cannot throw and the
      // value fits in 24 bits.
      options.background = static_cast<u32>(std::stoul(hex, nullptr, 16));
    } else if (a == "--scale") {
      const auto k = value ? Number(args[++i], 16) : std::nullopt;
      // Number caps the factor at 16, and zero is refused here, which leaves 1 to 16.
      if (!k || *k == 0) return Fail(kBadArguments, "render: --scale takes a factor from 1 to 16");
      scale = *k;
    } else if (!a.empty() && a[0] == '-') {
      return Fail(kBadArguments, "render: unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return Fail(kBadArguments, "render --as button-pictures takes FILE OUT.png");
  std::vector<u8> bytes;
  // A file that cannot be read counts as a bad argument; a failing render or write gives kFailed.
  if (!content::ReadFileBytes(positional[0], bytes)) return Fail(kBadArguments, "render: cannot read " + positional[0]);
  std::string error;
  const auto sheet = RenderButtonSheet(bytes, options, error);
  if (!sheet) return Fail(kFailed, "render: " + positional[0] + ": " + error);
  // The maxPixels test in RenderButtonSheet sees the sheet before this scaling.
  const RgbaPicture out = ScaleRgba(*sheet, scale);
  if (!WritePngRgba(positional[1], out.width, out.height, out.rgba)) return Fail(kFailed, "render: cannot write " + positional[1]);
  return kOk;
}

bool IsButtonPackKind(const std::string& kind) { return kind == "button-pictures" || kind == "button-animation"; }

// args[0] must hold the kind; the caller guarantees at least one argument. Help is checked before
// the kind is used.
int PackButtonCommand(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kPackButtonUsage, stdout);
    return kOk;
  }
  const std::string& kind = args[0];
  std::optional<u32> frames;
  std::optional<std::string> states;
  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Each option belongs to one kind: --frames given to button-animation, or --states to
    // button-pictures, falls through to the unknown-option error.
    if (args[i] == "--frames" && kind == "button-pictures") {
      // A missing value or zero fails, so N runs from 1 to 65535.
      frames = i + 1 < args.size() ? Number(args[++i], 65535) : std::nullopt;
      if (!frames || *frames == 0) return Fail(kBadArguments, "pack: --frames takes a count from 1 to 65535");
    } else if (args[i] == "--states" && kind == "button-animation") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "pack: --states takes N0,N1,N2");
      // The text is kept as it is and split only once the kind is known to be button-animation.
      states = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "pack: unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  std::string error;
  std::optional<content::Bytes> bytes;
  if (kind == "button-pictures") {
    // The last file is always OUT; every file before it is an input PNG, read in order.
    if (positional.size() < 2) return Fail(kBadArguments, "pack button-pictures takes IN.png... OUT");
    std::vector<RgbaImage> pngs;
    // The first PNG that cannot be read stops the command before anything is packed.
    for (std::size_t i = 0; i + 1 < positional.size(); ++i) {
      auto png = ReadPngRgba(positional[i], error);
      if (!png) return Fail(kBadArguments, "pack: " + error);
      pngs.push_back(std::move(*png));
    }
    bytes = PackButtonPictures(pngs, frames, error);
  } else {
    nlohmann::json j;
    if (states) {
      if (positional.size() != 1) return Fail(kBadArguments, "pack button-animation --states N0,N1,N2 takes OUT");
      j["stateFrames"] = nlohmann::json::array();
      std::size_t at = 0;
      // `at <= size` also reads the field after the last comma, so "1,2," fails on its empty
      // field. "2,0,3" yields "2", then "0", then "3"; after the last field `at` is 6, past the
      // size 5, and the loop ends. The number of counts is checked later by PackButtonAnimation.
      while (at <= states->size()) {
        const std::size_t comma = std::min(states->find(',', at), states->size());
        const auto n = Number(states->substr(at, comma - at), 255);
        if (!n) return Fail(kBadArguments, "pack: --states takes three counts 0..255, N0,N1,N2");
        j["stateFrames"].push_back(*n);
        at = comma + 1;
      }
    } else {
      if (positional.size() != 2) return Fail(kBadArguments, "pack button-animation takes IN.json OUT");
      std::ifstream in(positional[0], std::ios::binary);
      if (!in) return Fail(kBadArguments, "pack: cannot read " + positional[0]);
      // Parsing without exceptions gives a discarded value on bad JSON, which the next line turns
      // into an error.
      j = nlohmann::json::parse(in, nullptr, false);
      if (j.is_discarded()) return Fail(kBadArguments, "pack: " + positional[0] + " is not JSON");
    }
    bytes = PackButtonAnimation(j, error);
  }
  if (!bytes) return Fail(kFailed, "pack: " + error);
  // OUT is the last file in every form of the command.
  if (!WriteWholeFile(positional.back(), *bytes)) return Fail(kFailed, "pack: cannot write " + positional.back());
  return kOk;
}

}  // namespace velqara::tool
