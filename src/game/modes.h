#pragma once
// The frame callback: the current game mode's per-frame function. Modes hand
// over by storing another function here.
//
// The mode functions themselves are declared here and defined by the shell,
// so that any layer can switch the mode (a touch that starts a battle, a load
// that starts a game) by installing one of them, without knowing the shell.
#include <string>

namespace velqara {

using FrameCallback = void (*)();
extern FrameCallback frameCallback;

// The game modes, each one frame callback.
void GameStart();
void WorldFrame();
void MapChangeStart();
void MapChangeFade();
void BattleEnter();
void BattleFrame();
void TitleFrame();
void EndingMovieWait();
void EndingCredits();
// Stops the script and starts the ending's movie and credits.
void StartEnding();
// Installs the title's mode and puts the title's music and clean input in
// place (the quit entry of the game's menu, a lost battle, the credits' end).
// The caller marks the menu visible first (ShowTitleMenu).
void ReturnToTitle();
void ShowTitleMenu();

// A load confirmed on the save screen (the header already read): from the
// world the screen goes black under the loading bar and GameStart follows;
// from the title the title makes way for GameStart.
void StartGameLoad(bool fromTitle);

// Modes register a name for themselves; headless runs report the mode by it.
void RegisterModeName(FrameCallback mode, const char* name);
std::string ModeName(FrameCallback mode);

}  // namespace velqara
