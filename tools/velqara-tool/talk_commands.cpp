/*
 * Routes the talk subcommands: it dumps and packs talk and Say files through their text form, and
 * it dumps, renders and packs .rap pictures. KindOf takes the kind from an explicit "--as" or from
 * the name of a lone file, and IsTalkDump and IsTalkPackKind let the caller choose these handlers.
 * Pictures are read by ParseTalkPicture into a TalkPicture. Its bitmap holds 16-bit pixels after a
 * 4-byte prefix, and its alpha holds one coverage byte per pixel after kAlphaHeaderBytes. Packing
 * goes the other way through Pack565 and EncodeTalkPicture. Unreadable input and bad arguments
 * fail with kBadArguments, and content that cannot be converted or written fails with kFailed.
 */
#include "velqara-tool/talk_commands.h"


#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/files.h"
#include "content/talk_files.h"
#include "core/png.h"
#include "gfx/image_formats.h"
#include "story/talk_picture.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/pack_images.h"

namespace velqara::tool {
namespace {

// Each byte goes through unsigned char, so bytes above 0x7F never reach tolower as negative
// values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "say.007" (any case): a Say file's name.
bool IsSayName(const std::string& file) {
  // Only the last path component counts, and it must be exactly seven characters.
  // "ReHearse/SAY.007" lowers to "say.007" and matches, while "say.07" and "say.0070" do not.
  const std::string name = Lower(std::filesystem::path(file).filename().string());
  return name.size() == 7 && name.starts_with("say.") && std::isdigit(static_cast<unsigned char>(name[4])) &&
         std::isdigit(static_cast<unsigned char>(name[5])) && std::isdigit(static_cast<unsigned char>(name[6]));
}

// This tests the whole path, which gives the same answer as testing its file name, since only the
// ending matters.
bool IsRapName(const std::string& file) { return Lower(file).ends_with(".rap"); }

// An explicit "--as KIND" wins and is returned unchecked, so "--as png" yields "png" and the
// callers filter it. A trailing "--as" with no word after it is ignored. Without "--as", only a
// single argument can imply a kind, through its name.
std::optional<std::string> KindOf(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--as") return args[i + 1];
  if (args.size() == 1 && IsSayName(args[0])) return "say";
  if (args.size() == 1 && IsRapName(args[0])) return "rap";
  return std::nullopt;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. For example, (255, 128, 8) gives 31<<11 |
// 32<<5 | 1 = 0xFC01.
u16 Pack565(u8 r, u8 g, u8 b) { return static_cast<u16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

}  // namespace

const char* const kPackTalkUsage =
    "Usage: velqara-tool pack talk IN.txt OUT\n"
    "       velqara-tool pack say IN.txt OUT\n"
    "       velqara-tool pack rap IN.png OUT.rap\n"
    "\n"
    "talk: a map's talk file (Map\\TlkNNNNN) from the text form `velqara-tool\n"
    "dump --as talk` prints: its passages in order, each opened by a line\n"
    "\"@passage\" (what follows on that line is a comment), then its text.\n"
    "say: a Say file (ReHearse\\Say.NNN) from its text form (dump --as say).\n"
    "The text is UTF-8 with the talk's marks as written (\"/h060 \", \"/nn \",\n"
    "\"/c01 \", \"/g012 \", \"/pp \", \"/oo\"; the byte after a mark's digits is\n"
    "skipped, so write a blank there). A line end is a CR LF in the file, which\n"
    "the talk passes over; \\\\ is a backslash and \\xHH any other byte. A dump\n"
    "packed unchanged gives the file back.\n"
    "rap: a portrait (Root\\NNN.rap) or talk frame (Misc\\Tlk001.rap) from a PNG:\n"
    "colours packed as 565, the PNG's alpha as the picture's coverage. At most\n"
    "640 x 480.\n";

// Any other kind, including an unknown word after "--as", gives false.
bool IsTalkDump(const std::vector<std::string>& args) {
  const auto kind = KindOf(args);
  return kind && (*kind == "talk" || *kind == "say" || *kind == "rap");
}

// IsTalkDump has already limited the kind to three values, so anything other than talk or say is
// handled as rap here.
int DumpTalkCommand(const std::vector<std::string>& args) {
  const std::string kind = KindOf(args).value_or("");
  std::vector<std::string> files;
  // "--as" and the word after it are skipped. Every other argument, options included, counts as a
  // file.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as") ++i;
    else files.push_back(args[i]);
  }
  if (files.size() != 1) return Fail(kBadArguments, "dump --as " + kind + " takes one FILE");
  std::vector<u8> bytes;
  if (!content::ReadFileBytes(files[0], bytes)) return Fail(kBadArguments, "dump: cannot read " + files[0]);
  if (kind == "talk") {
    std::fputs(content::TalkFileToForm(bytes).c_str(), stdout);
  } else if (kind == "say") {
    std::fputs(content::SayFileToForm(bytes).c_str(), stdout);
  } else {
    std::string error;
    nlohmann::ordered_json j;
    j["file"] = files[0];
    j["kind"] = "rap";
    // A parse failure gives an empty object and sets the error, so the error string, not the
    // result, signals the failure.
    const nlohmann::ordered_json fields = DumpTalkPicture(bytes, error);
    if (!error.empty()) return Fail(kFailed, "dump: " + files[0] + ": " + error);
    // update appends the picture's fields after "file" and "kind", which keeps those two first in
    // the ordered output.
    j.update(fields);
    std::printf("%s\n", j.dump(2).c_str());
  }
  return kOk;
}

bool IsTalkPackKind(const std::string& kind) { return kind == "talk" || kind == "say" || kind == "rap"; }

// args[0] is the kind, and args[1] and args[2] are IN and OUT. Help is looked for in every
// position before the count is checked, so "pack rap --help" prints the usage.
int PackTalkCommand(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kPackTalkUsage, stdout);
      return kOk;
    }
  if (args.size() != 3) return Fail(kBadArguments, "pack " + args[0] + " takes IN OUT");
  const std::string& kind = args[0];
  if (kind == "rap") {
    std::string error;
    const auto png = ReadPngRgba(args[1], error);
    if (!png) return Fail(kBadArguments, "pack: " + error);
    // The same bounds keep width and height within u16 for the narrowing done in
    // TalkPictureFromRgba.
    if (png->width == 0 || png->height == 0 || png->width > kTalkPictureMaxWidth || png->height > kTalkPictureMaxHeight)
      return Fail(kFailed, "pack: " + args[1] + " is " + std::to_string(png->width) + " x " + std::to_string(png->height) +
                               "; a talk picture is 1 x 1 to 640 x 480");
    if (!WriteWholeFile(args[2], TalkPictureFromRgba(png->width, png->height, png->pixels))) return Fail(kFailed, "pack: cannot write " + args[2]);
    return kOk;
  }
  std::vector<u8> text;
  if (!content::ReadFileBytes(args[1], text)) return Fail(kBadArguments, "pack: cannot read " + args[1]);
  // The file's bytes are passed as they are, with no UTF-8 check here, so the form parsers see
  // exactly what was written.
  const std::string_view form(reinterpret_cast<const char*>(text.data()), text.size());
  std::string error;
  // The rap case returned above, so any kind other than "talk" is packed as a Say file.
  const auto bytes = kind == "talk" ? content::TalkFileFromForm(form, error) : content::SayFileFromForm(form, error);
  if (!bytes) return Fail(kFailed, "pack: " + args[1] + ": " + error);
  if (!WriteWholeFile(args[2], *bytes)) return Fail(kFailed, "pack: cannot write " + args[2]);
  return kOk;
}

nlohmann::ordered_json DumpTalkPicture(ByteSpan bytes, std::string& error) {
  TalkPicture p;
  if (!ParseTalkPicture(bytes, p, &error)) return {};
  const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
  std::size_t opaque = 0, clear = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Coverage 255 counts as opaque and 0 as transparent, and everything between is blended, so
    // the three counts always sum to n.
    const u8 a = p.alpha[kAlphaHeaderBytes + i];
    opaque += a == 255;
    clear += a == 0;
  }
  nlohmann::ordered_json j;
  j["width"] = p.width;
  j["height"] = p.height;
  // Each pixel takes two bytes, so a picture 640 wide has 1280 bytes per row.
  j["widthBytes"] = p.width * 2;
  j["size"] = bytes.size();
  j["alphaBytes"] = p.alpha.size();
  j["opaque"] = opaque;
  j["transparent"] = clear;
  j["blended"] = n - opaque - clear;
  return j;
}

std::optional<RgbaPicture> RenderTalkPicture(ByteSpan bytes, u32 layout, std::string& error) {
  TalkPicture p;
  if (!ParseTalkPicture(bytes, p, &error)) return std::nullopt;
  // For 555 the bitmap is first converted in place, so the 555 masks below match it. For 565 the
  // stored pixels are read unchanged.
  if (layout == kLayout555) ConvertUiBitmapTo555(p.bitmap);
  std::vector<u16> pixels(static_cast<std::size_t>(p.width) * p.height);
  // Pixels start 4 bytes into the bitmap. LoadU16 reads each one from the byte buffer.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = LoadU16(p.bitmap.data() + 4 + 2 * i);
  const bool is555 = layout == kLayout555;
  RgbaPicture out{p.width, p.height, Rgb16ToRgba(pixels.data(), p.width, p.width, p.height, is555 ? 0x7C00 : 0xF800,
                                                  is555 ? 0x03E0 : 0x07E0, 0x001F)};
  // The alpha from Rgb16ToRgba is overwritten with the picture's own coverage byte for each pixel.
  for (std::size_t i = 0; i < pixels.size(); ++i) out.rgba[i * 4 + 3] = p.alpha[kAlphaHeaderBytes + i];
  return out;
}

// rgba must hold at least 4 x width x height bytes, with four bytes per pixel in R, G, B, A order.
std::vector<u8> TalkPictureFromRgba(u32 width, u32 height, const std::vector<u8>& rgba) {
  const std::size_t n = static_cast<std::size_t>(width) * height;
  std::vector<u16> pixels(n);
  std::vector<u8> alpha(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Colour and alpha are stored apart, and the colour is not premultiplied by the alpha.
    pixels[i] = Pack565(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);
    alpha[i] = rgba[i * 4 + 3];
  }
  return content::EncodeTalkPicture(static_cast<u16>(width), static_cast<u16>(height), pixels, alpha);
}

int RenderTalkPictureCommand(const std::vector<std::string>& args) {
  // Defaults to 565 (layout 2). "--as" and its word are skipped, as in the dump.
  u32 layout = 2;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as") {
      ++i;
    } else if (args[i] == "--layout") {
      if (i + 1 == args.size() || (args[i + 1] != "555" && args[i + 1] != "565")) return Fail(kBadArguments, "render: --layout takes 555 or 565");
      // 555 maps to 0 and 565 to 2, the values RenderTalkPicture compares against kLayout555.
      layout = args[++i] == "555" ? 0 : 2;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "render: unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Fail(kBadArguments, "render --as rap takes FILE OUT.png");
  std::vector<u8> bytes;
  if (!content::ReadFileBytes(positional[0], bytes)) return Fail(kBadArguments, "render: cannot read " + positional[0]);
  std::string error;
  const auto picture = RenderTalkPicture(bytes, layout, error);
  if (!picture) return Fail(kFailed, "render: " + positional[0] + ": " + error);
  if (!WritePngRgba(positional[1], picture->width, picture->height, picture->rgba))
    return Fail(kFailed, "render: cannot write " + positional[1]);
  return kOk;
}

}  // namespace velqara::tool
