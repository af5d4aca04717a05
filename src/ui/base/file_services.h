#pragma once
// The interface's file services: every interface data file (form pictures,
// icons, cursor, fonts, language lines) is found with LocateDataFile and
// read with one of the loaders below.
//
// Names are written as the game writes them ("Forms\Icons.bin"): backslash
// separators, any case. LocateDataFile looks below the data directory
// first, then on the game disc; the path it leaves is what the loaders take.
//
// The readers take nothing on trust from a file: every count, offset and
// size is checked against the bytes actually read, and a loader never
// reads or writes outside its buffers.
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

// Formats a game file name (printf-style) and looks for it: below the data
// directory, then in the game disc's folder (searched for once, on the first
// call). True when it opens for reading. `outPath` keeps the last name
// tried: the formatted name itself when it was found below the data
// directory (or when there is no disc), else the absolute path on the disc.
// A name that is not found anywhere writes "Failed to open %s!\n" with
// `outPath` to the debug output.
bool LocateDataFile(std::string& outPath, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The whole of a file, given as LocateDataFile leaves its path (a game name
// below the data directory, or an absolute path). A file that cannot be
// opened or read is reported with ReportFailure (condition
// "hFile != INVALID_HANDLE_VALUE"), one of 4 GiB or more with
// "size != 0xFFFFFFFF", a failed allocation with "buff != NULL".
std::optional<std::vector<u8>> LoadWholeFile(const std::string& path);

// Indexed files: u16 N, N u32 start offsets, then the entries. Entry i runs
// from offsets[i] to offsets[i + 1], the last one to the end of the file.
// None for an index past N or an entry that does not lie inside the file.
std::optional<ByteSpan> FindIndexedEntry(ByteSpan file, u32 index);
// One entry of an indexed file, copied out. A file that does not open is
// reported with ReportFailure ("infile != NULL"); a damaged entry writes
// "Bad entry %u in %s!\n" to the debug output.
std::optional<std::vector<u8>> LoadIndexedEntry(const std::string& path, u32 index);

// LZO files: u32 packed size, u32 unpacked size, then the packed bytes
// (LZO1X). UnpackLzo unpacks a file held in memory and never writes more
// than the stated unpacked size. A stated unpacked size smaller than what
// the stream holds gives the bytes up to that size (`truncated`); a larger
// one gives what the stream holds.
enum class LzoStatus {
  Ok,       // `bytes` holds the unpacked data
  Short,    // the header or the packed bytes are cut short: nothing unpacked
  Damaged,  // the packed bytes are not a valid LZO1X stream
};
struct LzoUnpackResult {
  LzoStatus status = LzoStatus::Short;
  std::vector<u8> bytes;
  bool truncated = false;
};
LzoUnpackResult UnpackLzo(ByteSpan file);
// The unpacked contents of an LZO file; none (after "Bad LZO data in %s!\n"
// for a damaged stream) when it cannot be read or unpacked.
std::optional<std::vector<u8>> LoadLzoFile(const std::string& path);

// Interface pictures: kind 0 is a UI bitmap, kind 1 a UI run bitmap. Read
// with LoadLzoFile when `compressed`, else whole, and converted in place
// for a Rgb555 display.
inline constexpr u32 kUiBitmapKind = 0;
inline constexpr u32 kUiRunBitmapKind = 1;
std::optional<std::vector<u8>> LoadImageFile(u32 kind, const std::string& path, bool compressed);

// One icon of the icon table: its place and size in pixels, and its image
// (the 4-byte header, width in bytes and height, then the data): a UI
// bitmap when the data is exactly width x height bytes, else a UI run
// bitmap. An icon whose entry could not be read has no image.
struct Icon {
  u16 x = 0;
  u16 y = 0;
  u16 width = 0;  // pixels
  u16 height = 0;
  bool runBitmap = false;
  std::vector<u8> image;
};
struct IconTable {
  std::vector<Icon> icons;
  bool complete = true;  // false when some entries were missing or damaged
};
// Icons.bin: u16 N, N + 1 u32 offsets (only their differences count: entry i
// is offsets[i + 1] - offsets[i] bytes long), then the N entries in order,
// each u16 x, u16 y, u16 width in bytes, u16 height and the pixel data.
// An entry that is shorter than its 8-byte head, a negative difference or
// an entry past the end of the file leaves that icon and the ones after it
// empty (and `complete` false). None when the count or offsets are missing.
std::optional<IconTable> ParseIconTable(ByteSpan file);
// Loads an icon table (images converted for a Rgb555 display). A file that
// does not open is reported with ReportFailure ("infile != NULL"); a
// damaged one writes "Bad icon table %s!\n" and keeps the icons read.
std::optional<IconTable> LoadIconTable(const std::string& path);

// A picture button's image "Forms\%04d%c.rle" (id, 'u' normal or 'v' under
// the pointer): a UI run bitmap, converted for a Rgb555 display. False
// (image left empty) when the file does not open.
bool LoadButtonImage(u32 id, char letter, std::vector<u8>& image);

// Tests: forget the game disc found by the first LocateDataFile.
void ResetFileServices();

}  // namespace velqara
