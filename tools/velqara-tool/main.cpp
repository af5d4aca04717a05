// velqara-tool: the content toolkit's command line.
//
//   velqara-tool COMMAND [ARGS...]
//
// Each command takes its own arguments and --help. Exit status: 0 done,
// 1 failed while working (a file that cannot be written), 2 bad arguments
// or input files that cannot be read.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "velqara-tool/dump.h"
#include "velqara-tool/path.h"
#include "velqara-tool/tables_json.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

const char* const kUsage =
    "velqara-tool: the Velqara content toolkit\n"
    "\n"
    "Usage: velqara-tool COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  make-demo OUT               write the demo game's data directory into OUT\n"
    "  dump [--as KIND] FILE...    print data files as JSON (KIND: mi, ani, map,\n"
    "                              imageset, ani-list, dbc, dbo, dbk, sty, tlk;\n"
    "                              by default the file's extension)\n"
    "  pack table IN.json OUT      rebuild a table (dbc, dbo, dbk) from its dump\n"
    "  path --data DIR MAP FX FY TX TY\n"
    "                              the game's path search on map MAP from cell\n"
    "                              (FX, FY) to (TX, TY): step count, then codes\n"
    "\n"
    "  velqara-tool COMMAND --help  describes one command\n"
    "  velqara-tool --version       prints the version\n"
    "\n"
    "Exit status: 0 done, 1 failed while working, 2 bad arguments or unreadable files.\n";

const char* const kMakeDemoUsage =
    "Usage: velqara-tool make-demo OUT\n"
    "\n"
    "Writes the demo game's data directory into OUT (made when missing), in the\n"
    "game's folder layout (map, puzzle, ...). Existing files of the same names are\n"
    "replaced; nothing else in OUT is touched.\n";

const char* const kDumpUsage =
    "Usage: velqara-tool dump [--as KIND] [--table TABLE] [--lines N] FILE...\n"
    "\n"
    "Prints each FILE as JSON with the engine's field names: one object for one\n"
    "file, an array of objects (in argument order) for several. Every object has\n"
    "\"file\" and \"kind\" first.\n"
    "\n"
    "Kinds:\n"
    "  mi   map header: tileSet, musicNumber, name (as UTF-8), nameLength, entries,\n"
    "       scrollMinX, scrollMinY, scrollMaxX, scrollMaxY, ...\n"
    "  ani  tile animations: animCount, anims (firstTile, lastTile, frameMs, frame,\n"
    "       frameCount, ...)\n"
    "  map  cell layers: escape, length, cellsWidth, cellsHeight, decodedBytes\n"
    "  imageset  an image set: packaging (single or pair), count, entries (index,\n"
    "       type: sprite, plain or record, offset; width and height of sprites and\n"
    "       plain pictures; xOffset, yOffset and marker of sprites; truncated for a\n"
    "       picture the data cannot hold)\n"
    "  ani-list  an animation list: lines, values (comment lines give none)\n"
    "  dbc, dbo, dbk  the people, object and move tables: count, header2, records\n"
    "       (number and every field by its record name; texts as UTF-8, with a\n"
    "       ...Bytes hex copy when the text alone would not give the field back;\n"
    "       bytes without a meaning as hex), trailing (hex, bytes after the last\n"
    "       whole record). `velqara-tool pack table` turns the dump back into the\n"
    "       file, byte for byte.\n"
    "  sty  a map's people file (Map\\StyNNNNN): size, truncated, extraBytes,\n"
    "       triggerCount, people (slot and every person field; records with a byte\n"
    "       set), triggers (index, person, empty, slot, needSet, setOnFire,\n"
    "       needClear, clearOnFire, textOffset (null: none), kept72, kept76)\n"
    "  tlk  a map's talk file (Map\\TlkNNNNN): size, passages (offset, length,\n"
    "       text as UTF-8, truncated), trailing\n"
    "\n"
    "--as KIND reads every FILE as that kind, whatever its extension; image sets,\n"
    "animation lists, people files (sty) and talk files (tlk) have no\n"
    "extension of their own and always need it.\n"
    "--table TABLE  with --as imageset: the set is a table + data pair, TABLE its\n"
    "       table and the one FILE its data (without it, FILE is a single-file set)\n"
    "--lines N  with --as ani-list: the lines read (default 18; missing lines\n"
    "       read as 0)\n";

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "velqara-tool: %s\n", message.c_str());
  if (status == kBadArguments) std::fputs("(velqara-tool --help lists the commands)\n", stderr);
  return status;
}

bool WantsHelp(const Args& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

int MakeDemo(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kMakeDemoUsage, stdout);
    return kOk;
  }
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
    return Fail(kBadArguments, "make-demo takes one argument: the directory to write");
  const fs::path out = args[0];
  std::error_code ec;
  if (fs::exists(out, ec) && !fs::is_directory(out, ec))
    return Fail(kBadArguments, "make-demo: " + out.string() + " exists and is not a directory");
  try {
    velqara::demo::MakeDemo(out);
  } catch (const std::exception& e) {
    return Fail(kFailed, std::string("make-demo: ") + e.what());
  }
  return kOk;
}

int Dump(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kDumpUsage, stdout);
    return kOk;
  }
  using velqara::tool::DumpKind;
  const std::string kinds = "mi, ani, map, imageset, ani-list, dbc, dbo, dbk, sty or tlk";
  std::optional<DumpKind> forced;
  std::optional<std::string> tableFile;
  std::optional<velqara::u32> lines;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump: --as needs a kind (" + kinds + ")");
      forced = velqara::tool::DumpKindByName(args[++i]);
      if (!forced) return Fail(kBadArguments, "dump: unknown kind '" + args[i] + "' (" + kinds + ")");
    } else if (args[i] == "--table") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump: --table needs a file");
      tableFile = args[++i];
    } else if (args[i] == "--lines") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump: --lines needs a number");
      const std::string& n = args[++i];
      if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
        return Fail(kBadArguments, "dump: --lines takes a number from 0 to 999999, not '" + n + "'");
      lines = static_cast<velqara::u32>(std::stoul(n));
    } else if (args[i] == "--") {
      files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "dump: unknown option " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (tableFile && forced != DumpKind::ImageSet) return Fail(kBadArguments, "dump: --table goes with --as imageset");
  if (lines && forced != DumpKind::AnimationList) return Fail(kBadArguments, "dump: --lines goes with --as ani-list");
  if (tableFile && files.size() > 1)
    return Fail(kBadArguments, "dump: with --table give one FILE, the set's data");
  if (files.empty()) return Fail(kBadArguments, "dump: no files given");

  // Every file is read and understood before anything is printed.
  const auto read = [](const std::string& file, std::vector<velqara::u8>& bytes) -> std::optional<std::string> {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "dump: " + file + " is a directory";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "dump: cannot read " + file;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return "dump: cannot read " + file;
    return std::nullopt;
  };
  velqara::tool::DumpOptions options;
  std::vector<velqara::u8> table;
  if (tableFile) {
    if (const auto problem = read(*tableFile, table)) return Fail(kBadArguments, *problem);
    options.table = velqara::ByteSpan(table);
  }
  if (lines) options.lines = *lines;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const std::string& file : files) {
    const auto kind = forced ? forced : velqara::tool::DumpKindOfFile(file);
    if (!kind) return Fail(kBadArguments, "dump: cannot tell what " + file + " is; name its kind with --as KIND (" + kinds + ")");
    std::vector<velqara::u8> bytes;
    if (const auto problem = read(file, bytes)) return Fail(kBadArguments, *problem);
    std::string error;
    nlohmann::ordered_json fields = velqara::tool::DumpFile(*kind, bytes, error, options);
    if (!error.empty()) return Fail(kBadArguments, "dump: " + file + ": " + error);
    nlohmann::ordered_json j;
    j["file"] = file;
    j["kind"] = velqara::tool::DumpKindName(*kind);
    if (tableFile) j["table"] = *tableFile;
    j.update(fields);
    all.push_back(std::move(j));
  }
  const std::string text = (all.size() == 1 ? all[0] : all).dump(2);
  std::printf("%s\n", text.c_str());
  return kOk;
}

const char* const kPackUsage =
    "Usage: velqara-tool pack table IN.json OUT\n"
    "\n"
    "Writes the table (People.dbc, Object.dbo or Kungfu.dbk) that a dump describes:\n"
    "IN.json is the output of `velqara-tool dump` of one table file, edited or not;\n"
    "its \"kind\" (dbc, dbo, dbk) says which. Fields left out are written as 0;\n"
    "\"count\" left out is the number of records. A dump packed unchanged gives\n"
    "the dumped file's bytes.\n";

int Pack(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kPackUsage, stdout);
    return kOk;
  }
  if (args.size() != 3 || args[0] != "table")
    return Fail(kBadArguments, "pack takes: table IN.json OUT");
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return Fail(kBadArguments, "pack: cannot read " + args[1]);
  nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
  if (dump.is_discarded()) return Fail(kBadArguments, "pack: " + args[1] + " is not JSON");
  std::string error;
  const auto bytes = velqara::tool::PackTable(dump, error);
  if (!bytes) return Fail(kBadArguments, "pack: " + args[1] + ": " + error);
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  out.close();
  if (!out) return Fail(kFailed, "pack: cannot write " + args[2]);
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  const Args args(argv + 1, argv + argc);
  if (args.empty()) return Fail(kBadArguments, "no command given");
  const std::string& command = args[0];
  const Args rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return kOk;
  }
  if (command == "--version") {
    std::printf("velqara-tool %s\n", VELQARA_VERSION);
    return kOk;
  }
  if (command == "make-demo") return MakeDemo(rest);
  if (command == "dump") return Dump(rest);
  if (command == "pack") return Pack(rest);
  if (command == "path") return velqara::tool::PathCommand(rest);
  return Fail(kBadArguments, "unknown command '" + command + "'");
}
