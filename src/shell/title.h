#pragma once
// The title: the opening movies, the title menu (new game, load, quit) with
// its fade into the game, and the ending's movie and credits.
#include <array>
#include <vector>

#include "core/types.h"
#include "ui/base/button.h"

namespace velqara {

inline constexpr u32 kCreditsLines = 90;
inline constexpr u32 kCreditsLineBytes = 60;
inline constexpr u32 kCreditsLineChars = 49;

extern std::array<Button, 3> titleButtons;  // new game, load game, quit
extern u32 titleMenuVisible;  // the background and buttons are drawn and react
extern u32 titleReady;        // the opening movies are over; never cleared
extern std::vector<u8> deskPicture;  // the 640 x 480 background, a plain picture
extern u32 titleFading;
extern i32 titleFadeLevel;
extern u32 startGame;  // the fade-out has ended: GameStart follows
extern u32 quitRequested;
extern u32 moviePlaying1, moviePlaying2, moviePlaying3;
extern std::array<std::array<char, kCreditsLineBytes>, kCreditsLines> creditsLines;
extern i32 creditsX, creditsScroll;
extern u32 creditsLast, creditsNow;

// The title's first mode: the set-up, then the first opening movie, then
// TitleFrame.
void TitleInit();
void TitleFrame();
// Releases the title menu's buttons and background.
void ReleaseTitleMenu();
// What the game needs of the title's set-up when it starts without the
// title (--start-map, --load): tables, stage names, sounds, the world
// cursor and the title-time effect sets.
void TitleSetUp();
// A return to the title: the menu is made if the run never showed it, the
// movies are over and the title is ready, so the menu shows at once.
void PrepareTitleReturn();
// A load chosen on the title's load screen: the menu hides and fades into
// the game.
void FadeTitleIntoGame();
// The first mode of a run that starts on a map (--start-map): the title's
// set-up, then GameStart in the same pass.
void StartOnMap();
// The first mode of a run started with --load: the saved game of the slot
// set before, loaded as the title's load does.
void StartFromSave();
void SetStartLoadSlot(i32 slot);
// Tests: the title's state back to a fresh start.
void ResetTitle();

}  // namespace velqara
