/*
 * Dumps and packs the story's files: scripts in their text form, the picture list and story
 * pictures. Scripts go out through content::ScriptToText and come back through ScriptFromText then
 * EncodeScriptImage. Picture lists go to and from JSON through ParsePictureList and
 * EncodePictureList. Story pictures are packed from PNG and rendered back by drawing them with the
 * engine's own drawing into 16-bit buffers. kPictureListLimit and kStoryPictureLimit mark how many
 * bytes the game reads, and the dumps report a file that runs past them.
 */
#include "velqara-tool/story_commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "content/files.h"
#include "content/script_files.h"
#include "content/story_pictures.h"
#include "core/png.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/picture_ops.h"
#include "story/story_picture.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/pack_images.h"

namespace velqara::tool {
namespace {

// Lowercases only the characters of `s`, so `tail` must be given in lower case: "Script01.DB"
// matches ".db", but a tail of ".DB" would match nothing.
bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

}  // namespace

const char* const kPackScriptUsage =
    "Usage: velqara-tool pack script IN.txt OUT.db\n"
    "\n"
    "Writes the story script (ReHearse\\ScriptNN.db) that IN.txt describes, in\n"
    "the text form `velqara-tool dump --as script` prints: one command a line,\n"
    "\"INDEX NAME ARG1 ARG2 ARG3 ARG4\" with arguments left out as 0, then\n"
    "arg5=N and text=\"CAPTION\" (UTF-8; textBytes=HEX for bytes that are not\n"
    "Big5 text); \"header HEX\" and \"trailing HEX\" lines for the bytes around\n"
    "the 150 commands; # starts a comment. The index may be left out (the next\n"
    "command); commands not given are zeros (Nop). A dump packed unchanged\n"
    "gives the file back.\n";

// The first --as that has a value decides alone: "script" gives true and any other value false,
// even for a FILE named *.db. With no such --as, only a single argument ending in .db counts. A
// trailing --as with no value is passed over by the loop.
bool IsScriptDump(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--as") return args[i + 1] == "script";
  return args.size() == 1 && EndsWith(args[0], ".db");
}

int DumpScriptCommand(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  // Each --as drops itself and the value after it; every other argument counts as a file.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as") ++i;
    else files.push_back(args[i]);
  }
  if (files.size() != 1) return Fail(kBadArguments, "dump --as script takes one FILE");
  std::vector<u8> bytes;
  if (!content::ReadFileBytes(files[0], bytes)) return Fail(kBadArguments, "dump: cannot read " + files[0]);
  std::fputs(content::ScriptToText(bytes).c_str(), stdout);
  return kOk;
}

int PackScriptCommand(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kPackScriptUsage, stdout);
      return kOk;
    }
  if (args.size() != 3) return Fail(kBadArguments, "pack script takes IN.txt OUT");
  std::vector<u8> text;
  if (!content::ReadFileBytes(args[1], text)) return Fail(kBadArguments, "pack: cannot read " + args[1]);
  std::string error;
  // The file's bytes are viewed as text unchanged; ScriptFromText fills `error` when the text does
  // not parse.
  const auto image = content::ScriptFromText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), error);
  if (!image) return Fail(kFailed, "pack: " + args[1] + ": " + error);
  if (!WriteWholeFile(args[2], content::EncodeScriptImage(*image))) return Fail(kFailed, "pack: cannot write " + args[2]);
  return kOk;
}

const char* const kPackStoryPictureUsage =
    "Usage: velqara-tool pack story-picture IN.png OUT\n"
    "       velqara-tool pack picture-list IN.json OUT\n"
    "\n"
    "story-picture: writes the story picture (GW\\MP\\MPnnn) of a PNG. The\n"
    "picture's own colours make its palette when they are 256 or fewer, else\n"
    "256 chosen to fit them; alpha 0 is transparent, 255 opaque, and anything\n"
    "between mixes with the screen in 64 steps. `render --as story-picture`\n"
    "draws the file back.\n"
    "\n"
    "picture-list: writes the picture list (GW\\MP\\L1) from the \"lines\" of\n"
    "its `dump` (each with number, x and y, 0..9999), in their order: line k\n"
    "names the picture file GW\\MP\\MPkkk.\n";

int PackStoryPictureCommand(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kPackStoryPictureUsage, stdout);
      return kOk;
    }
  // args[0] is the kind, picture-list or story-picture, so the input is args[1] and the output
  // args[2].
  if (args.size() != 3) return Fail(kBadArguments, "pack " + args[0] + " takes IN OUT");
  if (args[0] == "picture-list") {
    std::ifstream in(args[1]);
    if (!in) return Fail(kBadArguments, "pack: cannot read " + args[1]);
    // Parsing with exceptions off gives a discarded value for text that is not JSON, which the
    // test below turns into an error.
    const auto dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded() || !dump.is_object() || !dump.contains("lines") || !dump["lines"].is_array())
      return Fail(kFailed, "pack: " + args[1] + " is not a picture list's dump (no \"lines\")");
    std::vector<content::PictureListLine> lines;
    for (const auto& l : dump["lines"]) {
      content::PictureListLine line;
      // number, x and y must each be integers from 0 to 9999. The range is tested as i64 before
      // the read as u32, so a negative is refused rather than wrapped. Only these three keys are
      // read: a dump's line and file fields are ignored, and the array order alone decides each
      // line's place.
      for (auto [name, field] : {std::pair{"number", &line.number}, {"x", &line.x}, {"y", &line.y}}) {
        if (!l.contains(name) || !l[name].is_number_integer() || l[name].get<i64>() < 0 || l[name].get<i64>() > 9999)
          return Fail(kFailed, std::string("pack: every line has \"") + name + "\" from 0 to 9999");
        *field = l[name].get<u32>();
      }
      lines.push_back(line);
    }
    const std::string text = content::EncodePictureList(lines);
    if (!WriteWholeFile(args[2], std::span(reinterpret_cast<const u8*>(text.data()), text.size())))
      return Fail(kFailed, "pack: cannot write " + args[2]);
    return kOk;
  }
  std::string error;
  const auto png = ReadPngRgba(args[1], error);
  if (!png) return Fail(kBadArguments, "pack: " + error);
  // Refuses an oversized PNG before encoding: each side must fit in 16 bits, and the pixel count,
  // multiplied in 64 bits, may not exceed kStoryPictureLimit. The encoded bytes are then held to
  // the same limit, since the game reads no more.
  if (png->width > 0xFFFF || png->height > 0xFFFF || u64{png->width} * png->height > kStoryPictureLimit)
    return Fail(kFailed, "pack: " + args[1] + " is larger than a story picture can be");
  const content::Bytes bytes = content::EncodeStoryPicture(content::StoryPictureFromRgba(png->width, png->height, png->pixels));
  if (bytes.size() > kStoryPictureLimit)
    return Fail(kFailed, "pack: the picture takes " + std::to_string(bytes.size()) + " bytes; the game reads at most " +
                             std::to_string(kStoryPictureLimit));
  if (!WriteWholeFile(args[2], bytes)) return Fail(kFailed, "pack: cannot write " + args[2]);
  return kOk;
}

nlohmann::ordered_json DumpPictureList(ByteSpan bytes) {
  nlohmann::ordered_json j;
  j["bytes"] = bytes.size();
  // Set only for a file longer than what the game reads.
  if (bytes.size() > kPictureListLimit) j["bytesRead"] = kPictureListLimit;
  const auto list = ParsePictureList(bytes);
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  // Lines and their file names count from 1, so the first line names StoryPictureFileName(1).
  for (std::size_t i = 0; i < list.size(); ++i)
    lines.push_back({{"line", i + 1},
                     {"number", list[i].number},
                     {"x", list[i].x},
                     {"y", list[i].y},
                     {"file", StoryPictureFileName(static_cast<u32>(i + 1))}});
  j["lines"] = std::move(lines);
  // True when the part the game reads does not end on a whole line, whether the file ends there or
  // the limit falls mid-line.
  j["partialLine"] = std::min<std::size_t>(bytes.size(), kPictureListLimit) % kPictureListLineBytes != 0;
  return j;
}

nlohmann::ordered_json DumpStoryPicture(ByteSpan bytes, std::string& error) {
  const auto h = ReadStoryPictureHeader(bytes);
  if (!h) {
    error = "a story picture has a " + std::to_string(kStoryPictureHeaderBytes) + "-byte header; this file has " +
            std::to_string(bytes.size()) + " bytes";
    return {};
  }
  nlohmann::ordered_json j;
  j["coding"] = h->coding;
  j["xOffset"] = h->xOffset;
  j["yOffset"] = h->yOffset;
  j["width"] = h->width;
  j["height"] = h->height;
  // size is the whole file; bytesRead shows the cap when the file is longer.
  j["size"] = bytes.size();
  if (bytes.size() > kStoryPictureLimit) j["bytesRead"] = kStoryPictureLimit;
  return j;
}

std::optional<RgbaPicture> RenderStoryPicture(ByteSpan bytes, u32 layout, std::string& error) {
  // Works on a copy cut to at most kStoryPictureLimit bytes, so the drawing sees only the bytes
  // the game would read.
  std::vector<u8> picture(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), kStoryPictureLimit)));
  const auto h = ReadStoryPictureHeader(picture);
  if (!h) {
    error = "not a story picture (shorter than its header)";
    return std::nullopt;
  }
  if (h->width == 0 || h->height == 0) {
    error = "the picture is empty (" + std::to_string(h->width) + " x " + std::to_string(h->height) + ")";
    return std::nullopt;
  }
  // One buffer of blend tables is kept across calls and rebuilt on each one. The layout is set
  // first, then the blend and opacity tables are built, then the picture is prepared for that
  // layout, all before any drawing.
  static std::vector<u8> tables(kBlendBlockSize);
  SetSpriteLayout(layout);
  BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
  BuildOpacityTable();
  PrepareStoryPicture(picture, layout);
  const std::size_t count = static_cast<std::size_t>(h->width) * h->height;
  // Each offset goes through HotSpotShift and is negated to give the drawing origin.
  const i32 x = -HotSpotShift(h->xOffset), y = -HotSpotShift(h->yOffset);
  // Fills a width x height buffer with one colour, makes it the clip target and draws the picture
  // into it. It then defines the target again with no buffer, so the engine keeps no pointer to
  // the vector once it is returned.
  auto draw = [&](u16 fill) {
    std::vector<u16> pixels(count, fill);
    DefineClipTarget(kPictureClipTarget, pixels.data(), h->width, h->height);
    SelectClipTarget(kPictureClipTarget);
    DrawRunPicture(x, y, picture);
    DefineClipTarget(kPictureClipTarget, nullptr, 0, 0);
    return pixels;
  };
  // Drawn twice, on black and on white: a pixel still 0x0000 on black and 0xFFFF on white took
  // nothing from the picture, so it gets alpha 0. Every other pixel keeps the colour it has over
  // black.
  const std::vector<u16> black = draw(0x0000), white = draw(0xFFFF);
  RgbaPicture out{h->width, h->height, {}};
  const bool is555 = layout == kLayout555;
  // The masks pick 5-5-5 (red 0x7C00, green 0x03E0) for kLayout555 and 5-6-5 (red 0xF800, green
  // 0x07E0) otherwise; blue is 0x001F in both.
  out.rgba = Rgb16ToRgba(black.data(), h->width, h->width, h->height, is555 ? 0x7C00 : 0xF800, is555 ? 0x03E0 : 0x07E0, 0x001F);
  for (std::size_t i = 0; i < count; ++i)
    if (black[i] == 0x0000 && white[i] == 0xFFFF) out.rgba[i * 4 + 3] = 0;
  return out;
}

}  // namespace velqara::tool
