/*
 * Finds, reads and unpacks the data files of the interface. LocateDataFile looks under the data
 * directory and then on the game disc, which is searched once and cached until ResetFileServices.
 * ReadFile is the shared reader. LoadWholeFile, LoadIndexedEntry and LoadIconTable add the failure
 * reports, while LoadLzoFile unpacks LZO-packed files. Pictures are converted to 555 pixels only
 * when the display uses that layout.
 */
#include "ui/base/file_services.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "core/data_path.h"
#include "core/debug.h"
#include "platform/report.h"
#include "gfx/image_formats.h"
#include "gfx/pixel_layout.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;

// These are the source names the failure reports carry.
constexpr const char* kUtiliSource = "Interface\\Base\\Utili";
constexpr const char* kIcontblSource = "Interface\\Base\\Icontbl";

// The game disc's folder, looked for once.
struct DiscState {
  bool searched = false;
  std::optional<fs::path> folder;
};
DiscState disc;

// The search runs once, and its result is kept even when no disc is found. A found folder is made
// absolute when possible.
const std::optional<fs::path>& GameDisc() {
  if (!disc.searched) {
    disc.searched = true;
    disc.folder = datapath::FindGameDisc();
    if (disc.folder) {
      std::error_code ec;
      const fs::path absolute = fs::absolute(*disc.folder, ec);
      if (!ec) disc.folder = absolute;
    }
  }
  return disc.folder;
}

bool OpensForReading(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

// A path as LocateDataFile leaves it, made real: an absolute path stands as
// it is; anything else is a game name below the data directory.
std::optional<fs::path> RealPath(const std::string& path) {
  // An empty path counts as a file that cannot be opened.
  if (path.empty()) return std::nullopt;
  const fs::path p(path);
  if (p.is_absolute()) return p;
  return datapath::ResolveData(path);
}

enum class ReadProblem { None, Open, Size, Memory };

// Reads a whole file; no report of its own.
ReadProblem ReadFile(const std::string& path, std::vector<u8>& out) {
  // Clearing first leaves `out` empty after any failure.
  out.clear();
  const auto real = RealPath(path);
  if (!real) return ReadProblem::Open;
  std::error_code ec;
  if (!fs::is_regular_file(*real, ec)) return ReadProblem::Open;
  std::ifstream in(*real, std::ios::binary);
  if (!in) return ReadProblem::Open;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return ReadProblem::Open;
  // A size of 0xFFFFFFFF bytes or more is refused.
  if (static_cast<u64>(size) >= 0xFFFFFFFFull) return ReadProblem::Size;
  in.seekg(0, std::ios::beg);
  try {
    out.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return ReadProblem::Memory;
  }
  // An empty file succeeds with no bytes.
  if (!out.empty() && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    out.clear();
    return ReadProblem::Open;
  }
  return ReadProblem::None;
}

bool LzoReady() {
  // The library is set up on the first call, and every later call reuses that answer.
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

bool DisplayIs555() { return CurrentLayout() == PixelLayout::Rgb555; }

void ConvertForDisplay(u32 kind, std::vector<u8>& picture) {
  if (!DisplayIs555()) return;
  // Any kind other than kUiBitmapKind takes the run-bitmap conversion.
  if (kind == kUiBitmapKind) ConvertUiBitmapTo555(picture);
  else ConvertUiRunBitmapTo555(picture);
}

}  // namespace

bool LocateDataFile(std::string& outPath, const char* format, ...) {
  const auto& discFolder = GameDisc();

  char small[256];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // Names of up to 255 characters fit the stack buffer. Longer names are formatted again into a
  // string from the copied arguments. A formatting error leaves the name empty.
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string name;
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    name.assign(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    name.assign(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(name.data(), name.size(), format, copy);
    name.resize(static_cast<std::size_t>(n));
  }
  va_end(copy);

  // Found under the data directory, outPath stays the bare name, and RealPath later resolves it
  // there. Found on the disc, it becomes the absolute disc path.
  outPath = name;
  if (const auto found = datapath::ResolveData(name); found && OpensForReading(*found)) return true;

  if (discFolder) {
    if (const auto found = datapath::Resolve(*discFolder, name); found && OpensForReading(*found)) {
      outPath = found->string();
      return true;
    }
    // The name as it would stand on the disc, separators made real.
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // When the file is not found, outPath names where it would stand on the disc, for the debug
    // line.
    outPath = (*discFolder / relative).string();
  }
  DebugPrint("Failed to open %s!\n", outPath.c_str());
  return false;
}

std::optional<std::vector<u8>> LoadWholeFile(const std::string& path) {
  std::vector<u8> bytes;
  switch (ReadFile(path, bytes)) {
    case ReadProblem::None:
      return bytes;
    case ReadProblem::Open:
      ReportFailure("hFile != INVALID_HANDLE_VALUE", kUtiliSource, 39);
      return std::nullopt;
    case ReadProblem::Size:
      ReportFailure("size != 0xFFFFFFFF", kUtiliSource, 43);
      return std::nullopt;
    case ReadProblem::Memory:
      ReportFailure("buff != NULL", kUtiliSource, 47);
      return std::nullopt;
  }
  return std::nullopt;
}

// A pack starts with a u16 count followed by u32 start offsets. Entry i runs to the next start,
// and the last entry runs to the file's end. With count 3, index 1 reads its start at 6 and its
// end at 10.
std::optional<ByteSpan> FindIndexedEntry(ByteSpan file, u32 index) {
  u16 count = 0;
  if (!ReadU16(file, 0, count) || index >= count) return std::nullopt;
  const std::size_t at = 2 + 4 * static_cast<std::size_t>(index);
  u32 start = 0;
  if (!ReadU32(file, at, start)) return std::nullopt;
  u32 end = 0;
  if (index + 1 == count) {
    // A file too large for a u32 end offset is refused.
    if (file.size() > 0xFFFFFFFFu) return std::nullopt;
    end = static_cast<u32>(file.size());
  } else if (!ReadU32(file, at + 4, end)) {
    return std::nullopt;
  }
  // An end before the start, or a range past the file, gives none.
  if (end < start || !InBounds(file.size(), start, end - start)) return std::nullopt;
  return file.subspan(start, end - start);
}

std::optional<std::vector<u8>> LoadIndexedEntry(const std::string& path, u32 index) {
  std::vector<u8> file;
  // Only the memory failure gets its own report, and every other problem shares one.
  switch (ReadFile(path, file)) {
    case ReadProblem::None:
      break;
    case ReadProblem::Memory:
      ReportFailure("buff != NULL", kUtiliSource, 191);
      return std::nullopt;
    default:
      ReportFailure("infile != NULL", kUtiliSource, 168);
      return std::nullopt;
  }
  const auto entry = FindIndexedEntry(file, index);
  if (!entry) {
    DebugPrint("Bad entry %u in %s!\n", index, path.c_str());
    return std::nullopt;
  }
  return std::vector<u8>(entry->begin(), entry->end());
}

LzoUnpackResult UnpackLzo(ByteSpan file) {
  LzoUnpackResult result;
  u32 packedSize = 0;
  u32 unpackedSize = 0;
  // The header holds the packed size at 0 and the unpacked size at 4, and the packed bytes start
  // at 8 and must lie inside the file.
  if (!ReadU32(file, 0, packedSize) || !ReadU32(file, 4, unpackedSize) ||
      !InBounds(file.size(), 8, packedSize)) {
    result.status = LzoStatus::Short;
    return result;
  }
  if (!LzoReady()) {
    result.status = LzoStatus::Damaged;
    return result;
  }
  // LZO1X makes at most 255 bytes from one packed byte (a long match's
  // length runs on in zero bytes), so a stated size beyond that bound can
  // never be filled; the buffer is not made larger than what can be.
  const u64 reachable = static_cast<u64>(packedSize) * 256 + 1024;
  // A packed size of 100 allows 100 x 256 + 1024 = 26624 bytes, so a stated 1000000 gets a
  // 26624-byte buffer.
  const std::size_t capacity = static_cast<std::size_t>(std::min<u64>(unpackedSize, reachable));
  try {
    result.bytes.resize(capacity);
  } catch (const std::bad_alloc&) {
    // A buffer that cannot be allocated is reported as Short, not Damaged.
    result.status = LzoStatus::Short;
    return result;
  }
  // On input this holds the buffer size, and on return the number of bytes written.
  lzo_uint produced = capacity;
  const int rc = lzo1x_decompress_safe(file.data() + 8, packedSize, result.bytes.data(), &produced, nullptr);
  result.bytes.resize(std::min<std::size_t>(produced, capacity));
  switch (rc) {
    case LZO_E_OK:
    case LZO_E_INPUT_NOT_CONSUMED:  // bytes after the end of the stream
      result.status = LzoStatus::Ok;
      break;
    // The output that fit is kept and marked as truncated.
    case LZO_E_OUTPUT_OVERRUN:
      result.status = LzoStatus::Ok;
      result.truncated = true;
      break;
    default:
      result.status = LzoStatus::Damaged;
      result.bytes.clear();
      break;
  }
  return result;
}

std::optional<std::vector<u8>> LoadLzoFile(const std::string& path) {
  std::vector<u8> file;
  // A read failure gives none with no report, and so does a Short header below.
  if (ReadFile(path, file) != ReadProblem::None) return std::nullopt;
  LzoUnpackResult unpacked = UnpackLzo(file);
  // A stream that is not valid LZO answers nothing rather than the part
  // decoded before the damage: a picture or table cut short at an unknown
  // point would go on as if whole, so the caller takes the file as missing.
  if (unpacked.status == LzoStatus::Damaged) DebugPrint("Bad LZO data in %s!\n", path.c_str());
  if (unpacked.status != LzoStatus::Ok) return std::nullopt;
  return std::move(unpacked.bytes);
}

std::optional<std::vector<u8>> LoadImageFile(u32 kind, const std::string& path, bool compressed) {
  // Compressed files go through LoadLzoFile, and the rest through LoadWholeFile and its reports.
  auto picture = compressed ? LoadLzoFile(path) : LoadWholeFile(path);
  if (picture) ConvertForDisplay(kind, *picture);
  return picture;
}

std::optional<IconTable> ParseIconTable(ByteSpan file) {
  u16 count = 0;
  if (!ReadU16(file, 0, count)) return std::nullopt;
  // The table holds a u16 count and then count + 1 u32 offsets. Only their differences are used,
  // as entry sizes, and the entries follow the table back to back.
  std::vector<u32> offsets(static_cast<std::size_t>(count) + 1);
  for (std::size_t i = 0; i < offsets.size(); ++i)
    if (!ReadU32(file, 2 + 4 * i, offsets[i])) return std::nullopt;

  IconTable table;
  table.icons.resize(count);
  // With count 2 the table takes 2 + 4 x 3 = 14 bytes, so the first entry starts at 14.
  std::size_t at = 2 + 4 * offsets.size();
  for (std::size_t i = 0; i < count; ++i) {
    const u32 size = offsets[i + 1] - offsets[i];
    // This check also catches a size that wrapped on the line above.
    if (offsets[i + 1] < offsets[i] || size < 8 || !InBounds(file.size(), at, size)) {
      // The icons from here on keep empty images, and the table still comes back, marked
      // incomplete.
      table.complete = false;
      break;
    }
    const u8* entry = file.data() + at;
    Icon& icon = table.icons[i];
    icon.x = LoadU16(entry);
    icon.y = LoadU16(entry + 2);
    const u16 widthBytes = LoadU16(entry + 4);
    icon.height = LoadU16(entry + 6);
    icon.width = static_cast<u16>(widthBytes / 2);
    const std::size_t dataBytes = size - 8;
    // With width 32 bytes and height 16, exactly 512 data bytes is a plain bitmap, and any other
    // size is taken as run-encoded.
    icon.runBitmap = dataBytes != static_cast<std::size_t>(widthBytes) * icon.height;
    // The image starts at the width field, so it begins with the bitmap's own 4-byte header.
    icon.image.assign(entry + 4, entry + size);  // header (width in bytes, height) and data
    at += size;
  }
  return table;
}

std::optional<IconTable> LoadIconTable(const std::string& path) {
  std::vector<u8> file;
  if (ReadFile(path, file) != ReadProblem::None) {
    ReportFailure("infile != NULL", kIcontblSource, 164);
    return std::nullopt;
  }
  auto table = ParseIconTable(file);
  // An incomplete table is still returned, after a debug line.
  if (!table || !table->complete) DebugPrint("Bad icon table %s!\n", path.c_str());
  if (!table) return std::nullopt;
  for (Icon& icon : table->icons)
    if (!icon.image.empty()) ConvertForDisplay(icon.runBitmap ? kUiRunBitmapKind : kUiBitmapKind, icon.image);
  return table;
}

bool LoadButtonImage(u32 id, char letter, std::vector<u8>& image) {
  image.clear();
  std::string path;
  // Id 12 and letter 'a' name "Forms\0012a.rle".
  if (!LocateDataFile(path, "Forms\\%04u%c.rle", id, letter)) return false;
  std::vector<u8> bytes;
  if (ReadFile(path, bytes) != ReadProblem::None) return false;
  // Button images are always converted as run bitmaps. A read failure here gives false without any
  // report.
  ConvertForDisplay(kUiRunBitmapKind, bytes);
  image = std::move(bytes);
  return true;
}

// The next GameDisc call searches for the disc again.
void ResetFileServices() { disc = DiscState{}; }

}  // namespace velqara
