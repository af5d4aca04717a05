/*
 * Turns JSON dumps of a map's three files (header, tile animations, cell layers), the stage-name
 * list and the animation list back into file bytes, and dumps a whole map's three files into one
 * JSON object. Each Pack helper reads its fields in order, stops at the first bad one with a
 * message in the shared `error` string, and appends the dump's trailing hex so bytes past the
 * fields come back. Where a dump carries raw bytes (`nameBytes`, `mapBytes`, `lineBytes`,
 * `textBytes`), they are written back only when reading them again gives the dump's fields, so an
 * unedited dump packs to the same file. `pack map --data` packs all three files in memory before
 * WriteAllOrNothing puts them in place; a window dump (--cells) first decodes the existing .map
 * and overwrites only that window.
 */
#include "velqara-tool/pack_maps.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "content/files.h"
#include "content/big5.h"
#include "content/images.h"
#include "content/map_files.h"
#include "content/stage_names.h"
#include "core/data_path.h"
#include "core/numbered_file.h"
#include "gfx/image_formats.h"
#include "velqara-tool/dump.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/json_bytes.h"
#include "world/map.h"

namespace velqara::tool {
namespace {

namespace fs = std::filesystem;
using content::Bytes;
using content::ByteWriter;

// Copies at most 18 bytes of the Big5 text into a zero-filled 18-byte field, so a shorter name
// ends in zeros and a longer one is cut; AddMapHeaderBytes compares names through it.
std::array<u8, 18> NameField(std::string_view big5) {
  std::array<u8, 18> field{};
  for (std::size_t i = 0; i < big5.size() && i < field.size(); ++i) field[i] = static_cast<u8>(big5[i]);
  return field;
}

// Fills a MapHeader from the dump's numbers, then its name and entry points, and encodes it
// followed by the bytes under `trailingKey`. Each field helper returns false once NumberField
// fails, and the `||` chain stops at that field, so `error` speaks of it alone.
std::optional<Bytes> PackHeader(const nlohmann::json& j, const char* trailingKey, std::string& error) {
  content::MapHeader h;
  const auto u32f = [&](const char* key, u32& out) {
    const auto v = NumberField(j, key, 0xFFFFFFFFu, 0, error);
    if (v) out = static_cast<u32>(*v);
    return v.has_value();
  };
  const auto u8f = [&](const char* key, u8& out) {
    const auto v = NumberField(j, key, 0xFF, 0, error);
    if (v) out = static_cast<u8>(*v);
    return v.has_value();
  };
  // Every number is checked against its own width: the u32 fields up to 0xFFFFFFFF, musicNumber
  // and header13 up to 0xFF.
  if (!u32f("header0", h.header0) || !u32f("tileSet", h.tileSet) || !u32f("header8", h.header8) ||
      !u8f("musicNumber", h.musicNumber) || !u8f("header13", h.header13) || !u32f("scrollMinX", h.scrollMinX) ||
      !u32f("scrollMinY", h.scrollMinY) || !u32f("scrollMaxX", h.scrollMaxX) || !u32f("scrollMaxY", h.scrollMaxY))
    return std::nullopt;
  // `nameBytes` wins over `name`: the file's exact 18 bytes are copied as they stand, keeping a
  // field the text name would not give back. With neither key the name field stays as a fresh
  // MapHeader has it.
  if (j.contains("nameBytes")) {
    const auto bytes = HexField(j, "nameBytes", error);
    if (!bytes) return std::nullopt;
    if (bytes->size() != 18) {
      error = "\"nameBytes\" holds the name field's 18 bytes";
      return std::nullopt;
    }
    std::copy(bytes->begin(), bytes->end(), h.name.begin());
  } else if (j.contains("name")) {
    if (!j["name"].is_string()) {
      error = "\"name\" must be a text";
      return std::nullopt;
    }
    // SetMapName reports a name it cannot store by throwing invalid_argument; its message becomes
    // the error.
    try {
      content::SetMapName(h, j["name"].get<std::string>());
    } catch (const std::invalid_argument& e) {
      error = e.what();
      return std::nullopt;
    }
  }
  // At most kEntryPoints entries; entry i fills slot i, and slots past the list keep a fresh
  // header's values.
  if (j.contains("entries")) {
    const nlohmann::json& entries = j["entries"];
    if (!entries.is_array() || entries.size() > kEntryPoints) {
      error = "\"entries\" must be a list of at most " + std::to_string(kEntryPoints) + " {x, y}";
      return std::nullopt;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto x = NumberField(entries[i], "x", 0xFFFFFFFFu, 0, error);
      const auto y = NumberField(entries[i], "y", 0xFFFFFFFFu, 0, error);
      if (!x || !y) return std::nullopt;
      h.entries[i] = {static_cast<u32>(*x), static_cast<u32>(*y)};
    }
  }
  const auto trailing = HexField(j, trailingKey, error);
  if (!trailing) return std::nullopt;
  Bytes out = content::EncodeMapHeader(h);
  out.insert(out.end(), trailing->begin(), trailing->end());
  return out;
}

std::optional<Bytes> PackAnims(const nlohmann::json& j, const char* trailingKey, std::string& error) {
  const nlohmann::json anims = j.is_object() && j.contains("anims") ? j["anims"] : nlohmann::json::array();
  if (!anims.is_array()) {
    error = "\"anims\" must be a list";
    return std::nullopt;
  }
  ByteWriter out;
  for (const nlohmann::json& a : anims) {
    const auto anim0 = NumberField(a, "anim0", 0xFFFFFFFFu, 0, error);
    const auto first = anim0 ? NumberField(a, "firstTile", 0xFFFFFFFFu, 0, error) : std::nullopt;
    const auto last = first ? NumberField(a, "lastTile", 0xFFFFFFFFu, 0, error) : std::nullopt;
    // Without a stored speed byte, the frame time says whether it moves.
    u64 still = 1;
    // Example: a record whose frameMs equals kStillFrameMs and has no speed gets speed 0; any
    // other numeric frameMs, or none, gives 1.
    if (a.is_object() && a.contains("frameMs") && a["frameMs"].is_number()) still = a["frameMs"] == kStillFrameMs ? 0 : 1;
    // An explicit speed always overrides this guess, since `still` is only the value for an absent
    // key. Speed lands at offset 12 of the 14-byte record, the byte AddTileAnimBytes reads back.
    const auto speed = last ? NumberField(a, "speed", 0xFF, still, error) : std::nullopt;
    const auto frame = speed ? NumberField(a, "frame", 0xFF, 0, error) : std::nullopt;
    if (!frame) return std::nullopt;
    out.u32v(static_cast<u32>(*anim0));
    out.u32v(static_cast<u32>(*first));
    out.u32v(static_cast<u32>(*last));
    out.u8v(static_cast<u8>(*speed));
    out.u8v(static_cast<u8>(*frame));
  }
  const auto trailing = HexField(j, trailingKey, error);
  if (!trailing) return std::nullopt;
  out.bytes(*trailing);
  return out.take();
}

// The cells a window's dump replaces in a map that is already there.
struct CellBase {
  // The decoded cells of the .map already on disk; PackCells copies them and never changes them,
  // so they must outlive the call.
  const content::MapCells* cells = nullptr;
  // The part of the map the dump describes; PackCells clears it and refuses cells outside it.
  CellWindow window;
};

// Bounds are inclusive on both sides, so a window with x0 == x1 and y0 == y1 holds one cell.
bool InWindow(const CellWindow& w, u64 x, u64 y) { return x >= w.x0 && x <= w.x1 && y >= w.y0 && y <= w.y1; }

// The stored stream stands when a dump of it gives what the fields say:
// the same cells, length decoded, escape and bytes past its end.
bool StreamGivesBack(ByteSpan stream, const content::MapCells& cells, u64 decoded, std::optional<u8> escape,
                     ByteSpan trailing) {
  // A stream needs its escape byte and 4-byte length before anything is decoded; a dump's
  // `escape`, when given, must equal the stream's first byte.
  if (stream.size() < 5 || (escape && stream[0] != *escape)) return false;
  std::vector<u8> again(kCellDataBytes, 0);
  // Decodes into a fresh zeroed buffer of kCellDataBytes and compares the decoded length and every
  // byte, size included, with the cells the dump has built.
  if (DecodeMapStream(stream, again) != decoded || again != cells.bytes()) return false;
  const u32 length = LoadU32(&stream[1]);
  // The length at bytes 1..4 marks where the coded data ends; bytes from there on, never before
  // byte 5, are the trailing bytes, and a length at or past the stream's size leaves none.
  // Example: a 100-byte stream with length 90 has 10 trailing bytes.
  const ByteSpan after = length < stream.size() ? stream.subspan(std::max<u32>(length, 5)) : ByteSpan();
  return std::equal(after.begin(), after.end(), trailing.begin(), trailing.end());
}

// Builds the cell layers from scratch or from the existing map's cells, writes the dump's cells
// in, and codes them as a .map stream followed by the trailing bytes. The stored `mapBytes` is
// returned instead only for a dump without a base whose stream decodes to exactly these cells.
std::optional<Bytes> PackCells(const nlohmann::json& j, const char* trailingKey, const std::optional<CellBase>& base,
                               std::string& error) {
  content::MapCells cells = base ? *base->cells : content::MapCells();
  // A window's dump that leaves the size out keeps the map's.
  const u16 oldWidth = base ? LoadU16(&cells.bytes()[0]) : 0, oldHeight = base ? LoadU16(&cells.bytes()[2]) : 0;
  const auto width = NumberField(j, "cellsWidth", 0xFFFF, oldWidth, error);
  const auto height = width ? NumberField(j, "cellsHeight", 0xFFFF, oldHeight, error) : std::nullopt;
  // decodedBytes may not exceed kCellDataBytes and defaults to it; only that many leading bytes of
  // the cell data are coded.
  const auto decoded = height ? NumberField(j, "decodedBytes", kCellDataBytes, kCellDataBytes, error) : std::nullopt;
  if (!decoded) return std::nullopt;
  // The width and height occupy the first four bytes of the cell data as two u16 values, the same
  // bytes read for oldWidth and oldHeight.
  cells.SetSize(static_cast<u16>(*width), static_cast<u16>(*height));
  if (base) {
    // The window's cells are all in the dump: those it leaves out are 0.
    const CellWindow& w = base->window;
    // All five layers of every window cell are zeroed before the list is applied; cells outside
    // the window keep the existing map's values.
    for (u32 layer = 0; layer < 5; ++layer)
      for (u32 y = w.y0; y <= w.y1; ++y)
        for (u32 x = w.x0; x <= w.x1; ++x) cells.Set(layer, x, y, 0);
  }
  if (j.contains("cells")) {
    const nlohmann::json& list = j["cells"];
    if (!list.is_array()) {
      error = "\"cells\" must be a list of {x, y, layers}";
      return std::nullopt;
    }
    for (const nlohmann::json& c : list) {
      // x runs 0..kMapWidth-1 and y 0..kMapHeight-1; a cell listed twice takes the later entry's
      // values, since each Set overwrites.
      const auto x = NumberField(c, "x", kMapWidth - 1, 0, error);
      const auto y = x ? NumberField(c, "y", kMapHeight - 1, 0, error) : std::nullopt;
      if (!y) return std::nullopt;
      if (base && !InWindow(base->window, *x, *y)) {
        const CellWindow& w = base->window;
        error = "cell (" + std::to_string(*x) + ", " + std::to_string(*y) + ") lies outside the dump's window " +
                std::to_string(w.x0) + " " + std::to_string(w.y0) + " " + std::to_string(w.x1) + " " + std::to_string(w.y1);
        return std::nullopt;
      }
      // Each listed cell gives all five layers, one u16 each; a cell missing from the list keeps
      // what the starting cells hold.
      if (!c.contains("layers") || !c["layers"].is_array() || c["layers"].size() != 5) {
        error = "each cell's \"layers\" holds 5 numbers";
        return std::nullopt;
      }
      for (u32 layer = 0; layer < 5; ++layer) {
        const nlohmann::json& v = c["layers"][layer];
        if (!v.is_number_integer() || v.get<i64>() < 0 || v.get<i64>() > 0xFFFF) {
          error = "a cell's layer values run from 0 to 65535";
          return std::nullopt;
        }
        cells.Set(layer, static_cast<u32>(*x), static_cast<u32>(*y), static_cast<u16>(v.get<i64>()));
      }
    }
  }
  // Without `escape` the optional stays empty and EncodeMapStream chooses the byte, the least used
  // one as the usage text says.
  std::optional<u8> escape;
  if (j.contains("escape")) {
    const auto e = NumberField(j, "escape", 0xFF, 0, error);
    if (!e) return std::nullopt;
    escape = static_cast<u8>(*e);
  }
  const auto trailing = HexField(j, trailingKey, error);
  if (!trailing) return std::nullopt;
  // Skipped with a base: window dumps are written without `mapBytes`, and merged cells must be
  // coded anew.
  if (!base && j.contains("mapBytes")) {
    // A stream coded otherwise than the toolkit codes it, kept whole.
    auto stream = HexField(j, "mapBytes", error);
    if (!stream) return std::nullopt;
    // When the check fails, the cells are coded afresh below, so stored bytes never hide an edit.
    if (StreamGivesBack(*stream, cells, *decoded, escape, *trailing)) return std::move(*stream);
  }
  const std::span<const u8> data(cells.bytes().data(), static_cast<std::size_t>(*decoded));
  Bytes out = content::EncodeMapStream(data, escape);
  out.insert(out.end(), trailing->begin(), trailing->end());
  return out;
}

// Splits text into lines the way the stage-name reader does: up to each LF.
struct TextLine {
  std::size_t at = 0, size = 0;  // the line's bytes, terminator included
  std::size_t content = 0;       // without CR LF (or LF)
};
// Cuts at most `max` lines; text after the last LF counts as one more line without terminator, and
// bytes past the `max`th line are left for the caller as trailing. Example: "a\r\nb" gives {0, 3,
// 1} and {3, 1, 1}.
std::vector<TextLine> SplitLines(ByteSpan text, std::size_t max) {
  std::vector<TextLine> lines;
  std::size_t at = 0;
  while (lines.size() < max && at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n') ++end;
    std::size_t contentEnd = end;
    // Only a CR right before the LF is dropped; `contentEnd > at` keeps an empty line from
    // reaching before its start.
    if (contentEnd > at && text[contentEnd - 1] == '\r') --contentEnd;
    const std::size_t next = end < text.size() ? end + 1 : end;
    lines.push_back({at, next - at, contentEnd - at});
    at = next;
  }
  return lines;
}

// Writes one CR LF line per record, then blank lines up to kStageNameCount unless `padded` is
// false, then the trailing bytes; more than kStageNameCount records is an error.
std::optional<Bytes> PackStageNames(const nlohmann::json& j, std::string& error) {
  const nlohmann::json records = j.is_object() && j.contains("records") ? j["records"] : nlohmann::json::array();
  if (!records.is_array() || records.size() > kStageNameCount) {
    error = "\"records\" must be a list of at most " + std::to_string(kStageNameCount) + " records";
    return std::nullopt;
  }
  std::string text;
  for (const nlohmann::json& r : records) {
    // nameChars is one digit 0..9 and mapNumber runs 0..9999, the widths DumpStageNames reads from
    // a line's first five characters.
    const auto chars = NumberField(r, "nameChars", 9, 0, error);
    const auto number = chars ? NumberField(r, "mapNumber", 9999, 0, error) : std::nullopt;
    if (!number) return std::nullopt;
    if (r.contains("lineBytes")) {
      // The stored line stands when its fields were left as they were.
      const auto raw = HexField(r, "lineBytes", error);
      if (!raw) return std::nullopt;
      // Re-dumps the stored line alone: it must read as exactly one record whose three fields
      // match this one's, a missing name counting as empty text; otherwise the line is built
      // afresh.
      const nlohmann::ordered_json again = DumpStageNames(*raw);
      if (again["records"].size() == 1) {
        const nlohmann::ordered_json& back = again["records"][0];
        if (back["nameChars"] == *chars && back["mapNumber"] == *number &&
            back["name"] == nlohmann::ordered_json(r.value("name", std::string()))) {
          text.append(raw->begin(), raw->end());
          continue;
        }
      }
    }
    // The name starts empty, so a record without `name` gets an empty name.
    content::StageNameEntry e{static_cast<u8>(*chars), static_cast<u16>(*number), {}};
    if (r.contains("name")) {
      if (!r["name"].is_string()) {
        error = "a record's \"name\" must be a text";
        return std::nullopt;
      }
      // A name with any character Big5 lacks is refused rather than written with losses.
      const auto big5 = content::Utf8ToBig5(r["name"].get<std::string>());
      if (!big5) {
        error = "the stage name \"" + r["name"].get<std::string>() + "\" has no Big5 form";
        return std::nullopt;
      }
      e.name = *big5;
    }
    try {
      // EncodeStageNameLine throws invalid_argument for an entry it cannot lay out; the message
      // becomes the error.
      text += content::EncodeStageNameLine(e) + "\r\n";
    } catch (const std::invalid_argument& ex) {
      error = ex.what();
      return std::nullopt;
    }
  }
  // `padded` defaults to true; DumpStageNames writes `padded: false` only for a list of fewer than
  // kStageNameCount lines.
  if (j.value("padded", true))
    for (std::size_t i = records.size(); i < kStageNameCount; ++i) text += content::EncodeStageNameLine({}) + "\r\n";
  const auto trailing = HexField(j, "trailing", error);
  if (!trailing) return std::nullopt;
  Bytes out(text.begin(), text.end());
  out.insert(out.end(), trailing->begin(), trailing->end());
  return out;
}

// Takes `values`, each an integer 0..255, and writes EncodeAnimationList's text for them unless
// the stored `textBytes` still parses to the same list.
std::optional<Bytes> PackAnimationList(const nlohmann::json& j, std::string& error) {
  if (!j.is_object() || !j.contains("values") || !j["values"].is_array()) {
    error = "an animation list's dump holds \"values\", a list of numbers 0..255";
    return std::nullopt;
  }
  std::vector<u8> values;
  for (const nlohmann::json& v : j["values"]) {
    if (!v.is_number_integer() || v.get<i64>() < 0 || v.get<i64>() > 255) {
      error = "an animation list's values run from 0 to 255";
      return std::nullopt;
    }
    values.push_back(static_cast<u8>(v.get<i64>()));
  }
  if (j.contains("textBytes")) {
    // The file's own text stands when the values read from it are unchanged.
    const auto text = HexField(j, "textBytes", error);
    if (!text) return std::nullopt;
    // `lines` tells ParseAnimationList how many lines to read, at most 999999, defaulting to the
    // number of values.
    const auto lines = NumberField(j, "lines", 999999, values.size(), error);
    if (!lines) return std::nullopt;
    if (ParseAnimationList(*text, static_cast<u32>(*lines)) == values) return *text;
  }
  const std::string text = content::EncodeAnimationList(values);
  return Bytes(text.begin(), text.end());
}

// Accepts only plain decimal digits, at most 10, so no sign, space or empty text reaches stoull
// and the value fits an unsigned long long. Example: "99999" with max 99999 passes, "100000"
// fails.
bool ParseNumber(const std::string& s, u32 max, u32& out) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long v = std::stoull(s);
  if (v > max) return false;
  out = static_cast<u32>(v);
  return true;
}


// A whole map's dump (dump map --data DIR NUMBER) holds the three files'
// fields side by side; each file's bytes past its fields have a key of
// their own.
bool IsWholeMapDump(const nlohmann::json& j) {
  // Having the three keys is the whole test; their contents are checked by the packers.
  return j.is_object() && j.contains("entries") && j.contains("anims") && j.contains("cells");
}

// The "window" of a dump made with --cells; none for a dump of every cell.
bool WindowOf(const nlohmann::json& j, std::optional<CellWindow>& window, std::string& error) {
  // Cleared first, so a dump without `window` leaves it empty and succeeds.
  window.reset();
  if (!j.contains("window")) return true;
  const nlohmann::json& w = j["window"];
  const char* const kBad = "\"window\" must be {x0, y0, x1, y1} with x0 <= x1 <= 511 and y0 <= y1 <= 510";
  u64 v[4] = {};
  const char* const keys[4] = {"x0", "y0", "x1", "y1"};
  // x0 and x1 (even k) are checked against kMapWidth-1, y0 and y1 against kMapHeight-1; a missing
  // key or non-object window gives the same kBad message, replacing whatever NumberField wrote
  // into `error`.
  for (int k = 0; k < 4; ++k) {
    const auto n = w.is_object() && w.contains(keys[k])
                       ? NumberField(w, keys[k], k % 2 == 0 ? kMapWidth - 1 : kMapHeight - 1, 0, error)
                       : std::nullopt;
    if (!n) {
      error = kBad;
      return false;
    }
    v[k] = *n;
  }
  // Equal corners are allowed; only a reversed pair fails.
  if (v[2] < v[0] || v[3] < v[1]) {
    error = kBad;
    return false;
  }
  window = CellWindow{static_cast<u32>(v[0]), static_cast<u32>(v[1]), static_cast<u32>(v[2]), static_cast<u32>(v[3])};
  return true;
}

// Writes every file or none: each goes to a new file beside its place
// first, and only when all of them are written are they renamed into place.
bool WriteAllOrNothing(const std::vector<std::pair<fs::path, const Bytes*>>& files, std::string& error) {
  std::vector<fs::path> written;
  const auto undo = [&] {
    std::error_code ignored;
    for (const fs::path& p : written) fs::remove(p, ignored);
  };
  for (const auto& [path, bytes] : files) {
    std::error_code ec;
    // Folder targets are refused before any new file exists, so that case leaves nothing behind.
    if (fs::is_directory(path, ec)) {
      error = path.string() + " is a folder";
      return false;
    }
  }
  for (const auto& [path, bytes] : files) {
    fs::path temp = path;
    // The temporary is the target with `.velqara-new` appended; a leftover of that name is
    // truncated.
    temp += ".velqara-new";
    std::error_code ec;
    // A failure to create the parent folder stays in `ec` and ends the loop after the write
    // attempt.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // A temporary is recorded as soon as it opens, so undo removes it even when the write then
    // fails.
    if (out) written.push_back(temp);
    if (out) out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    out.close();
    if (ec || !out) {
      undo();
      error = "cannot write " + temp.string();
      return false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code ec;
    // written[i] matches files[i] because every file was opened and recorded in the same order.
    fs::rename(written[i], files[i].first, ec);
    if (ec) {
      // Temporaries before i are already renamed into place, so they are dropped from the list and
      // only the rest are removed.
      written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(i));
      undo();
      error = "cannot replace " + files[i].first.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace

// Adds what a header dump's fields cannot give back: the raw 18-byte name field (bytes 14..31)
// when the dump's `name` in Big5 would not give the same field, and bytes past kMiHeaderBytes as
// `trailing`. A file shorter than kMiHeaderBytes adds nothing.
void AddMapHeaderBytes(ByteSpan mi, nlohmann::ordered_json& dump) {
  if (mi.size() < kMiHeaderBytes) return;
  const ByteSpan field = mi.subspan(14, 18);
  const std::string name = dump.value("name", std::string());
  const auto big5 = content::Utf8ToBig5(name);
  // A name with no Big5 form, or one longer than 18 bytes, keeps the raw field; comparing through
  // NameField lets a short name match a field padded with zeros.
  if (!big5 || big5->size() > 18 || NameField(*big5) != NameField(std::string_view(reinterpret_cast<const char*>(field.data()), 18)))
    dump["nameBytes"] = HexOf(field);
  if (mi.size() > kMiHeaderBytes) dump["trailing"] = HexOf(mi.subspan(kMiHeaderBytes));
}

void AddTileAnimBytes(ByteSpan ani, nlohmann::ordered_json& dump) {
  // Only whole records count, capped at kMaxTileAnims; each speed byte sits at offset 12 of its
  // record, and only records the dump already lists get one.
  const std::size_t count = std::min<std::size_t>(ani.size() / kAniRecordBytes, kMaxTileAnims);
  for (std::size_t i = 0; i < count && i < dump["anims"].size(); ++i)
    dump["anims"][i]["speed"] = ani[i * kAniRecordBytes + 12];
  // Bytes after the last counted record, a partial record or records past kMaxTileAnims included,
  // are kept as `trailing`.
  if (ani.size() > count * kAniRecordBytes) dump["trailing"] = HexOf(ani.subspan(count * kAniRecordBytes));
}

// Lists cells as {x, y, layers}, row by row from the top. Without a window only cells with a
// non-zero layer are listed; with one, every window cell is listed, zero or not, so PackCells can
// zero the window and lose nothing.
nlohmann::ordered_json CellsJson(ByteSpan cells, std::optional<CellWindow> window) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  const auto value = [&](u32 layer, u32 x, u32 y) -> u16 {
    // Cell data opens with a 4-byte size; layer k follows at 4 + k * kLayerBytes, in rows of
    // kMapWidth cells of 2 bytes. Example: layer 1, x 3, y 2 sits at 4 + kLayerBytes + (2 *
    // kMapWidth + 3) * 2. Offsets past the buffer read as 0.
    const std::size_t at = 4 + static_cast<std::size_t>(layer) * kLayerBytes + (static_cast<std::size_t>(y) * kMapWidth + x) * 2;
    return at + 2 <= cells.size() ? LoadU16(&cells[at]) : 0;
  };
  const u32 x0 = window ? window->x0 : 0, y0 = window ? window->y0 : 0;
  // A window's far corner is clamped to the map; its near corner is used as given.
  const u32 x1 = window ? std::min<u32>(window->x1, kMapWidth - 1) : kMapWidth - 1;
  const u32 y1 = window ? std::min<u32>(window->y1, kMapHeight - 1) : kMapHeight - 1;
  for (u32 y = y0; y <= y1; ++y)
    for (u32 x = x0; x <= x1; ++x) {
      std::array<u16, 5> layers{};
      bool any = false;
      for (u32 k = 0; k < 5; ++k) any |= (layers[k] = value(k, x, y)) != 0;
      if (any || window) list.push_back({{"x", x}, {"y", y}, {"layers", layers}});
    }
  return list;
}

// Fills a .map dump's `cells` from the decoded stream and its `trailing` from bytes past the
// stored length; a stream under 5 bytes adds neither.
void AddMapCells(ByteSpan stream, nlohmann::ordered_json& dump) {
  if (stream.size() < 5) return;
  std::vector<u8> cells(kCellDataBytes, 0);
  DecodeMapStream(stream, cells);
  const u32 length = LoadU32(&stream[1]);
  if (length < stream.size()) dump["trailing"] = HexOf(stream.subspan(std::max<u32>(length, 5)));
  dump["cells"] = CellsJson(cells, std::nullopt);
}

// Reads each line as a digit for nameChars, up to four digits for mapNumber and up to 18 name
// bytes from column 6, stopping at a zero byte. `lineBytes` keeps a line whole when the encoder
// would not rebuild it byte for byte or the name does not survive the Big5 and UTF-8 round trip.
nlohmann::ordered_json DumpStageNames(ByteSpan text) {
  nlohmann::ordered_json j;
  const std::vector<TextLine> lines = SplitLines(text, kStageNameCount);
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const TextLine& l : lines) {
    const ByteSpan line = text.subspan(l.at, l.content);
    content::StageNameEntry e;
    // A non-digit first character leaves nameChars as StageNameEntry starts it.
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') e.nameChars = static_cast<u8>(line[0] - '0');
    u32 number = 0;
    // Digits in columns 1 to 4, stopping at the first non-digit. Example: "31234 ..." gives
    // nameChars 3 and mapNumber 1234.
    for (std::size_t c = 1; c < 5 && c < line.size() && line[c] >= '0' && line[c] <= '9'; ++c) number = number * 10 + (line[c] - '0');
    e.mapNumber = static_cast<u16>(number);
    // The name spans columns 6 to 23 at most; a line of 6 characters or fewer has none.
    std::size_t nameEnd = line.size() > 6 ? std::min<std::size_t>(line.size(), 6 + 18) : 6;
    std::string name;
    for (std::size_t c = 6; c < nameEnd && line[c] != 0; ++c) name.push_back(static_cast<char>(line[c]));
    e.name = name;
    nlohmann::ordered_json r;
    r["nameChars"] = e.nameChars;
    r["mapNumber"] = e.mapNumber;
    r["name"] = content::Big5ToUtf8Lossy(name);
    std::string canonical;
    // An entry the encoder refuses leaves `canonical` empty, which never equals a line of at least
    // one byte, so the raw bytes are kept.
    try {
      canonical = content::EncodeStageNameLine(e) + "\r\n";
    } catch (const std::invalid_argument&) {
    }
    const ByteSpan whole = text.subspan(l.at, l.size);
    if (canonical.size() != whole.size() || !std::equal(whole.begin(), whole.end(), reinterpret_cast<const u8*>(canonical.data())) ||
        content::Utf8ToBig5(content::Big5ToUtf8Lossy(name)) != name)
      r["lineBytes"] = HexOf(whole);
    records.push_back(std::move(r));
  }
  j["count"] = records.size();
  j["records"] = std::move(records);
  // Fewer lines than kStageNameCount means no padding; PackStageNames pads unless told otherwise.
  if (lines.size() < kStageNameCount) j["padded"] = false;
  // Trailing bytes follow the last line read, and can only be there when kStageNameCount lines
  // were read, since SplitLines otherwise runs to the end.
  const std::size_t end = lines.empty() ? 0 : lines.back().at + lines.back().size;
  if (end < text.size()) j["trailing"] = HexOf(text.subspan(end));
  return j;
}

// Any other kind falls through to PackMapKind's "unknown kind" error.
bool IsMapPackKind(std::string_view kind) {
  return kind == "mi" || kind == "ani" || kind == "map" || kind == "stage-names" || kind == "ani-list";
}

// Packs one file from its dump. For a whole map's dump each packer reads its own trailing key, so
// the three files' trailing bytes never mix.
std::optional<Bytes> PackMapKind(std::string_view kind, const nlohmann::json& dump, std::string& error) {
  if (!dump.is_object()) {
    error = "the JSON must be one object, a dump of one file";
    return std::nullopt;
  }
  // A whole map's dump packs as any of its three files.
  const bool whole = IsWholeMapDump(dump);
  if (kind == "mi") return PackHeader(dump, whole ? "miTrailing" : "trailing", error);
  if (kind == "ani") return PackAnims(dump, whole ? "aniTrailing" : "trailing", error);
  if (kind == "map") {
    // A window dump lacks the cells outside its window, so packing it as a lone .map would write
    // them as 0; it is refused here as well as in PackMapCommand.
    if (whole && dump.contains("window")) {
      error = "a dump of a window (--cells) holds only part of the cells; pack it into the map's files with "
              "pack map --data OUTDIR NUMBER IN.json";
      return std::nullopt;
    }
    return PackCells(dump, whole ? "mapTrailing" : "trailing", std::nullopt, error);
  }
  if (kind == "stage-names") return PackStageNames(dump, error);
  if (kind == "ani-list") return PackAnimationList(dump, error);
  error = "unknown kind " + std::string(kind);
  return std::nullopt;
}

// Packs all three files of a whole map's dump into memory and writes nothing. A window dump needs
// the existing .map bytes: they are decoded and given to PackCells as the base, whose window alone
// is replaced; header and animations come from the dump.
std::optional<MapFileBytes> PackMapFiles(const nlohmann::json& dump, const std::vector<u8>* existingMap,
                                         std::string& error) {
  if (!IsWholeMapDump(dump)) {
    error = "not a whole map's dump (dump map --data DIR NUMBER): it needs \"entries\", \"anims\" and \"cells\"";
    return std::nullopt;
  }
  std::optional<CellWindow> window;
  if (!WindowOf(dump, window, error)) return std::nullopt;
  std::optional<content::MapCells> cells;
  if (window) {
    if (!existingMap) {
      error = "a window's dump (--cells) replaces only its cells in the map's .map file, which is not there";
      return std::nullopt;
    }
    if (existingMap->size() < 5) {
      error = "the map's .map file is damaged: a .map stream starts with a 5-byte header";
      return std::nullopt;
    }
    std::vector<u8> decoded(kCellDataBytes, 0);
    // Decoded into a zeroed buffer of kCellDataBytes, so cells past the decoded length read as 0.
    DecodeMapStream(*existingMap, decoded);
    cells.emplace(decoded);
  }
  MapFileBytes files;
  std::string part;
  // `part` collects each packer's own message; `take` prefixes it with its file's name and stops
  // at the first failure, leaving the later files unpacked.
  const auto take = [&](std::optional<Bytes> bytes, const char* what, Bytes& into) {
    if (!bytes) {
      error = std::string("the ") + what + ": " + part;
      return false;
    }
    into = std::move(*bytes);
    return true;
  };
  std::optional<CellBase> base;
  // CellBase points into `cells`, which lives until this function returns, past PackCells' use of
  // it.
  if (cells) base = CellBase{&*cells, *window};
  if (!take(PackHeader(dump, "miTrailing", part), "header (.mi)", files.mi) ||
      !take(PackAnims(dump, "aniTrailing", part), "animations (.ani)", files.ani) ||
      !take(PackCells(dump, "mapTrailing", base, part), "cells (.map)", files.map))
    return std::nullopt;
  return files;
}

const char* const kPackMapUsage =
    "Usage: velqara-tool pack mi|ani|map|stage-names|ani-list IN.json OUT\n"
    "       velqara-tool pack map --data OUTDIR NUMBER IN.json\n"
    "\n"
    "Writes the map header (.mi), tile animations (.ani), cell layers (.map),\n"
    "stage-name list (Map\\stageName.lst) or animation list that IN.json, a dump\n"
    "of one such file (edited or not), describes. Fields left out are written as\n"
    "0. The .map stream is coded with the dump's \"escape\" (else the least used\n"
    "byte): runs of 4 or more equal bytes. A dump packed unchanged gives the\n"
    "dumped file's bytes for every header, animation table, stage-name list and\n"
    "animation list, and for every .map stream coded that way (the toolkit's and\n"
    "the demo's). `dump map --data DIR N` output packs as any of its three files.\n"
    "\n"
    "pack map --data OUTDIR NUMBER IN.json writes the three files of map NUMBER\n"
    "that IN.json, the output of `dump map --data DIR N`, describes, as the game\n"
    "reads them (map\\wrdNNNNN.mi, .ani, .map below OUTDIR, an existing folder).\n"
    "An unchanged dump gives back all three files byte for byte (a .map stream\n"
    "coded otherwise is kept in the dump's \"mapBytes\" and stands while its\n"
    "cells are unchanged). A dump made with --cells X0 Y0 X1 Y1 replaces only\n"
    "the cells of that window in the .map file already in OUTDIR: every cell of\n"
    "the window takes the dump's values (0 for a cell left out of the list) and\n"
    "the cells outside it stay; header and animations are written from the dump.\n"
    "Every file is checked before any is written, and all three are written or\n"
    "none.\n";

namespace {

// Runs `pack map --data OUTDIR NUMBER IN.json`: reads and checks the dump, finds where the three
// files go, reads the existing .map for a window dump, packs everything in memory and only then
// writes all three together. args[0] is "map" and is skipped.
int PackWholeMapCommand(const std::vector<std::string>& args) {
  // args: map --data OUTDIR NUMBER IN.json
  std::optional<std::string> dir;
  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--data") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "pack map: --data needs a directory");
      dir = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return Fail(kBadArguments, "pack map: unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  u32 number = 0;
  if (!dir || positional.size() != 2 || !ParseNumber(positional[0], 99999, number))
    return Fail(kBadArguments, "pack map takes --data OUTDIR, a map NUMBER (0..99999) and IN.json");
  const std::string& input = positional[1];
  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) return Fail(kBadArguments, "pack map: " + *dir + " is not a directory");
  std::vector<u8> text;
  if (!content::ReadFileBytes(input, text)) return Fail(kBadArguments, "pack map: cannot read " + input);
  // Parsed without exceptions: a bad file yields a discarded value, tested next.
  const nlohmann::json dump = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  text.clear();
  if (dump.is_discarded()) return Fail(kFailed, "pack map: " + input + " is not JSON");
  if (!IsWholeMapDump(dump))
    return Fail(kFailed, "pack map: " + input +
                             " is not a whole map's dump (dump map --data DIR NUMBER): it needs \"entries\", "
                             "\"anims\" and \"cells\"");

  datapath::ForgetListings();
  const std::string names[3] = {MapFileName(number, "mi"), MapFileName(number, "ani"), MapFileName(number, "map")};
  std::optional<fs::path> paths[3];
  for (int k = 0; k < 3; ++k) {
    // All three places must resolve before anything is read or written.
    paths[k] = datapath::ResolveForWrite(*dir, names[k]);
    if (!paths[k]) return Fail(kBadArguments, "pack map: no place for " + names[k] + " in " + *dir);
  }
  std::optional<std::vector<u8>> existing;
  if (dump.contains("window")) {
    // A window dump needs the .map already there as a regular file; it is looked up with Resolve,
    // not ResolveForWrite.
    if (const auto found = datapath::Resolve(*dir, names[2]); found && fs::is_regular_file(*found, ec)) {
      existing.emplace();
      if (!content::ReadFileBytes(found->string(), *existing)) return Fail(kFailed, "pack map: cannot read " + found->string());
    } else {
      return Fail(kBadArguments, "pack map: " + input + " is a dump of a window (--cells), which replaces only its cells: " +
                                     names[2] + " must already be in " + *dir);
    }
  }
  std::string error;
  std::optional<MapFileBytes> files;
  // An exception from packing becomes a failure with its message, just as a dump's own error does.
  try {
    files = PackMapFiles(dump, existing ? &*existing : nullptr, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!files) return Fail(kFailed, "pack map: " + input + ": " + error);
  if (!WriteAllOrNothing({{*paths[0], &files->mi}, {*paths[1], &files->ani}, {*paths[2], &files->map}}, error))
    return Fail(kFailed, "pack map: " + error);
  datapath::ForgetListings();
  return kOk;
}

}  // namespace

// `--help` or `-h` anywhere prints the usage. `map` with `--data` goes to the whole-map path;
// every other form is KIND IN.json OUT, packed by PackMapKind and written straight to OUT.
int PackMapCommand(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kPackMapUsage, stdout);
      return kOk;
    }
  if (!args.empty() && args[0] == "map" && std::find(args.begin(), args.end(), "--data") != args.end())
    return PackWholeMapCommand(args);
  if (args.size() != 3) return Fail(kBadArguments, "pack " + args[0] + " takes IN.json OUT");
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return Fail(kBadArguments, "pack: cannot read " + args[1]);
  const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
  if (dump.is_discarded()) return Fail(kFailed, "pack: " + args[1] + " is not JSON");
  // Refused before packing, so the message points at the --data form.
  if (args[0] == "map" && IsWholeMapDump(dump) && dump.contains("window"))
    return Fail(kBadArguments, "pack map: " + args[1] +
                                   " is a dump of a window (--cells), not of every cell; pack it into the map's "
                                   "files with pack map --data OUTDIR NUMBER IN.json");
  std::string error;
  std::optional<Bytes> bytes;
  try {
    bytes = PackMapKind(args[0], dump, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!bytes) return Fail(kFailed, "pack: " + args[1] + ": " + error);
  // OUT is truncated and written directly, without the whole-map path's temporaries.
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  out.close();
  if (!out) return Fail(kFailed, "pack: cannot write " + args[2]);
  return kOk;
}

// Merges the three files' dumps into one object: header fields at top level with their trailing
// bytes renamed miTrailing, the animation list with aniTrailing, and the .map stream's escape,
// decoded length, size, cells and mapTrailing. Returns an empty object with `error` set when the
// header dump fails or the stream is under 5 bytes.
nlohmann::ordered_json DumpMapFiles(u32 number, ByteSpan mi, ByteSpan ani, ByteSpan stream,
                                    std::optional<CellWindow> window, std::string& error) {
  nlohmann::ordered_json j;
  j["map"] = number;
  nlohmann::ordered_json header = DumpFile(DumpKind::MapHeader, mi, error);
  // A header error ends the dump at once; an error from the animation dump stays in `error` for
  // the caller to see.
  if (!error.empty()) {
    error = MapFileName(number, "mi") + ": " + error;
    return {};
  }
  // Each file's bytes past its fields keep a key of their own.
  if (header.contains("trailing")) {
    header["miTrailing"] = header["trailing"];
    header.erase("trailing");
  }
  // update copies every header key into the object after `map`.
  j.update(header);
  const nlohmann::ordered_json anims = DumpFile(DumpKind::TileAnims, ani, error);
  j["animCount"] = anims["animCount"];
  j["anims"] = anims["anims"];
  if (anims.contains("trailing")) j["aniTrailing"] = anims["trailing"];
  if (stream.size() < 5) {
    error = MapFileName(number, "map") + ": a .map stream starts with a 5-byte header";
    return {};
  }
  std::vector<u8> cells(kCellDataBytes, 0);
  const u32 decoded = DecodeMapStream(stream, cells);
  const u32 length = LoadU32(&stream[1]);
  const ByteSpan after = length < stream.size() ? stream.subspan(std::max<u32>(length, 5)) : ByteSpan();
  // escape and decodedBytes let PackCells code the stream as it was.
  j["escape"] = stream[0];
  j["decodedBytes"] = decoded;
  if (!after.empty()) j["mapTrailing"] = HexOf(after);
  j["cellsWidth"] = LoadU16(&cells[0]);
  j["cellsHeight"] = LoadU16(&cells[2]);
  if (window) j["window"] = {{"x0", window->x0}, {"y0", window->y0}, {"x1", window->x1}, {"y1", window->y1}};
  j["cells"] = CellsJson(cells, window);
  if (!window) {
    // A stream the toolkit would code otherwise is kept whole, so that the
    // dump packs back to the same bytes.
    Bytes again = content::EncodeMapStream(std::span<const u8>(cells.data(), decoded), stream[0]);
    again.insert(again.end(), after.begin(), after.end());
    // Example: a stream the toolkit coded gives the same bytes again and gets no `mapBytes`.
    if (!std::equal(again.begin(), again.end(), stream.begin(), stream.end())) j["mapBytes"] = HexOf(stream);
  }
  return j;
}

// Runs `dump map --data DIR NUMBER [--cells X0 Y0 X1 Y1]`: reads the map's three files from the
// data directory and prints DumpMapFiles' object as JSON indented by 2.
int DumpMapCommand(const std::vector<std::string>& args) {
  // args: map --data DIR NUMBER [--cells X0 Y0 X1 Y1]
  std::optional<std::string> dir;
  std::optional<CellWindow> window;
  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--data") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump map: --data needs a directory");
      dir = args[++i];
    } else if (args[i] == "--cells") {
      u32 v[4];
      const u32 max[4] = {kMapWidth - 1, kMapHeight - 1, kMapWidth - 1, kMapHeight - 1};
      for (int k = 0; k < 4; ++k)
        if (i + 1 == args.size() || !ParseNumber(args[++i], max[k], v[k]))
          return Fail(kBadArguments, "dump map: --cells takes X0 Y0 X1 Y1 (x 0..511, y 0..510)");
      if (v[2] < v[0] || v[3] < v[1]) return Fail(kBadArguments, "dump map: --cells wants X0 <= X1 and Y0 <= Y1");
      window = CellWindow{v[0], v[1], v[2], v[3]};
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "dump map: unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (!dir) return Fail(kBadArguments, "dump map: --data DIR names the data directory");
  u32 number = 0;
  if (positional.size() != 1 || !ParseNumber(positional[0], 99999, number))
    return Fail(kBadArguments, "dump map takes --data DIR and a map NUMBER (0..99999)");
  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) return Fail(kBadArguments, "dump map: " + *dir + " is not a directory");
  // ReadDataFile gets only the file name, so the directory is set first.
  datapath::SetDataDirectory(*dir);
  datapath::ForgetListings();
  std::vector<u8> files[3];
  const char* extensions[3] = {"mi", "ani", "map"};
  for (int k = 0; k < 3; ++k) {
    const std::string name = MapFileName(number, extensions[k]);
    auto bytes = ReadDataFile(name);
    if (!bytes) return Fail(kBadArguments, "dump map: cannot read " + name + " in " + *dir);
    files[k] = std::move(*bytes);
  }
  std::string error;
  const nlohmann::ordered_json j = DumpMapFiles(number, files[0], files[1], files[2], window, error);
  // A non-empty error from any of the three dumps fails the command before anything is printed.
  if (!error.empty()) return Fail(kFailed, "dump map: " + error);
  std::printf("%s\n", j.dump(2).c_str());
  return kOk;
}

}  // namespace velqara::tool
