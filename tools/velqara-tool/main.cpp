// velqara-tool: the content toolkit's command line.
//
//   velqara-tool COMMAND [ARGS...]
//
// Each command takes its own arguments and --help. Exit status: 0 done,
// 1 failed while working (a damaged or foreign input file, a file that
// cannot be written), 2 bad arguments or input files that cannot be read.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/data_path.h"
#include "content/files.h"
#include "core/png.h"
#include "demo/demo.h"
#include "velqara-tool/battle_commands.h"
#include "velqara-tool/button_commands.h"
#include "velqara-tool/check_command.h"
#include "velqara-tool/movie_commands.h"
#include "velqara-tool/sound_commands.h"
#include "velqara-tool/dump.h"
#include "velqara-tool/pack_images.h"
#include "velqara-tool/events_json.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/pack_maps.h"
#include "velqara-tool/path.h"
#include "velqara-tool/tables_json.h"
#include "velqara-tool/ui_commands.h"
#include "velqara-tool/render.h"
#include "velqara-tool/save_json.h"
#include "velqara-tool/text_tool.h"
#include "velqara-tool/story_commands.h"
#include "velqara-tool/talk_commands.h"

namespace {

using velqara::tool::Fail;
using velqara::tool::kBadArguments;
using velqara::tool::kFailed;
using velqara::tool::kOk;

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The top-level help, printed when the command is --help, -h or help; each command's own --help
// gives the detail.
const char* const kUsage =
    "velqara-tool: the Velqara content toolkit\n"
    "\n"
    "Usage: velqara-tool COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  make-demo OUT               write the demo game's data directory into OUT\n"
    "  check [--disc DISC] DIR     check a game data directory as a whole: every\n"
    "                              file the game will read and every number that\n"
    "                              names something (status 1 with problems)\n"
    "  dump [--as KIND] FILE...    print data files as JSON (KIND: mi, ani, map,\n"
    "                              imageset, ani-list, dbc, dbo, dbk, chr-ani,\n"
    "                              indexed, lzo, icons, ui-bitmap,\n"
    "                              ui-run-bitmap, f0, f1, lang, sty, tlk,\n"
    "                              stage-names, tga, evn, picture-list,\n"
    "                              story-picture, background-list,\n"
    "                              portrait-list, pose-info, cfont, pose, mzp,\n"
    "                              sprite, save, slot-list, sound,\n"
    "                              button-pictures, button-ani; by default the\n"
    "                              file's extension, or\n"
    "                              EvnNNNNN: evn, L1: picture-list, MPnnn:\n"
    "                              story-picture, AAAA: background-list, Plist:\n"
    "                              portrait-list, ENNN_PPz and PNNN_PPz:\n"
    "                              pose-info, with a warning for an attack pose\n"
    "                              without hits; CFONT: cfont, ENNN_PP and\n"
    "                              PNNN_PP: pose, *.MZP: mzp, NNNM in BK:\n"
    "                              sprite; Number1, Number2, Many, MOUSE and\n"
    "                              HITBNNN, EFFTABNN and EFFDATNN:\n"
    "                              imageset; vol.sN: save,\n"
    "                              Files.idx: slot-list, *.pak, *.trk, *.wav:\n"
    "                              sound, btdNNNNN: button-pictures, aniNNNNN\n"
    "                              in ui: button-ani)\n"
    "  dump [--as script] FILE.db  a story script in its text form\n"
    "  dump --as talk FILE         a map's talk file (Map\\TlkNNNNN) in its text\n"
    "                              form: UTF-8 with the talk's marks as written\n"
    "  dump [--as say] FILE        a Say file (ReHearse\\Say.NNN) in its text form\n"
    "  dump [--as rap] FILE.rap    a portrait or talk frame: size and coverage\n"
    "  dump map --data DIR NUMBER [--cells X0 Y0 X1 Y1]\n"
    "                              a whole map: header, animations, cells\n"
    "  unpack-imageset [--table TABLE] DATA OUTDIR\n"
    "                              an image set as PNG pictures and JSON\n"
    "  unpack-sound IN OUT.wav     a sound file (Sndx\\NAME.pak, Sndx\\MuNN.trk) as\n"
    "                              a clean WAVE file\n"
    "  dump MOVIE.g_1              a movie (Anpg\\NAME.g_1): pictures, sound, length,\n"
    "                              and whether the game plays it\n"
    "  render-movie IN [--at MS] [--ending] OUT.png\n"
    "                              the screen as the game shows a movie MS in\n"
    "  pack movie [--fps N] [--sound IN.wav] FRAME.png... OUT\n"
    "                              an MPEG-1 movie from PNG frames and a WAVE sound\n"
    "  unpack-pose [--table TABLE] DATA OUTDIR\n"
    "                              a fighter's pose as PNG frames and JSON\n"
    "  pack table IN.json OUT      rebuild a table (dbc, dbo, dbk) from its dump\n"
    "  pack mi|ani|map|stage-names|ani-list IN.json OUT\n"
    "                              rebuild a map file or list from its dump\n"
    "  pack map --data OUTDIR NUMBER IN.json\n"
    "                              write map NUMBER's .mi, .ani and .map into\n"
    "                              OUTDIR from a `dump map` (a --cells window's\n"
    "                              dump replaces only its cells)\n"
    "  pack evn IN.json OUT        rebuild a map's event file from its dump\n"
    "  pack script IN.txt OUT.db   a story script from its text form\n"
    "  pack story-picture IN.png OUT  a story picture (GW\\MP\\MPnnn) from a PNG\n"
    "  pack picture-list IN.json OUT  the picture list (GW\\MP\\L1) from its dump\n"
    "  pack talk|say IN.txt OUT    a talk file or a Say file from its text form\n"
    "  pack rap IN.png OUT.rap     a portrait or talk frame from a PNG (its\n"
    "                              alpha is the picture's coverage)\n"
    "  pack imageset DIR/imageset.json OUT [TABLE_OUT]\n"
    "                              rebuild an image set from unpack-imageset\n"
    "  pack tga IN.png OUT         a TGA picture from a PNG\n"
    "  pack pose DIR/pose.json OUTBASE\n"
    "                              a fighter's pose (OUTBASE, OUTBASE + t, + z)\n"
    "                              from PNG frames and a JSON\n"
    "  pack mzp IN.png OUT         a compact palette sprite (GW\\GROUND.MZP,\n"
    "                              portraits GW\\Photo\\NNN.MZP) from a PNG\n"
    "  pack sprite IN.png OUT [--hot X,Y]\n"
    "                              a palette sprite with a hot spot (the\n"
    "                              overlay GW\\BK\\NNNM) from a PNG\n"
    "  pack sound IN.wav OUT       a sound file (Sndx\\NAME.pak, Sndx\\MuNN.trk)\n"
    "                              from any PCM WAVE file\n"
    "  pack button-pictures [--frames N] IN.png... OUT\n"
    "                              a button's pictures (ui\\btdNNNNN) from PNGs\n"
    "  pack button-animation IN.json|--states N0,N1,N2 OUT\n"
    "                              a button's animation list (ui\\aniNNNNN)\n"
    "  pack save|slot-list IN.json OUT\n"
    "                              a saved game (Recd\\vol.sN) or the save-slot\n"
    "                              list (Recd\\Files.idx) from its dump\n"
    "  pack --as KIND OUT INPUT... write an interface file from its parts\n"
    "  pack IN.json OUT            write a font or Lang.str from its JSON dump\n"
    "  path --data DIR MAP FX FY TX TY\n"
    "                              the game's path search on map MAP from cell\n"
    "                              (FX, FY) to (TX, TY): step count, then codes\n"
    "  render --as KIND FILE OUT.png  draw an interface picture as PNG\n"
    "  render --as tga FILE OUT.png   a TGA picture as PNG (black: alpha 0)\n"
    "  render --as rap [--layout 555|565] FILE OUT.png\n"
    "                              a portrait or talk frame (.rap) as PNG, its\n"
    "                              coverage as alpha\n"
    "  render --as story-picture [--layout 555|565] FILE OUT.png\n"
    "                              a story picture (GW\\MP\\MPnnn) as PNG\n"
    "  render [TABLE] DATA INDEX OUT.png\n"
    "                              draw one picture of an image set as PNG\n"
    "  render --as cfont|pose|imageset|mzp|sprite FILE OUT.png\n"
    "                              the battle's pictures: the font's glyphs by\n"
    "                              Big5 code, a pose's frames side by side, a\n"
    "                              whole image set, one palette sprite\n"
    "  render FILE OUT.png         the same, the kind told by FILE's name (CFONT,\n"
    "                              ENNN_PP, PNNN_PP, *.MZP, NNNM in BK, Number1,\n"
    "                              Number2, Many, MOUSE, HITBNNN, EFFTABNN)\n"
    "  render [--as button-pictures] FILE OUT.png\n"
    "                              a button's pictures (ui\\btdNNNNN) in a row\n"
    "  render-map --data DIR NUMBER OUT.png [--cells X0 Y0 X1 Y1]\n"
    "                              draw a map's four tile layers as PNG\n"
    "  render-sheet --data DIR SHAPE OUT.png\n"
    "                              a character's facings and actions on one PNG\n"
    "  render-text --data DIR SIZE TEXT OUT.png\n"
    "                              draw a text with the game's SIZE-pixel printer\n"
    "\n"
    "  velqara-tool COMMAND --help  describes one command\n"
    "  velqara-tool --version       prints the version\n"
    "\n"
    "Exit status: 0 done, 1 a damaged or foreign input or failed while working,\n"
    "2 bad arguments or unreadable files.\n";

// Printed by make-demo --help. --demo-glyphs is the only option MakeDemo accepts; anything else
// starting with '-' is refused as a bad argument.
const char* const kMakeDemoUsage =
    "Usage: velqara-tool make-demo [--demo-glyphs] OUT\n"
    "\n"
    "Writes the demo game's data directory into OUT (made when missing), in the\n"
    "game's folder layout (map, puzzle, ...). Existing files of the same names are\n"
    "replaced; nothing else in OUT is touched.\n"
    "\n"
    "--demo-glyphs  the fonts hold only the characters the demo's own texts use\n"
    "       (much quicker; the tests' demo), instead of all of Big5.\n";

// The long help of the JSON dump. Dump prints it when any argument is --help or -h, and then dumps
// nothing.
const char* const kDumpUsage =
    "Usage: velqara-tool dump [--as KIND] [--table TABLE] [--compact] [--lines N] [--size WxH]\n"
    "                         [--glyphs RANGE] FILE...\n"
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
    "  chr-ani  a character's animation list (Chr\\aniNNNNN): values (12 lines of\n"
    "       at most 20 characters) and actionFrames (block, stand, walk, run,\n"
    "       action3, action4)\n"
    "  dbc, dbo, dbk  the people, object and move tables: count, header2, records\n"
    "       (number and every field by its record name; texts as UTF-8, with a\n"
    "       ...Bytes hex copy when the text alone would not give the field back;\n"
    "       bytes without a meaning as hex), trailing (hex, bytes after the last\n"
    "       whole record). `velqara-tool pack table` turns the dump back into the\n"
    "       file, byte for byte.\n"
    "  indexed  an indexed file (Forms\\0000.bin): count, entries (index, offset,\n"
    "       size; damaged for an entry outside the file)\n"
    "  lzo  an LZO file: packedSize, unpackedSize (as stated), status (ok, short,\n"
    "       damaged), unpackedBytes, truncated\n"
    "  icons  the icon table (Forms\\Icons.bin): count, complete, icons (index, x,\n"
    "       y, width, height, kind: bitmap or run-bitmap, imageBytes; missing)\n"
    "  ui-bitmap  widthBytes, width, height, pixelBytes, complete\n"
    "  ui-run-bitmap  (also .rle) widthBytes, width, height, opaquePixels,\n"
    "       complete (problem: where the rows go wrong)\n"
    "  f0, f1  a font (.F0 1 bit a pixel, .F1 4 bits): glyphWidth, glyphHeight,\n"
    "       bytesPerGlyph, glyphCount, trailing, glyphs (index, character, rows)\n"
    "  lang  Languages\\Lang.str: lineCount, lines (as UTF-8), finalCrLf, ctrlZ\n"
    "  sty  a map's people file (Map\\StyNNNNN): size, truncated, extraBytes,\n"
    "       triggerCount, people (slot and every person field; records with a byte\n"
    "       set), triggers (index, person, empty, slot, needSet, setOnFire,\n"
    "       needClear, clearOnFire, textOffset (null: none), kept72, kept76)\n"
    "  tlk  a map's talk file (Map\\TlkNNNNN): size, passages (offset, length,\n"
    "       text as UTF-8, truncated), trailing\n"
    "  picture-list  the story's picture list (GW\\MP\\L1, known by its name):\n"
    "       bytes, lines (line, number, x, y, file), partialLine\n"
    "  story-picture  a story picture (GW\\MP\\MPnnn, known by its name): coding,\n"
    "       xOffset, yOffset, width, height, size\n"
    "  script  a story script (*.db): not JSON but its text form, the one\n"
    "       `velqara-tool pack script` reads (pack script --help)\n"
    "  talk, say  a map's talk file, a Say file (ReHearse\\Say.NNN, known by its\n"
    "       name): not JSON but the text form `velqara-tool pack talk|say` reads\n"
    "       (pack talk --help)\n"
    "  rap  a portrait or talk frame (*.rap): width, height, widthBytes, size,\n"
    "       alphaBytes, opaque, transparent, blended (pixels by coverage)\n"
    "  cfont  the battle font (GW\\FONT\\CFONT, known by its name): size,\n"
    "       glyphBytes, glyphCount, nonEmpty, inkInRow14 (ink the battle never\n"
    "       draws), trailing, bytesPastTheLimit; with --glyphs each glyph's index,\n"
    "       codes (Big5), character, rows ('#' ink) and hex\n"
    "  pose  a fighter's pose (GW\\RE\\ENNN_PP, GW\\RP\\PNNN_PP, known by the name)\n"
    "       with its \"t\" table FILE + \"t\" beside it (or --table): frameCount,\n"
    "       dataBytes, tableBytes, frames (index, offset, parts: 1 or 2, width,\n"
    "       height, xOffset, yOffset, hotSpot, marker, complete, second: the\n"
    "       second sprite of a two-part frame, damaged), poseInfo (the \"z\"\n"
    "       file's hitFrames and hitPoint when it is beside)\n"
    "  mzp  one compact palette sprite (*.MZP: GW\\GROUND.MZP, portraits):\n"
    "       width, height, marker, paletteSize (indices used), highestIndex,\n"
    "       streamBytes, complete, size, trailing\n"
    "  sprite  one palette sprite with a hot spot (GW\\BK\\NNNM, the overlay):\n"
    "       the same and xOffset, yOffset, hotSpot\n"
    "  save  a saved game (Recd\\vol.sN, known by its name): loadable (whether\n"
    "       the game would load it), map, leaderCellX, leaderCellY, moveMode,\n"
    "       companionSlot, partyShapes, storyFlags (the flags that are set;\n"
    "       flagValues for any other value), members (slot, profile with every\n"
    "       person field and the name as UTF-8, skills, items as {id, count},\n"
    "       equipment, purse, recordTag, cellX, cellY, itemKinds and the\n"
    "       reserved fields), settings (musicLevel, effectLevel, textSpeed,\n"
    "       walkingSpeed, battleSpeed). `velqara-tool pack save` turns it back.\n"
    "  slot-list  the save-slot list (Recd\\Files.idx, known by its name): size,\n"
    "       lines (slot, text as UTF-8, bytes as hex when the text alone would\n"
    "       not give the line back), partial, trailing; `pack slot-list` back.\n"
    "  sound  an effect or music file (Sndx\\NAME.pak, Sndx\\MuNN.trk; also .wav),\n"
    "       its 44-byte header as the game reads it: channels, samplesPerSecond,\n"
    "       blockAlign, bitsPerSample, dataSize, lengthMs, usable (whether the\n"
    "       game would load it); and what the game does not read: formatTag,\n"
    "       bytesPerSecond, tags (RIFF, WAVE, a 16-byte fmt chunk and data in\n"
    "       their places), trailing (bytes past the data), missing (data bytes\n"
    "       past the file's end)\n"
    "  button-pictures  a button's pictures (ui\\btdNNNNN, known by its name),\n"
    "       as imageset: count, entries (index, width, height, xOffset, yOffset,\n"
    "       marker ...)\n"
    "  button-ani  a button's animation list (ui\\aniNNNNN, known by its name\n"
    "       and folder): lines, values (as ani-list), stateFrames (the frame\n"
    "       counts of states 0, 1 and 2) and pictures (their total)\n"
    "  The battle's files warn (\"warnings\", also on stderr) where the battle\n"
    "  would read less than the file holds.\n"
    "\n"
    "  stage-names  the stage-name list (Map\\stageName.lst, known by its name):\n"
    "       count, records (nameChars, mapNumber, name; lineBytes for a line the\n"
    "       fields do not give back), padded, trailing\n"
    "  tga  a TGA picture: width, height, pixelBytes (header, trailing: bytes the\n"
    "       size alone does not give back)\n"
    "\n"
    "velqara-tool dump map --data DIR NUMBER [--cells X0 Y0 X1 Y1] prints map\n"
    "NUMBER of DIR whole: the header's fields, animCount, anims, cellsWidth,\n"
    "cellsHeight and cells (x, y, layers: the five values), every cell of the\n"
    "window, or without --cells every cell with a value. With them: escape and\n"
    "decodedBytes of the .map stream, miTrailing, aniTrailing and mapTrailing\n"
    "(hex, bytes past each file's fields), window (x0, y0, x1, y1) for a\n"
    "--cells dump, and mapBytes (hex, the whole stream) when the toolkit would\n"
    "code the cells in other bytes; `pack map --data OUTDIR NUMBER` of it writes\n"
    "the three files back (pack --help).\n"
    "\n"
    "--as KIND reads every FILE as that kind, whatever its extension; image sets,\n"
    "animation lists, people files (sty) and talk files (tlk) have no\n"
    "extension of their own and always need it.\n"
    "--table TABLE  with --as imageset: the set is a table + data pair, TABLE its\n"
    "       table and the one FILE its data (without it, FILE is a single-file set);\n"
    "       with --as pose: the pose's \"t\" table (default: FILE + \"t\" beside it)\n"
    "--compact  with --as imageset: the sprites have no hot-spot offsets (the\n"
    "       loading bar's frame, Misc\\LdBar.tbl with Misc\\LdBar.dat)\n"
    "--compact-entries N  with --as imageset: the sprites of entries 0..N-1 have\n"
    "       no hot-spot offsets. The battle's sets are known by the name of either\n"
    "       file, their other file found beside it: Number1.tab/.dat, Number2,\n"
    "       MOUSE.TAB/.DAT (all compact), Many.tab/.dat (entries 0..9 compact),\n"
    "       HITBNNN with its table HITBNNNT, an effect's EFFTABNN with EFFDATNN\n"
    "       (the table's first word is the effect's header: \"placement\" and\n"
    "       \"noApproach\", with 0 in its place for the entries, as the battle\n"
    "       reads it)\n"
    "--lines N  with --as ani-list: the lines read (default 18; missing lines\n"
    "       read as 0)\n"
    "--size WxH  a font's glyph size; the game's ten font files are known by\n"
    "       name (B5F18.F1 is 18x18), others need it\n"
    "--glyphs N or FIRST-LAST  a font's glyphs shown (default all; with cfont\n"
    "       none), or for cfont Big5 codes in hex: 0xA440 or 0xA440-0xA4FE\n";

// Help for rendering one picture of an image set; Render prints it, and it points to the battle
// kinds' own help.
const char* const kRenderUsage =
    "Usage: velqara-tool render [OPTIONS] TABLE DATA INDEX OUT.png\n"
    "       velqara-tool render [OPTIONS] FILE INDEX OUT.png\n"
    "\n"
    "Draws picture INDEX (counting from 0) of an image set with the engine's own\n"
    "drawing code and writes it as an 8-bit RGBA PNG at the picture's own width\n"
    "and height. With TABLE and DATA the set is a table + data pair (Chr\\cwt and\n"
    "Chr\\cwd, puzzle\\Ztab and puzzle\\Zdat, the effect sets under Misc such as\n"
    "Misc\\LdBar.tbl and Misc\\LdBar.dat or Misc\\Bomb.tab and Misc\\Bomb.dat);\n"
    "with one FILE it is a single-file set (Misc\\Curd, ui\\btd).\n"
    "\n"
    "Options:\n"
    "  --layout 555|565      the display's pixel layout the set is prepared for\n"
    "                        (default 565)\n"
    "  --shadow N            prepare with shadow count N (0..256; the game uses 4\n"
    "                        for characters and effects) and draw with the\n"
    "                        shadowed rule: the top N indices darken what lies below\n"
    "  --compact             the set's sprites have no hot-spot offsets and are\n"
    "                        placed by their top-left pixel (the loading-bar frame)\n"
    "  --add                 draw with the additive rule, as the world effects are\n"
    "                        drawn (all but the show, which is shadowed): colours add\n"
    "                        to the background; without one, to black, and what\n"
    "                        stays black is clear\n"
    "  --background RRGGBB   draw over this colour (packed for the layout); without\n"
    "                        it undrawn pixels have alpha 0 and shadow pixels are\n"
    "                        black with the alpha of their darkening\n"
    "\n"
    "The battle's pictures (the font, poses, whole image sets, single sprites):\n"
    "velqara-tool render --as cfont|pose|imageset|mzp|sprite --help.\n";

// Help printed by RenderMap; the options it lists are the ones RenderMap's loop accepts.
const char* const kRenderMapUsage =
    "Usage: velqara-tool render-map --data DIR [--layout 555|565] NUMBER OUT.png\n"
    "                               [--cells X0 Y0 X1 Y1] [--person SHAPE X Y PICTURE]...\n"
    "\n"
    "Draws map NUMBER of the data directory DIR (map\\wrdNNNNN.mi, .ani, .map and\n"
    "its tile set) as the game's map view draws it: tile layers 0 to 3, tiles at\n"
    "their first animation frame, no people. Without --cells the picture covers\n"
    "every cell that has a ground tile; with it, the cells X0..X1 by Y0..Y1.\n"
    "--person (repeatable) previews picture PICTURE of the character set SHAPE\n"
    "standing on cell (X, Y), drawn with its shadow after the four layers.\n";

// Help printed by RenderSheet. The defaults it gives (8 frames per action, background 5a7d3c,
// scale 1) are the initial values in RenderSheet.
const char* const kRenderSheetUsage =
    "Usage: velqara-tool render-sheet --data DIR [--layout 555|565]\n"
    "                                 [--background RRGGBB] [--per-action N] [--scale K]\n"
    "                                 [--facing F] SHAPE OUT.png\n"
    "\n"
    "Draws the character set SHAPE of the data directory DIR (Chr\\cwtNNNNN,\n"
    "Chr\\cwdNNNNN, Chr\\aniNNNNN) as a contact sheet: one row per facing (0 up\n"
    "the screen, then clockwise) and along it up to N frames (default 8) of each\n"
    "of the five actions, drawn with their shadows over the background (default\n"
    "5a7d3c, a meadow green), every pixel drawn K x K (default 1). --facing F\n"
    "keeps the row of facing F only.\n";

// True when any argument is --help or -h, wherever it stands, even where an option's value is
// expected.
bool WantsHelp(const Args& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// Writes the demo data through velqara::demo::MakeDemo. Any std::exception it throws becomes
// status 1 with its message.
int MakeDemo(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kMakeDemoUsage, stdout);
    return kOk;
  }
  velqara::demo::DemoOptions options;
  Args positional;
  for (const std::string& a : args) {
    // By default the fonts hold all of Big5; this flag asks for only the glyphs the demo's texts
    // use.
    if (a == "--demo-glyphs") options.allGlyphs = false;
    else positional.push_back(a);
  }
  // Exactly one directory is taken. Every other argument starting with '-' counts as positional,
  // so an unknown option lands here and is refused.
  if (positional.size() != 1 || positional[0].empty() || positional[0][0] == '-')
    return Fail(kBadArguments, "make-demo takes one argument: the directory to write");
  const fs::path out = positional[0];
  std::error_code ec;
  // With the error_code form, a path whose state cannot be read counts as missing, so only an
  // existing non-directory is refused here and MakeDemo handles the rest.
  if (fs::exists(out, ec) && !fs::is_directory(out, ec))
    return Fail(kBadArguments, "make-demo: " + out.string() + " exists and is not a directory");
  try {
    velqara::demo::MakeDemo(out, options);
  } catch (const std::exception& e) {
    return Fail(kFailed, std::string("make-demo: ") + e.what());
  }
  return kOk;
}

// Declared ahead because Dump uses it and its body comes further down.
bool ParseU32(const std::string& s, velqara::u32 max, velqara::u32& out);

// Reads the options, then reads and dumps every file, and prints only when all files succeeded. A
// failure on any file returns at once, so no partial JSON is printed. Status 2 covers bad options
// and unreadable files; status 1 covers a file its reader refuses.
int Dump(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kDumpUsage, stdout);
    return kOk;
  }
  using velqara::tool::DumpKind;
  // The kind list quoted in error messages about --as and about files whose kind cannot be told.
  const std::string kinds =
      "mi, ani, map, imageset, ani-list, dbc, dbo, dbk, chr-ani, indexed, lzo, icons, ui-bitmap, ui-run-bitmap, "
      "f0, f1, lang, sty, tlk, stage-names, tga, background-list, portrait-list, pose-info, cfont, pose, mzp, sprite, save "
      "slot-list, sound, button-pictures or button-ani";
  std::optional<DumpKind> forced;
  std::optional<std::string> tableFile;
  std::optional<velqara::u32> lines, compactEntries;
  bool compact = false;
  std::optional<std::pair<velqara::u32, velqara::u32>> glyphSize;
  std::optional<std::string> glyphText;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump: --as needs a kind (" + kinds + ")");
      // Once given, --as applies to every FILE and overrides name-based recognition, and a later
      // --as replaces an earlier one.
      forced = velqara::tool::DumpKindByName(args[++i]);
      if (!forced) return Fail(kBadArguments, "dump: unknown kind '" + args[i] + "' (" + kinds + ")");
    } else if (args[i] == "--table") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump: --table needs a file");
      tableFile = args[++i];
    } else if (args[i] == "--compact") {
      compact = true;
    } else if (args[i] == "--compact-entries") {
      velqara::u32 n = 0;
      // The count goes through ParseU32, so it can be any u32 written in decimal digits only.
      if (i + 1 == args.size() || !ParseU32(args[++i], 0xFFFFFFFFu, n))
        return Fail(kBadArguments, "dump: --compact-entries takes a count");
      compactEntries = n;
    } else if (args[i] == "--lines") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump: --lines needs a number");
      const std::string& n = args[++i];
      // Up to six decimal digits, so the value is at most 999999 and std::stoul can neither throw
      // nor overflow u32.
      if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
        return Fail(kBadArguments, "dump: --lines takes a number from 0 to 999999, not '" + n + "'");
      lines = static_cast<velqara::u32>(std::stoul(n));
    } else if (args[i] == "--size") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump: --size needs WxH");
      // ParseGlyphSize checks the WxH form and the 1..256 range; its width and height are kept as
      // a pair for DumpOptions.
      const auto size = velqara::tool::ParseGlyphSize(args[++i]);
      if (!size) return Fail(kBadArguments, "dump: --size takes WxH, each 1..256, not '" + args[i] + "'");
      glyphSize = std::make_pair(size->width, size->height);
    } else if (args[i] == "--glyphs") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "dump: --glyphs needs N or FIRST-LAST");
      // Kept as text because fonts and the battle font parse it differently, and only once each
      // file's kind is known.
      glyphText = args[++i];
    } else if (args[i] == "--") {
      // Everything after "--" is a file, even a name starting with '-'.
      files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "dump: unknown option " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  // These options are checked against the --as kind only: a file recognised as an image set or a
  // pose by its name does not satisfy them.
  if (tableFile && forced != DumpKind::ImageSet && forced != DumpKind::Pose)
    return Fail(kBadArguments, "dump: --table goes with --as imageset or --as pose");
  if ((compact || compactEntries) && forced != DumpKind::ImageSet)
    return Fail(kBadArguments, "dump: --compact and --compact-entries go with --as imageset");
  if (lines && forced != DumpKind::AnimationList) return Fail(kBadArguments, "dump: --lines goes with --as ani-list");
  // One table cannot pair with several data files, so --table allows a single FILE.
  if (tableFile && files.size() > 1)
    return Fail(kBadArguments, "dump: with --table give one FILE, the set's data");
  if (files.empty()) return Fail(kBadArguments, "dump: no files given");

  // Every file is read and understood before anything is printed.
  const auto read = [](const std::string& file, std::vector<velqara::u8>& bytes) -> std::optional<std::string> {
    // A directory gets its own message instead of a read error.
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "dump: " + file + " is a directory";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "dump: cannot read " + file;
    // Reads to end of file; in.bad() below then separates a real read failure from a file that
    // simply ended.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return "dump: cannot read " + file;
    return std::nullopt;
  };
  // Options shared by every file; each file gets its own copy below, so settings taken from one
  // file's name do not reach the next file.
  velqara::tool::DumpOptions options;
  std::vector<velqara::u8> table;
  if (tableFile) {
    if (const auto problem = read(*tableFile, table)) return Fail(kBadArguments, *problem);
    // The span points into `table`, which outlives the loop, so every file's copied options see
    // the same bytes.
    options.table = velqara::ByteSpan(table);
  }
  if (lines) options.lines = *lines;
  options.compact = compact;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const std::string& file : files) {
    // With no --as, the kind comes from the file's name or extension; a file that matches neither
    // stops the whole dump with status 2.
    const auto kind = forced ? forced : velqara::tool::DumpKindOfFile(file);
    if (!kind) return Fail(kBadArguments, "dump: cannot tell what " + file + " is; name its kind with --as KIND (" + kinds + ")");
    std::string dataFile = file;
    std::optional<std::string> fileTable;
    // A per-file copy: name, table, compact counts, glyph settings and pose number all change from
    // file to file.
    velqara::tool::DumpOptions fileOptions = options;
    fileOptions.name = file;
    // The battle's image sets and poses bring their other files from beside them.
    std::optional<velqara::tool::BattleSetName> battleSet;
    // Battle sets are looked up only for image sets, so a pose or a font with a similar name is
    // never treated as one.
    if (*kind == DumpKind::ImageSet) battleSet = velqara::tool::BattleSetOfFile(file);
    if (battleSet) {
      // An explicit --compact already marks every sprite compact, so the set's own count of
      // compact entries is used only without it.
      if (!compact) fileOptions.compactEntries = battleSet->compactEntries;
      // With --table given, that table and the named FILE are used as they are; otherwise both of
      // the set's files must be found beside it, and the data file may differ from the named one.
      if (!tableFile) {
        if (battleSet->data.empty() || battleSet->table.empty())
          return Fail(kBadArguments, "dump: " + file + " is one of the battle's sets, but its " +
                                         (battleSet->data.empty() ? "data" : "table") + " file is not beside it");
        dataFile = battleSet->data;
        fileTable = battleSet->table;
      }
    }
    // Set after the battle-set default, so an explicit --compact-entries always overrides it.
    if (compactEntries) fileOptions.compactEntries = *compactEntries;
    std::vector<velqara::u8> bytes, ownTable, info;
    if (*kind == DumpKind::Pose && !tableFile) {
      // A pose's table defaults to its own file name with "t" appended, looked up beside it; for
      // example E012_03 uses E012_03t.
      fileTable = velqara::tool::SiblingFile(file, fs::path(file).filename().string() + "t");
      if (!fileTable) return Fail(kBadArguments, "dump: no table " + file + "t beside the pose; name it with --table");
    }
    if (fileTable) {
      // Each file's own table goes into ownTable, which lives until this loop step ends, as long
      // as the span in fileOptions is used.
      if (const auto problem = read(*fileTable, ownTable)) return Fail(kBadArguments, *problem);
      fileOptions.table = velqara::ByteSpan(ownTable);
    } else if (tableFile && battleSet && battleSet->effectHeader) {
      // TakeEffectHeader works on ownTable, so the --table bytes are copied there for an effect
      // set whose table was named on the command line.
      ownTable = table;
      fileOptions.table = velqara::ByteSpan(ownTable);
    }
    std::optional<velqara::tool::EffectHeader> effectHeader;
    if (battleSet && battleSet->effectHeader) {
      // The table's first word becomes the effect header; the span is set again afterwards so it
      // views ownTable as TakeEffectHeader left it.
      effectHeader = velqara::tool::TakeEffectHeader(ownTable);
      fileOptions.table = velqara::ByteSpan(ownTable);
    }
    // The "z" file is optional: read returns nothing on success, so info is attached only when
    // FILE + "z" exists and reads, and no error is raised otherwise.
    if (*kind == DumpKind::Pose)
      if (const auto z = velqara::tool::SiblingFile(file, fs::path(file).filename().string() + "z"))
        if (!read(*z, info)) fileOptions.info = velqara::ByteSpan(info);
    if (const auto problem = read(dataFile, bytes)) return Fail(kBadArguments, *problem);
    std::string error;
    // A font file does not hold its glyph size, so it comes from --size, or else from the known
    // font names (B5F18.F1 gives 18x18); without either the dump stops.
    if (*kind == DumpKind::FontF0 || *kind == DumpKind::FontF1) {
      fileOptions.glyphSize = glyphSize;
      if (!glyphSize)
        if (const auto named = velqara::tool::GlyphSizeOfFontName(file)) fileOptions.glyphSize = std::make_pair(named->width, named->height);
      if (glyphText) {
        // Parsed per file but from the same text, so a bad range stops the dump at the first font
        // file.
        const auto range = velqara::tool::ParseGlyphRange(*glyphText);
        if (!range) return Fail(kBadArguments, "dump: --glyphs takes N or FIRST-LAST, not '" + *glyphText + "'");
        fileOptions.glyphRange = std::make_pair(range->first, range->last);
      }
      if (!fileOptions.glyphSize)
        return Fail(kBadArguments, "dump: " + file + ": a font file does not hold its glyph size: give it with --size WxH");
    }
    if (*kind == DumpKind::BattleFont && glyphText) {
      // The battle font takes its own glyph syntax, which also allows Big5 codes in hex such as
      // 0xA440-0xA4FE.
      fileOptions.battleGlyphs = velqara::tool::ParseBattleGlyphs(*glyphText);
      if (!fileOptions.battleGlyphs)
        return Fail(kBadArguments, "dump: --glyphs takes N, FIRST-LAST or Big5 codes 0xA440-0xA4FE, not '" + *glyphText + "'");
    }
    // The pose number lets the reader warn about an attack pose without hit frames; a name that is
    // not a pose name gives none and no such warning.
    if (*kind == DumpKind::PoseInfo) fileOptions.pose = velqara::tool::PoseOfFileName(file);
    nlohmann::ordered_json fields = velqara::tool::DumpFile(*kind, bytes, error, fileOptions);
    // Warnings are written to stderr before the error check, so a file that then fails still shows
    // them.
    if (fields.contains("warnings"))
      for (const auto& w : fields["warnings"]) std::fprintf(stderr, "velqara-tool: %s: %s\n", file.c_str(), w.get<std::string>().c_str());
    // Nothing has been printed yet, so one refused file means no JSON at all for this run.
    if (!error.empty()) return Fail(kFailed, "dump: " + file + ": " + error);
    // "file" and "kind" go in first; ordered_json keeps insertion order, so they lead each object
    // as the help promises, followed by "table", "data" and the effect header.
    nlohmann::ordered_json j;
    j["file"] = file;
    j["kind"] = velqara::tool::DumpKindName(*kind);
    // The command line's --table wins over a table found beside the file.
    if (tableFile) j["table"] = *tableFile;
    else if (fileTable) j["table"] = *fileTable;
    // Shown only when the bytes came from a different file than the one named, as with a battle
    // set named by its table.
    if (dataFile != file) j["data"] = dataFile;
    if (effectHeader) {
      // The header the battle takes from the table's first word before
      // the entries below are read (with 0 in its place).
      j["placement"] = effectHeader->placement;
      j["noApproach"] = effectHeader->noApproach;
    }
    // The reader's fields follow the ones set above; a key present in both takes the reader's
    // value.
    j.update(fields);
    all.push_back(std::move(j));
  }
  // One file prints as a single object; several print as an array in argument order, indented by
  // two spaces.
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

// Only "pack table" arrives here from main; PackTable picks People, Object or Kungfu by the dump's
// "kind".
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
  // Unlike pack evn, a file that is not JSON here counts as a bad argument (status 2), as does a
  // dump PackTable refuses.
  if (dump.is_discarded()) return Fail(kBadArguments, "pack: " + args[1] + " is not JSON");
  std::string error;
  const auto bytes = velqara::tool::PackTable(dump, error);
  if (!bytes) return Fail(kBadArguments, "pack: " + args[1] + ": " + error);
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  // Closing before the check makes a failed final flush visible, so a short write gives status 1.
  out.close();
  if (!out) return Fail(kFailed, "pack: cannot write " + args[2]);
  return kOk;
}

// Decimal digits only, and at most ten, so signs, spaces and hex are refused and std::stoull
// cannot overflow; for example "4294967296" passes the digit test but fails the max check against
// 0xFFFFFFFF.
bool ParseU32(const std::string& s, velqara::u32 max, velqara::u32& out) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long v = std::stoull(s);
  if (v > max) return false;
  out = static_cast<velqara::u32>(v);
  return true;
}

// An optional '#' and then exactly six hex digits in either case; "5a7d3c" and "#5A7D3C" both give
// 0x5A7D3C.
bool ParseColour(const std::string& s, velqara::u32& out) {
  std::string hex = s;
  if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  out = static_cast<velqara::u32>(std::stoul(hex, nullptr, 16));
  return true;
}

// "565" gives 2 and "555" gives 0, the values the renderers take; the commands' default of 2
// matches the help's default of 565.
bool ParseLayout(const std::string& s, velqara::u32& out) {
  if (s == "565") out = 2;
  else if (s == "555") out = 0;
  else return false;
  return true;
}

// A PNG that cannot be written gives status 1, since the input has already been read and rendered.
int WritePng(const std::string& command, const std::string& path, const velqara::tool::RgbaPicture& picture) {
  if (!velqara::WritePngRgba(path, picture.width, picture.height, picture.rgba))
    return Fail(kFailed, command + ": cannot write " + path);
  return kOk;
}

// Renders one picture of an image set. Options may appear anywhere before "--"; the positional
// arguments give the table (optional), the data, the index and the output.
int Render(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kRenderUsage, stdout);
    return kOk;
  }
  velqara::tool::RenderOptions options;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Checked before the option is consumed, so an option at the very end is refused rather than
    // reading past args.
    const bool hasValue = i + 1 < args.size();
    if (a == "--layout") {
      if (!hasValue || !ParseLayout(args[++i], options.layout)) return Fail(kBadArguments, "render: --layout takes 555 or 565");
    } else if (a == "--shadow") {
      velqara::u32 n = 0;
      // ParseU32's upper bound gives the documented range 0..256.
      if (!hasValue || !ParseU32(args[++i], 256, n)) return Fail(kBadArguments, "render: --shadow takes a count from 0 to 256");
      options.shadow = n;
    } else if (a == "--compact") {
      options.compact = true;
    } else if (a == "--add") {
      options.add = true;
    } else if (a == "--background") {
      velqara::u32 c = 0;
      if (!hasValue || !ParseColour(args[++i], c)) return Fail(kBadArguments, "render: --background takes a colour RRGGBB");
      options.background = c;
    } else if (a == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (!a.empty() && a[0] == '-') {
      return Fail(kBadArguments, "render: unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  // Four positional arguments mean a table + data pair; three mean a single-file set.
  if (positional.size() != 3 && positional.size() != 4)
    return Fail(kBadArguments, "render takes TABLE DATA INDEX OUT.png, or FILE INDEX OUT.png");
  const bool pair = positional.size() == 4;
  velqara::u32 index = 0;
  // The index is always second from last, whatever the count, just before OUT.png.
  const std::string& indexText = positional[positional.size() - 2];
  if (!ParseU32(indexText, 0xFFFFFFFFu, index)) return Fail(kBadArguments, "render: the index must be a number, not '" + indexText + "'");
  std::vector<velqara::u8> table, data;
  if (pair && !velqara::content::ReadFileBytes(positional[0], table)) return Fail(kBadArguments, "render: cannot read " + positional[0]);
  const std::string& dataFile = positional[pair ? 1 : 0];
  if (!velqara::content::ReadFileBytes(dataFile, data)) return Fail(kBadArguments, "render: cannot read " + dataFile);
  // A table length that is not a whole number of 4-byte entries, such as 10 bytes, is refused as
  // damaged input before anything is drawn.
  if (pair && table.size() % 4 != 0)
    return Fail(kFailed, "render: an image set's table holds 4-byte entries; " + positional[0] + " has " +
                                   std::to_string(table.size()) + " bytes");
  std::string error;
  const auto picture = velqara::tool::RenderSetPicture(pair ? std::optional<velqara::ByteSpan>(velqara::ByteSpan(table)) : std::nullopt,
                                                       data, index, options, error);
  // An index past the set is a bad argument; a picture the set cannot give,
  // damaged data.
  if (!picture)
    return Fail(error.find("past the set") != std::string::npos ? kBadArguments : kFailed, "render: " + dataFile + ": " + error);
  return WritePng("render", positional.back(), *picture);
}

// --data DIR: the data directory the command reads.
bool TakeDataDirectory(const std::string& command, const std::string& dir, int& status) {
  // A missing or unreadable directory is a bad argument; `status` carries Fail's result back to
  // the command.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    status = Fail(kBadArguments, command + ": " + dir + " is not a directory");
    return false;
  }
  // The data directory is set for the whole process, and the listings are forgotten right after,
  // so that what the renderers look up comes from the new directory.
  velqara::datapath::SetDataDirectory(dir);
  velqara::datapath::ForgetListings();
  return true;
}

int RenderMap(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kRenderMapUsage, stdout);
    return kOk;
  }
  std::optional<std::string> dataDir;
  std::optional<velqara::tool::CellBox> cells;
  std::vector<velqara::tool::MapPerson> people;
  // 2 is the 565 layout that ParseLayout gives, the default the help names.
  velqara::u32 layout = 2;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--data") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "render-map: --data needs a directory");
      dataDir = args[++i];
    } else if (a == "--layout") {
      if (i + 1 == args.size() || !ParseLayout(args[++i], layout)) return Fail(kBadArguments, "render-map: --layout takes 555 or 565");
    } else if (a == "--cells") {
      // Each of the four cell numbers must be in 0..65535; a missing or bad one refuses the whole
      // option.
      velqara::u32 v[4];
      for (int k = 0; k < 4; ++k)
        if (i + 1 == args.size() || !ParseU32(args[++i], 0xFFFF, v[k]))
          return Fail(kBadArguments, "render-map: --cells takes four cell numbers X0 Y0 X1 Y1");
      cells = velqara::tool::CellBox{v[0], v[1], v[2], v[3]};
    } else if (a == "--person") {
      velqara::u32 v[4];
      // Upper bounds for SHAPE, X, Y and PICTURE in that order; each --person adds one more figure
      // to draw.
      const velqara::u32 max[4] = {99999, 511, 510, 0xFFFF};
      for (int k = 0; k < 4; ++k)
        if (i + 1 == args.size() || !ParseU32(args[++i], max[k], v[k]))
          return Fail(kBadArguments, "render-map: --person takes SHAPE X Y PICTURE");
      people.push_back({v[0], v[1], v[2], v[3]});
    } else if (!a.empty() && a[0] == '-') {
      return Fail(kBadArguments, "render-map: unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (!dataDir) return Fail(kBadArguments, "render-map: --data DIR names the data directory");
  // This loop has no "--" case, so the only positional arguments are plain words: the map number
  // and the output.
  if (positional.size() != 2) return Fail(kBadArguments, "render-map takes NUMBER OUT.png");
  velqara::u32 number = 0;
  if (!ParseU32(positional[0], 99999, number)) return Fail(kBadArguments, "render-map: the map number runs from 0 to 99999");
  int status = kOk;
  if (!TakeDataDirectory("render-map", *dataDir, status)) return status;
  std::string error;
  const auto picture = velqara::tool::RenderMapPicture(number, cells, layout, people, error);
  // A map the renderer cannot draw is reported as a bad argument (status 2).
  if (!picture) return Fail(kBadArguments, "render-map: " + error);
  return WritePng("render-map", positional[1], *picture);
}

int RenderSheet(const Args& args) {
  if (WantsHelp(args)) {
    std::fputs(kRenderSheetUsage, stdout);
    return kOk;
  }
  std::optional<std::string> dataDir;
  // The defaults the help gives: 565 layout, a meadow-green background, 8 frames per action, no
  // scaling.
  velqara::u32 layout = 2, background = 0x5A7D3C, perAction = 8, scale = 1;
  std::optional<velqara::u32> facing;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--data") {
      if (!hasValue) return Fail(kBadArguments, "render-sheet: --data needs a directory");
      dataDir = args[++i];
    } else if (a == "--layout") {
      if (!hasValue || !ParseLayout(args[++i], layout)) return Fail(kBadArguments, "render-sheet: --layout takes 555 or 565");
    } else if (a == "--background") {
      if (!hasValue || !ParseColour(args[++i], background)) return Fail(kBadArguments, "render-sheet: --background takes a colour RRGGBB");
    } else if (a == "--facing") {
      velqara::u32 f = 0;
      if (!hasValue || !ParseU32(args[++i], 7, f)) return Fail(kBadArguments, "render-sheet: --facing takes a facing from 0 to 7");
      facing = f;
    } else if (a == "--scale") {
      // ParseU32 accepts 0, so a zero scale is refused separately; the per-action count below is
      // handled the same way.
      if (!hasValue || !ParseU32(args[++i], 8, scale) || scale == 0)
        return Fail(kBadArguments, "render-sheet: --scale takes a factor from 1 to 8");
    } else if (a == "--per-action") {
      if (!hasValue || !ParseU32(args[++i], 255, perAction) || perAction == 0)
        return Fail(kBadArguments, "render-sheet: --per-action takes a count from 1 to 255");
    } else if (!a.empty() && a[0] == '-') {
      return Fail(kBadArguments, "render-sheet: unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (!dataDir) return Fail(kBadArguments, "render-sheet: --data DIR names the data directory");
  if (positional.size() != 2) return Fail(kBadArguments, "render-sheet takes SHAPE OUT.png");
  velqara::u32 shape = 0;
  if (!ParseU32(positional[0], 99999, shape)) return Fail(kBadArguments, "render-sheet: the shape number runs from 0 to 99999");
  int status = kOk;
  if (!TakeDataDirectory("render-sheet", *dataDir, status)) return status;
  std::string error;
  const auto picture = velqara::tool::RenderCharacterSheet(shape, layout, background, perAction, facing, error);
  // The sheet is drawn at scale 1 and only enlarged by ScaleRgba when written, so --scale does not
  // change what is drawn.
  if (!picture) return Fail(kBadArguments, "render-sheet: " + error);
  return WritePng("render-sheet", positional[1], velqara::tool::ScaleRgba(*picture, scale));
}

// Reached from main with "--as story-picture" still in the arguments, so "--as" and the word after
// it are skipped; --help is never sent here.
int RenderStoryPictureCommand(const Args& args) {
  velqara::u32 layout = 2;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as") {
      ++i;
    } else if (args[i] == "--layout") {
      if (i + 1 == args.size() || !ParseLayout(args[++i], layout)) return Fail(kBadArguments, "render: --layout takes 555 or 565");
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "render: unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return Fail(kBadArguments, "render --as story-picture takes FILE OUT.png");
  std::vector<velqara::u8> bytes;
  if (!velqara::content::ReadFileBytes(positional[0], bytes)) return Fail(kBadArguments, "render: cannot read " + positional[0]);
  std::string error;
  const auto picture = velqara::tool::RenderStoryPicture(bytes, layout, error);
  // A file the picture reader refuses is damaged input (status 1), not a bad argument.
  if (!picture) return Fail(kFailed, "render: " + positional[0] + ": " + error);
  return WritePng("render", positional[1], *picture);
}

}  // namespace

// Dispatches on the first argument and hands the rest to the command. The order of the tests
// matters where several commands share a word: special dump forms come before the JSON dump, and
// in pack and render the more specific kinds come before the general fallbacks.
int main(int argc, char** argv) {
  // argv[0] is the program's own name and is left out.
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
  if (command == "dump") {
    // The script, talk and movie forms are tested in this order and take the whole dump command
    // when they match; with --help they are skipped so that the JSON dump's help is printed.
    if (!WantsHelp(rest) && velqara::tool::IsScriptDump(rest)) return velqara::tool::DumpScriptCommand(rest);
    if (!WantsHelp(rest) && velqara::tool::IsTalkDump(rest)) return velqara::tool::DumpTalkCommand(rest);
    if (!WantsHelp(rest) && velqara::tool::IsMovieDump(rest)) return velqara::tool::DumpMovieCommand(rest);
    // "dump map" goes to the whole-map dump only together with --data somewhere; otherwise "map"
    // reaches Dump as an ordinary argument.
    if (rest.size() > 1 && rest[0] == "map" && std::find(rest.begin(), rest.end(), "--data") != rest.end())
      return velqara::tool::DumpMapCommand(rest);
    return Dump(rest);
  }
  if (command == "unpack-imageset") return velqara::tool::UnpackImageSetCommand(rest);
  if (command == "unpack-pose") return velqara::tool::UnpackPoseCommand(rest);
  if (command == "unpack-sound") return velqara::tool::UnpackSoundCommand(rest);
  if (command == "render-movie") return velqara::tool::RenderMovieCommand(rest);
  if (command == "pack") {
    // Tables pack from their JSON dump; the interface's files from parts.
    if (!rest.empty() && rest[0] == "table") return Pack(rest);
    if (!rest.empty() && velqara::tool::IsMapPackKind(rest[0])) return velqara::tool::PackMapCommand(rest);
    if (!rest.empty() && rest[0] == "imageset") return velqara::tool::PackImageSetCommand(rest);
    if (!rest.empty() && rest[0] == "tga") return velqara::tool::PackTgaCommand(rest);
    if (!rest.empty() && velqara::tool::IsBattlePackKind(rest[0])) return velqara::tool::PackBattleCommand(rest);
    if (!rest.empty() && rest[0] == "evn") return velqara::tool::PackEventCommand(rest);
    if (!rest.empty() && rest[0] == "script") return velqara::tool::PackScriptCommand(rest);
    if (!rest.empty() && (rest[0] == "story-picture" || rest[0] == "picture-list"))
      return velqara::tool::PackStoryPictureCommand(rest);
    if (!rest.empty() && velqara::tool::IsTalkPackKind(rest[0])) return velqara::tool::PackTalkCommand(rest);
    if (!rest.empty() && velqara::tool::IsSavePackKind(rest[0])) return velqara::tool::PackSaveCommand(rest);
    if (!rest.empty() && rest[0] == "sound") return velqara::tool::PackSoundCommand(rest);
    if (!rest.empty() && rest[0] == "movie") return velqara::tool::PackMovieCommand(rest);
    if (!rest.empty() && velqara::tool::IsButtonPackKind(rest[0])) return velqara::tool::PackButtonCommand(rest);
    // A help request with no known first word prints every pack usage, starting with kPackUsage
    // from Pack, whose status is ignored. Control then goes on to PackCommand or PackTextCommand
    // below, which get the same --help.
    if (WantsHelp(rest)) {
      Pack(rest);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackMapUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackImageSetUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackTgaUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackEventUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackScriptUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackTalkUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackBattleUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackSaveUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackSoundUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(velqara::tool::kPackButtonUsage, stdout);
      std::fputs("\n", stdout);
    }
    // A --as anywhere means an interface file built from parts; everything else is a font or
    // Lang.str packed from its JSON dump.
    for (const std::string& a : rest)
      if (a == "--as") return velqara::tool::PackCommand(rest);
    return velqara::tool::PackTextCommand(rest);
  }
  if (command == "path") return velqara::tool::PathCommand(rest);
  if (command == "check") return velqara::tool::CheckCommand(rest);
  if (command == "render") {
    // Interface pictures are named by kind; image sets by their files.
    for (std::size_t i = 0; i < rest.size(); ++i)
      if (rest[i] == "--as") {
        // The first --as decides, since every branch returns. tga, story-picture and rap take it
        // only without --help, so that help for them falls through to the later handlers;
        // button-pictures, the battle kinds and imageset have their own handlers, and any other
        // kind goes to RenderCommand.
        if (i + 1 < rest.size() && rest[i + 1] == "tga" && !WantsHelp(rest)) return velqara::tool::RenderTgaCommand(rest);
        if (i + 1 < rest.size() && rest[i + 1] == "story-picture" && !WantsHelp(rest)) return RenderStoryPictureCommand(rest);
        if (i + 1 < rest.size() && rest[i + 1] == "rap" && !WantsHelp(rest)) return velqara::tool::RenderTalkPictureCommand(rest);
        if (i + 1 < rest.size() && rest[i + 1] == "button-pictures") return velqara::tool::RenderButtonCommand(rest);
        if (i + 1 < rest.size() && (velqara::tool::BattlePictureKindByName(rest[i + 1]) || rest[i + 1] == "imageset"))
          return velqara::tool::RenderBattleCommand(rest);
        return velqara::tool::RenderCommand(rest);
      }
    // Without --as, the battle's and the buttons' files are told by their names; anything else is
    // treated as a table/data or single-file image set by Render.
    if (velqara::tool::IsBattleRender(rest)) return velqara::tool::RenderBattleCommand(rest);
    if (velqara::tool::IsButtonRender(rest)) return velqara::tool::RenderButtonCommand(rest);
    return Render(rest);
  }
  if (command == "render-map") return RenderMap(rest);
  if (command == "render-sheet") return RenderSheet(rest);
  if (command == "render-text") return velqara::tool::RenderTextCommand(rest);
  // Unknown commands get status 2 and the pointer to --help.
  return Fail(kBadArguments, "unknown command '" + command + "'");
}
