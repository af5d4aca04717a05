// Saves one slot over and over, as the save screen does (the game file,
// then its line in the slot list), alternating between two games that
// differ in every part a save holds a line of. Before the loop it writes
// what the slot and the list hold after each of the two, so that whoever
// kills it at any moment can tell a whole save from a torn one:
//
//   velqara_save_stress DIR     writes DIR/ref/{a,b}.save, DIR/ref/{a,b}.idx,
//                               then saves slot 3 in DIR for ever
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/clock.h"
#include "game/game_state.h"
#include "ui/game/save_load_form.h"
#include "world/characters.h"
#include "world/save_game.h"
#include "world/story_flags.h"

namespace {

constexpr velqara::i32 kSlot = 3;

// Game a or b: the purse, the flags and the line's place name differ.
void Become(int which) {
  using namespace velqara;
  characters[0].purse = which == 0 ? 111 : 99999;
  characters[0].cellX = which == 0 ? 250 : 260;
  storyFlags.fill(which == 0 ? 0 : 1);
  BuildSaveLineFormat(which == 0 ? "A" : "B");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velqara;
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: velqara_save_stress DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir / "ref");
  UseVirtualClock();  // the lines' time of day stays put
  ResetGameState();
  ResetCharacters();
  SetSaveDirectory(dir.string());
  CreateSaveLoadForm();
  for (int which = 0; which < 2; ++which) {
    Become(which);
    if (!ConfirmedSave(kSlot)) return 1;
    const char* name = which == 0 ? "a" : "b";
    fs::copy_file(SavePath(SaveFileName(kSlot)), dir / "ref" / (std::string(name) + ".save"),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(SavePath("Recd\\Files.idx"), dir / "ref" / (std::string(name) + ".idx"),
                  fs::copy_options::overwrite_existing);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (unsigned long n = 0;; ++n) {
    Become(static_cast<int>(n % 2));
    if (!ConfirmedSave(kSlot)) return 1;
  }
}
