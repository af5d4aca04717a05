/*
 * Implements the interface-file commands: dumps that report the headers and soundness of indexed
 * files, LZO files, icon tables and UI bitmaps as ordered JSON; a render command that decodes one
 * of those pictures to RGBA and writes a PNG; and a pack command that builds such files from raw
 * files, PNGs or a JSON list. Both commands look for --help first, then parse options into a kind
 * and a list of paths, read input through ReadBytes or ReadPng, and turn every error into an exit
 * status through Fail. Pictures pass between the content decoders, the encoders and the PNG
 * helpers here as content::UiPicture: 565 pixels plus an optional per-pixel opaque mask.
 */
#include "velqara-tool/ui_commands.h"

#include <png.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "content/files.h"
#include "content/ui_files.h"
#include "core/png.h"
#include "ui/base/file_services.h"
#include "velqara-tool/exit_status.h"

namespace velqara::tool {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Reads the whole file into `bytes`. Answers false for a directory, for a file that cannot be
// opened, or for a hard read error.
bool ReadBytes(const std::string& file, std::vector<u8>& bytes) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Only badbit counts as failure, because reaching the end of the file is how the copy normally
  // stops.
  return !in.bad();
}

// Gives the status's name for the dumps' "status" field. The empty string is reached only by a
// value outside the three listed.
const char* StatusName(LzoStatus s) {
  switch (s) {
    case LzoStatus::Ok: return "ok";
    case LzoStatus::Short: return "short";
    case LzoStatus::Damaged: return "damaged";
  }
  return "";
}

// RGBA of a 565 picture: opaque pixels alpha 255, the others alpha 0.
std::vector<u8> ToRgba(const content::UiPicture& p) {
  // The buffer starts all zero, so a pixel that the mask skips stays black with alpha 0. An empty
  // mask means every pixel is drawn.
  std::vector<u8> rgba(static_cast<std::size_t>(p.width) * p.height * 4, 0);
  // The mask is indexed by the same k as the pixels, so when a mask is present it runs pixel for
  // pixel in the same row-major order.
  for (std::size_t k = 0; k < p.pixels.size(); ++k) {
    if (!p.opaque.empty() && !p.opaque[k]) continue;
    const u16 v = p.pixels[k];
    // v >> 11 takes the top five bits (red), (v >> 5) & 0x3F takes the middle six (green) and v &
    // 0x1F the low five (blue). For example, 0xF800 gives red 31, green 0 and blue 0 before
    // widening.
    rgba[k * 4 + 0] = WidenChannel(v >> 11, 5);
    rgba[k * 4 + 1] = WidenChannel((v >> 5) & 0x3F, 6);
    rgba[k * 4 + 2] = WidenChannel(v & 0x1F, 5);
    rgba[k * 4 + 3] = 255;
  }
  return rgba;
}

// Pastes `p` into a sheet of `sheetWidth` pixels per row at (x, y).
void Paste(std::vector<u8>& sheet, u32 sheetWidth, const content::UiPicture& p, u32 x, u32 y) {
  // Copies every channel, alpha 0 included, so a later paste overwrites whatever lies beneath it.
  // There is no bounds check: the caller must size the sheet so that p fits at (x, y).
  const auto rgba = ToRgba(p);
  for (u32 j = 0; j < p.height; ++j)
    for (u32 i = 0; i < p.width; ++i)
      for (int c = 0; c < 4; ++c)
        sheet[((static_cast<std::size_t>(y) + j) * sheetWidth + x + i) * 4 + c] = rgba[(static_cast<std::size_t>(j) * p.width + i) * 4 + c];
}

// An icon holds either kind of picture, and runBitmap picks the decoder that matches.
content::UiPicture DecodeIcon(const Icon& icon) {
  return icon.runBitmap ? content::DecodeUiRunBitmap(icon.image) : content::DecodeUiBitmap(icon.image);
}

// Uses libpng's simplified API to turn any PNG into 8-bit RGBA, with a row stride of 0 meaning
// packed rows. Each pixel becomes 565 and is opaque when its alpha is at least 128, so alpha 127
// is transparent and alpha 128 is opaque. The mask is always filled, and callers clear it for
// plain bitmaps.
std::optional<content::UiPicture> ReadPng(const std::string& file, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    error = "cannot read " + file + " as PNG";
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<u8> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    error = "cannot read " + file + " as PNG";
    return std::nullopt;
  }
  content::UiPicture p;
  p.width = image.width;
  p.height = image.height;
  for (std::size_t k = 0; k < rgba.size() / 4; ++k) {
    p.pixels.push_back(content::To565(rgba[k * 4], rgba[k * 4 + 1], rgba[k * 4 + 2]));
    p.opaque.push_back(rgba[k * 4 + 3] >= 128 ? 1 : 0);
  }
  return p;
}

const char* const kRenderUsage =
    "Usage: velqara-tool render --as KIND [--lzo] [--index N] FILE OUT.png\n"
    "\n"
    "Draws an interface picture as an 8-bit RGBA PNG; pixels the picture leaves\n"
    "transparent get alpha 0.\n"
    "\n"
    "Kinds:\n"
    "  ui-bitmap      a UI bitmap (every pixel drawn)\n"
    "  ui-run-bitmap  a UI run bitmap (Forms\\Cursor.rle, Forms\\0117u.rle ...)\n"
    "  icons          the icon table (Forms\\Icons.bin): all icons side by side,\n"
    "                 or icon N alone with --index N\n"
    "  frame          the nine coverage tiles of Forms\\0000.bin put together as a\n"
    "                 framed highlight of 5 x 3 tiles, in the highlight's purple\n"
    "                 with the coverage as alpha\n"
    "\n"
    "--lzo  the FILE is an LZO file (the form pictures Forms\\Form00.bin ...,\n"
    "       Forms\\T01.bin, Forms\\S01.bin): unpack it first\n";

const char* const kPackUsage =
    "Usage: velqara-tool pack --as KIND [--best] [--lzo] OUT INPUT...\n"
    "\n"
    "Writes OUT from its parts. Kinds:\n"
    "  indexed        OUT ENTRY...   an indexed file of the given files, in order\n"
    "  lzo            OUT FILE       an LZO file of FILE (--best: the slower,\n"
    "                                tighter compressor)\n"
    "  ui-bitmap      OUT PNG        a UI bitmap of the PNG (alpha ignored)\n"
    "  ui-run-bitmap  OUT PNG        a UI run bitmap; pixels of alpha below 128\n"
    "                                are left transparent\n"
    "                 with --lzo either of the two is written as an LZO file\n"
    "                 (the form pictures are; --best packs tighter)\n"
    "  icons          OUT JSON       an icon table from a list such as\n"
    "                 {\"icons\": [{\"x\": 1, \"y\": 1, \"image\": \"gourd.png\",\n"
    "                 \"kind\": \"run-bitmap\"}]} (kind bitmap or run-bitmap; image\n"
    "                 paths relative to the JSON file)\n";

}  // namespace

// Reads a u16 count at byte 0 and then a u32 offset per entry at 2 + 4 * i, so entry 3's offset is
// at byte 14. "count" is null when the count cannot be read. An entry gets "offset" only when its
// offset can be read, and gets "size" from FindIndexedEntry, or "damaged" when that finds nothing.
nlohmann::ordered_json DumpIndexedFile(ByteSpan bytes) {
  nlohmann::ordered_json j;
  u16 count = 0;
  if (!ReadU16(bytes, 0, count)) {
    j["count"] = nullptr;
    return j;
  }
  j["count"] = count;
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (u32 i = 0; i < count; ++i) {
    nlohmann::ordered_json e;
    e["index"] = i;
    u32 start = 0;
    if (ReadU32(bytes, 2 + 4 * static_cast<std::size_t>(i), start)) e["offset"] = start;
    if (const auto entry = FindIndexedEntry(bytes, i)) {
      e["size"] = entry->size();
    } else {
      e["damaged"] = true;
    }
    entries.push_back(std::move(e));
  }
  j["entries"] = std::move(entries);
  return j;
}

// The two header sizes are reported whenever they can be read, whatever the unpack does. The byte
// count and the truncated flag appear only for a status of ok.
nlohmann::ordered_json DumpLzoFile(ByteSpan bytes) {
  nlohmann::ordered_json j;
  u32 packed = 0, unpacked = 0;
  if (ReadU32(bytes, 0, packed)) j["packedSize"] = packed;
  if (ReadU32(bytes, 4, unpacked)) j["unpackedSize"] = unpacked;
  const LzoUnpackResult r = UnpackLzo(bytes);
  j["status"] = StatusName(r.status);
  if (r.status == LzoStatus::Ok) {
    j["unpackedBytes"] = r.bytes.size();
    j["truncated"] = r.truncated;
  }
  return j;
}

// On failure the function fills `error` and answers empty JSON. Callers must check `error`, not
// the JSON.
nlohmann::ordered_json DumpIconTable(ByteSpan bytes, std::string& error) {
  const auto table = ParseIconTable(bytes);
  if (!table) {
    error = "an icon table starts with a u16 count and count + 1 u32 offsets; this file has " +
            std::to_string(bytes.size()) + " bytes";
    return {};
  }
  nlohmann::ordered_json j;
  j["count"] = table->icons.size();
  j["complete"] = table->complete;
  nlohmann::ordered_json icons = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < table->icons.size(); ++i) {
    const Icon& icon = table->icons[i];
    nlohmann::ordered_json e;
    e["index"] = i;
    // An entry with an empty image is listed as missing, with no position, size or kind.
    if (icon.image.empty()) {
      e["missing"] = true;
    } else {
      e["x"] = icon.x;
      e["y"] = icon.y;
      e["width"] = icon.width;
      e["height"] = icon.height;
      e["kind"] = icon.runBitmap ? "run-bitmap" : "bitmap";
      e["imageBytes"] = icon.image.size();
    }
    icons.push_back(std::move(e));
  }
  j["icons"] = std::move(icons);
  return j;
}

nlohmann::ordered_json DumpUiBitmap(ByteSpan bytes, std::string& error) {
  u16 widthBytes = 0, height = 0;
  if (!ReadU16(bytes, 0, widthBytes) || !ReadU16(bytes, 2, height)) {
    error = "a UI bitmap starts with a 4-byte header; this file has " + std::to_string(bytes.size()) + " bytes";
    return {};
  }
  nlohmann::ordered_json j;
  j["widthBytes"] = widthBytes;
  // Each pixel takes two bytes (565), so a widthBytes of 640 means 320 pixels.
  j["width"] = widthBytes / 2;
  j["height"] = height;
  j["pixelBytes"] = bytes.size() - 4;
  // Complete when the bytes after the 4-byte header cover widthBytes * height. For example, 640 by
  // 2 rows needs 1280 bytes.
  j["complete"] = bytes.size() - 4 >= static_cast<std::size_t>(widthBytes) * height;
  return j;
}

nlohmann::ordered_json DumpUiRunBitmap(ByteSpan bytes, std::string& error) {
  u16 widthBytes = 0, height = 0;
  if (!ReadU16(bytes, 0, widthBytes) || !ReadU16(bytes, 2, height)) {
    error = "a UI run bitmap starts with a 4-byte header; this file has " + std::to_string(bytes.size()) + " bytes";
    return {};
  }
  nlohmann::ordered_json j;
  j["widthBytes"] = widthBytes;
  j["width"] = widthBytes / 2;
  j["height"] = height;
  // A run bitmap can only be checked by decoding it in full. Any exception marks it incomplete,
  // and the exception's message is kept as "problem".
  try {
    const content::UiPicture p = content::DecodeUiRunBitmap(bytes);
    std::size_t opaque = 0;
    for (u8 o : p.opaque) opaque += o;
    j["opaquePixels"] = opaque;
    j["complete"] = true;
  } catch (const std::exception& e) {
    j["complete"] = false;
    j["problem"] = e.what();
  }
  return j;
}

int RenderCommand(const Args& args) {
  // --help or -h anywhere among the arguments prints the usage before any other argument is looked
  // at.
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kRenderUsage, stdout);
      return kOk;
    }
  std::string kind;
  bool lzo = false;
  std::optional<std::size_t> index;
  Args files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option that needs a value but comes last fails this test and falls to the unknown-option
    // branch, because it starts with '-'.
    if (args[i] == "--as" && i + 1 < args.size()) {
      kind = args[++i];
    } else if (args[i] == "--lzo") {
      lzo = true;
    } else if (args[i] == "--index" && i + 1 < args.size()) {
      const std::string& n = args[++i];
      // At most five digits and no sign, so stoul cannot overflow: "12" passes, while "-1" and
      // "123456" are refused.
      if (n.empty() || n.size() > 5 || n.find_first_not_of("0123456789") != std::string::npos)
        return Fail(kBadArguments, "render: --index takes a number, not '" + n + "'");
      index = std::stoul(n);
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "render: unknown option " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (kind.empty()) return Fail(kBadArguments, "render: name the picture's kind with --as KIND");
  if (files.size() != 2) return Fail(kBadArguments, "render takes FILE and OUT.png");
  std::vector<u8> bytes;
  if (!ReadBytes(files[0], bytes)) return Fail(kBadArguments, "render: cannot read " + files[0]);
  if (lzo) {
    LzoUnpackResult r = UnpackLzo(bytes);
    // Only a full unpack is accepted; Short and Damaged are both refused.
    if (r.status != LzoStatus::Ok) return Fail(kFailed, "render: " + files[0] + " is not a whole LZO file");
    bytes = std::move(r.bytes);
  }
  u32 width = 0, height = 0;
  std::vector<u8> rgba;
  // The decoders throw on malformed data. The catch below reports that as bad arguments, naming
  // the input file.
  try {
    if (kind == "ui-bitmap" || kind == "ui-run-bitmap") {
      const auto p = kind == "ui-bitmap" ? content::DecodeUiBitmap(bytes) : content::DecodeUiRunBitmap(bytes);
      width = p.width;
      height = p.height;
      rgba = ToRgba(p);
    } else if (kind == "icons") {
      const auto table = ParseIconTable(bytes);
      if (!table) return Fail(kBadArguments, "render: " + files[0] + " is not an icon table");
      std::vector<content::UiPicture> pictures;
      for (std::size_t i = 0; i < table->icons.size(); ++i) {
        // With --index only that icon is kept, and missing icons are always skipped. An index that
        // is past the count, or that points at a missing icon, ends in "no such icon".
        if (index && *index != i) continue;
        if (table->icons[i].image.empty()) continue;
        pictures.push_back(DecodeIcon(table->icons[i]));
      }
      if (pictures.empty()) return Fail(kBadArguments, "render: no such icon in " + files[0]);
      for (const auto& p : pictures) {
        // Icons sit side by side with a two-pixel gap, which stays at alpha 0. Widths 10 and 12
        // give 10, then 10 + 12 + 2 = 24, and the height is that of the tallest icon.
        width += p.width + (width ? 2 : 0);
        height = std::max(height, p.height);
      }
      rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
      u32 x = 0;
      for (const auto& p : pictures) {
        Paste(rgba, width, p, x, 0);
        x += p.width + 2;
      }
    } else if (kind == "frame") {
      constexpr u32 kColumns = 5, kRows = 3;
      std::vector<ByteSpan> tiles;
      u32 tileW = 0, tileH = 0;
      // Entries 0..8 of the indexed file must each hold a u16 width, a u16 height and width *
      // height coverage bytes, and all nine must share one size.
      for (u32 i = 0; i < 9; ++i) {
        const auto e = FindIndexedEntry(bytes, i);
        u16 w = 0, h = 0;
        if (!e || !ReadU16(*e, 0, w) || !ReadU16(*e, 2, h) || e->size() < 4 + static_cast<std::size_t>(w) * h)
          return Fail(kBadArguments, "render: entry " + std::to_string(i) + " of " + files[0] + " is not a coverage picture");
        // The comma expression sets both sizes from the first tile; every later tile is compared
        // against them.
        if (i == 0) tileW = w, tileH = h;
        if (w != tileW || h != tileH) return Fail(kBadArguments, "render: the nine tiles differ in size");
        tiles.push_back(*e);
      }
      width = tileW * kColumns;
      height = tileH * kRows;
      rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
      for (u32 ty = 0; ty < kRows; ++ty)
        for (u32 tx = 0; tx < kColumns; ++tx) {
          // The tiles form a row-major 3 x 3 grid: 0 is top-left, 4 the centre and 8 bottom-right.
          // The outer columns and rows use the edge tiles, while the middle columns and row repeat
          // the centre ones; for example, tx 3 and ty 2 give col 1 and row 2, which is tile 7.
          const u32 col = tx == 0 ? 0 : tx == kColumns - 1 ? 2 : 1;
          const u32 row = ty == 0 ? 0 : ty == kRows - 1 ? 2 : 1;
          const ByteSpan t = tiles[row * 3 + col];
          for (u32 y = 0; y < tileH; ++y)
            for (u32 x = 0; x < tileW; ++x) {
              u8* o = &rgba[((static_cast<std::size_t>(ty) * tileH + y) * width + tx * tileW + x) * 4];
              o[0] = 150;
              o[1] = 70;
              o[2] = 220;
              // Every pixel gets the same purple, and the tile's coverage byte becomes its alpha.
              // The 4 skips the tile's width and height.
              o[3] = t[4 + y * tileW + x];
            }
        }
    } else {
      return Fail(kBadArguments, "render: unknown kind '" + kind + "' (ui-bitmap, ui-run-bitmap, icons or frame)");
    }
  } catch (const std::exception& e) {
    return Fail(kBadArguments, "render: " + files[0] + ": " + e.what());
  }
  // This check covers every kind, for example a bitmap whose header gives zero width.
  if (width == 0 || height == 0) return Fail(kBadArguments, "render: " + files[0] + " holds an empty picture");
  if (!WritePngRgba(files[1], width, height, rgba)) return Fail(kFailed, "render: cannot write " + files[1]);
  return kOk;
}

int PackCommand(const Args& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      // As with render, --help anywhere wins, and nothing is read or written.
      std::fputs(kPackUsage, stdout);
      return kOk;
    }
  std::string kind;
  bool best = false, lzo = false;
  Args files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as" && i + 1 < args.size()) kind = args[++i];
    else if (args[i] == "--best") best = true;
    else if (args[i] == "--lzo") lzo = true;
    else if (!args[i].empty() && args[i][0] == '-') return Fail(kBadArguments, "pack: unknown option " + args[i]);
    else files.push_back(args[i]);
  }
  if (kind.empty()) return Fail(kBadArguments, "pack: name what to make with --as KIND");
  if (files.size() < 2) return Fail(kBadArguments, "pack takes OUT and its inputs");
  // --lzo only wraps the two bitmap kinds; a plain LZO file goes through --as lzo instead.
  if (lzo && kind != "ui-bitmap" && kind != "ui-run-bitmap")
    return Fail(kBadArguments, "pack: --lzo goes with --as ui-bitmap or ui-run-bitmap (or pack --as lzo)");
  const std::string out = files[0];
  // The first path is always the output, and the rest are the inputs for the chosen kind.
  const Args inputs(files.begin() + 1, files.end());
  content::Bytes result;
  try {
    if (kind == "indexed") {
      std::vector<content::Bytes> entries;
      for (const auto& f : inputs) {
        std::vector<u8> b;
        if (!ReadBytes(f, b)) return Fail(kBadArguments, "pack: cannot read " + f);
        entries.push_back(std::move(b));
      }
      result = content::BuildIndexedFile(entries);
    } else if (kind == "lzo") {
      if (inputs.size() != 1) return Fail(kBadArguments, "pack --as lzo takes OUT and one FILE");
      std::vector<u8> b;
      if (!ReadBytes(inputs[0], b)) return Fail(kBadArguments, "pack: cannot read " + inputs[0]);
      result = content::PackLzo(b, best);
    } else if (kind == "ui-bitmap" || kind == "ui-run-bitmap") {
      if (inputs.size() != 1) return Fail(kBadArguments, "pack --as " + kind + " takes OUT and one PNG");
      std::string error;
      auto p = ReadPng(inputs[0], error);
      if (!p) return Fail(kBadArguments, "pack: " + error);
      // A plain UI bitmap draws every pixel, so the mask is dropped and the PNG's alpha is
      // ignored.
      if (kind == "ui-bitmap") p->opaque.clear();
      result = kind == "ui-bitmap" ? content::EncodeUiBitmap(*p) : content::EncodeUiRunBitmap(*p);
      if (lzo) result = content::PackLzo(result, best);
    } else if (kind == "icons") {
      if (inputs.size() != 1) return Fail(kBadArguments, "pack --as icons takes OUT and one JSON list");
      std::ifstream in(inputs[0]);
      if (!in) return Fail(kBadArguments, "pack: cannot read " + inputs[0]);
      // With exceptions turned off, a parse error comes back as a discarded value instead of a
      // throw.
      const auto list = nlohmann::json::parse(in, nullptr, false);
      if (list.is_discarded() || !list.contains("icons") || !list["icons"].is_array())
        return Fail(kBadArguments, "pack: " + inputs[0] + " is not a JSON object with an \"icons\" array");
      std::vector<content::IconFileEntry> icons;
      // Image paths are resolved against the directory that holds the JSON list.
      const fs::path base = fs::path(inputs[0]).parent_path();
      for (const auto& e : list["icons"]) {
        if (!e.is_object() || !e.value("image", nlohmann::json()).is_string())
          return Fail(kBadArguments, "pack: every icon names its \"image\"");
        // An icon's kind defaults to run-bitmap and its x and y default to 0. A value of the wrong
        // JSON type throws from value(), and the general catch below reports it as kFailed.
        const std::string k = e.value("kind", std::string("run-bitmap"));
        if (k != "bitmap" && k != "run-bitmap") return Fail(kBadArguments, "pack: an icon's kind is bitmap or run-bitmap");
        const int x = e.value("x", 0), y = e.value("y", 0);
        // The position has to fit the u16 fields it is cast to.
        if (x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF) return Fail(kBadArguments, "pack: an icon's x and y are 0..65535");
        std::string error;
        auto p = ReadPng((base / e["image"].get<std::string>()).string(), error);
        if (!p) return Fail(kBadArguments, "pack: " + error);
        content::IconFileEntry icon;
        icon.x = static_cast<u16>(x);
        icon.y = static_cast<u16>(y);
        icon.runBitmap = k == "run-bitmap";
        if (!icon.runBitmap) p->opaque.clear();
        icon.image = icon.runBitmap ? content::EncodeUiRunBitmap(*p) : content::EncodeUiBitmap(*p);
        icons.push_back(std::move(icon));
      }
      result = content::BuildIconTable(icons);
    } else {
      return Fail(kBadArguments, "pack: unknown kind '" + kind + "' (indexed, lzo, ui-bitmap, ui-run-bitmap or icons)");
    }
  } catch (const std::invalid_argument& e) {
    return Fail(kBadArguments, std::string("pack: ") + e.what());
  } catch (const std::exception& e) {
    return Fail(kFailed, std::string("pack: ") + e.what());
  }
  try {
    // The output is written only once `result` is fully built, so any earlier error leaves OUT
    // untouched by this command.
    content::WriteFileBytes(out, result);
  } catch (const std::exception& e) {
    return Fail(kFailed, std::string("pack: ") + e.what());
  }
  return kOk;
}

}  // namespace velqara::tool
