/*
 * Drives the title screen and the ending. TitleInit loads tables, sounds and the menu and starts a
 * chain of three opening movies. TitleFrame then runs on each pass: it steps the chain and, once
 * the last movie ends, handles the three-button menu, draws it over the desk picture and fades it
 * out before switching the frame callback to GameStart. StartEnding plays the ending movie, then
 * EndingCredits scrolls the credits file and returns to the title. StartOnMap and StartFromSave
 * skip the title, while the globals at the top are also read by run.cpp's state snapshot.
 */
#include "shell/title.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/clock.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "game/game_state.h"
#include "game/input.h"
#include "game/modes.h"
#include "gfx/image_formats.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "gfx/transitions.h"
#include "media/movie.h"
#include "media/sound.h"
#include "story/story_seams.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "ui/base/button.h"
#include "ui/base/interface.h"
#include "ui/data/fonts.h"
#include "ui/data/tables.h"
#include "ui/game/menu_common.h"
#include "ui/game/save_load_form.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/save_game.h"
#include "world/world_cursor.h"

namespace velqara {

std::array<Button, 3> titleButtons;
u32 titleMenuVisible = 0;
u32 titleReady = 0;
std::vector<u8> deskPicture;
u32 titleFading = 0;
i32 titleFadeLevel = 0;
u32 startGame = 0;
u32 quitRequested = 0;
u32 moviePlaying1 = 0, moviePlaying2 = 0, moviePlaying3 = 0;
std::array<std::array<char, kCreditsLineBytes>, kCreditsLines> creditsLines{};
// creditsScroll is the vertical offset of the first credit line and counts down as the credits
// move up.
i32 creditsX = 0, creditsScroll = 0;
u32 creditsLast = 0, creditsNow = 0;

namespace {

constexpr i32 kWindowTop = 480;  // the screen window's first row in the page
constexpr i32 kBarX = 245;
constexpr i32 kBarHeight = 20;

// Set by SetStartLoadSlot and read by StartFromSave.
i32 startLoadSlot = 0;
// True from MakeTitleMenu until ReleaseTitleMenu, so PrepareTitleReturn builds the menu only when
// it is missing.
bool titleMenuMade = false;

struct TitleButtonPlace {
  const char* label;
  u16 x, y;
  // The number handed to LoadButtonImages and LoadButtonAnimation for this button.
  u32 files;
};
// 開新遊戲, 載入遊戲, 離開遊戲
constexpr TitleButtonPlace kTitleButtons[3] = {
    {"\xB6\x7D\xB7\x73\xB9\x43\xC0\xB8", 480, 200, 1},
    {"\xB8\xFC\xA4\x4A\xB9\x43\xC0\xB8", 480, 270, 2},
    {"\xC2\xF7\xB6\x7D\xB9\x43\xC0\xB8", 480, 340, 3},
};

const char* const kOpeningMovies[3] = {"Anpg\\Zovod.g_1", "Anpg\\Logo.g_1", "Anpg\\Pelk.g_1"};
constexpr const char* kEndingMovie = "Anpg\\End.g_1";
constexpr const char* kCreditsFile = "Misc\\Thanks.lst";

// The visible screen window inside the page, or null while there is no page; the offset is halved
// because the pointer steps in u16 units.
u16* ScreenWindow() { return pagePixels ? pagePixels + kScreenWindowOffset / 2 : nullptr; }

// Closes whatever movie runs and starts `name`; a movie that cannot start
// counts as ended on its first poll.
void PlayMovie(const char* name) {
  CloseMovie();
  if (OpenMovie(name, Screen()) == kMovieOk) StartMovie();
}

void LoadDeskPicture() {
  deskPicture.clear();
  char name[32];
  std::snprintf(name, sizeof name, "%s%s%03d", "Misc", "\\desk", 1);
  const auto file = ReadDataFile(name);
  if (!file) {
    DebugPrint("Open *.TGA File Error !\n");
    return;
  }
  // Room for a full screen of 16-bit pixels plus 4 leading bytes. On any failure deskPicture stays
  // empty, and DrawTitle then clears to black instead.
  std::vector<u8> picture(4 + std::size_t{kScreenWidth} * kScreenHeight * 2);
  if (!DecodeTga(*file, picture, 0, 0, 0, PixelLayoutFlag())) {
    DebugPrint("Open *.TGA File Error !\n");
    return;
  }
  deskPicture = std::move(picture);
}

void MakeTitleMenu() {
  for (std::size_t i = 0; i < titleButtons.size(); ++i) {
    Button& b = titleButtons[i];
    // Frees what an earlier build loaded before the button is reset, so the menu can be made
    // again.
    FreeButton(b);
    b = Button{};
    ResetButton(b);
    b.id = static_cast<u32>(i);
    std::strncpy(b.label.data(), kTitleButtons[i].label, b.label.size() - 1);
    b.x = kTitleButtons[i].x;
    b.y = kTitleButtons[i].y;
    b.width = 120;
    b.height = 50;
    b.kind = kPictureButton;
    b.visible = 0;
    b.reserved = 0;
    LoadButtonImages(b, kTitleButtons[i].files);
    LoadButtonAnimation(b, kTitleButtons[i].files);
  }
  LoadDeskPicture();
  // The menu shows as soon as it is made, with no fade in progress.
  titleMenuVisible = 1;
  titleFading = 0;
  titleFadeLevel = 0;
  titleMenuMade = true;
}

// One step of an opening movie; true when it is over (ended or skipped).
bool MovieOver() {
  // The frame is stepped before the click is checked, so a skipping click still costs one frame.
  // The click is then cleared so that it neither skips the next movie nor hits the menu.
  const bool playing = MovieFrame(1, pagePixels) != 0;
  if (leftDown) {
    CloseMovie();
    leftDown = 0;
    return true;
  }
  return !playing;
}

// The movie chain; false when the pass ends here (the last movie plays).
bool StepMovies() {
  // These are separate ifs: when movie 1 ends, movie 2 is started and polled in the same pass, and
  // likewise into movie 3. The function answers true when no movie plays, as after
  // PrepareTitleReturn.
  if (moviePlaying1 && MovieOver()) {
    moviePlaying1 = 0;
    PlayMovie(kOpeningMovies[1]);
    moviePlaying2 = 1;
  }
  if (moviePlaying2 && MovieOver()) {
    moviePlaying2 = 0;
    PlayMovie(kOpeningMovies[2]);
    moviePlaying3 = 1;
  }
  if (moviePlaying3) {
    if (!MovieOver()) return false;
    CloseMovie();
    ReleaseMovieDecoder();  // no movie plays again before the ending
    moviePlaying3 = 0;
    musicId = 1;
    StartMusic(1);
    titleReady = 1;
  }
  return true;
}

void TitleMenuInput() {
  if (!titleMenuVisible) return;
  Button* buttons[3] = {&titleButtons[0], &titleButtons[1], &titleButtons[2]};
  for (Button* b : buttons) AnimateButton(*b);
  // An open form (the load screen) takes the pointer.
  const i32 hit = activeForm ? -1 : HitTestButtons(buttons, 3, mouseX, mouseY);
  // The click is consumed whether or not it hits a button. Button 0 starts the fade into the game,
  // button 1 opens the load form, and button 2 asks the window to close.
  if (leftDown && !activeForm) {
    switch (hit) {
      case 0:
        PlaySoundEffect(0);
        titleMenuVisible = 0;
        titleFading = 1;
        newGameChoice = 1;
        // A load that failed earlier must not make the new game load its slot.
        newGameFlag = 1;
        break;
      case 1:
        PlaySoundEffect(0);
        newGameChoice = 0;
        OpenSaveLoad(1);
        break;
      case 2:
        PlaySoundEffect(0);
        quitRequested = 1;
        platform::PostMessage(mainWindow, platform::kMsgClose, 0, 0);
        break;
      default: break;
    }
    leftDown = 0;
  }
  UpdateWorldCursor();
}

void DrawTitle() {
  u16* window = ScreenWindow();
  if (window == nullptr) return;
  if (titleMenuVisible) {
    // Without its background the menu stands on black, not on the last
    // movie frame.
    if (!deskPicture.empty()) DrawPlainPicture(0, 0, deskPicture, window, kPageWidth);
    else ClearScreenWindow(pagePixels);
    for (Button& b : titleButtons) DrawButton(b, b.x, b.y, window);
    if (!activeForm) DrawWorldCursor(window);
  }
  InterfaceFrame();
}

void StepTitleFade() {
  if (!titleFading) return;
  // The level rises by 2 on each pass. The passes at levels 2 to 40 darken the screen (20 passes),
  // and the pass that reaches 42 ends the fade and sets startGame.
  titleFadeLevel += 2;
  if (titleFadeLevel < 41) {
    if (u16* window = ScreenWindow())
      FadeRect(0, 0, kScreenWidth, kScreenHeight, window, kPageWidth, static_cast<u32>(titleFadeLevel));
  } else {
    titleFading = 0;
    titleFadeLevel = 0;
    startGame = 1;
  }
}

// Reads the credits: lines of at most 49 characters (a longer line goes on
// in the next), at most 90 of them; their line ends are not printed.
void ReadCredits() {
  for (auto& line : creditsLines) line.fill(0);
  const auto read = ReadDataFile(kCreditsFile);
  if (!read) {
    DebugPrint("%s\n", "Error: can't open file");
    return;
  }
  const std::vector<u8>& file = *read;
  std::size_t at = 0;
  // Each credit line takes at most kCreditsLineChars bytes; a newline is kept when reached, then
  // stripped together with any carriage return. Example: Staff followed by CR LF ends as Staff,
  // while a longer line is cut and its rest fills the next entry.
  for (std::size_t n = 0; n < kCreditsLines && at < file.size(); ++n) {
    std::size_t len = 0;
    while (at < file.size() && len < kCreditsLineChars) {
      const u8 c = file[at++];
      creditsLines[n][len++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    while (len > 0 && (creditsLines[n][len - 1] == '\n' || creditsLines[n][len - 1] == '\r'))
      creditsLines[n][--len] = 0;
  }
}

// The tables, the stage names and the sound effects.
void LoadTablesAndSounds() {
  LoadTables(0);
  LoadStageNames();
  LoadAllSounds();
  EnableSounds();
  DebugPrint("Sound Volume = %d\n", GetSlotVolume(0));
}

// The world cursor and the effect sets the title loads.
void LoadTitleTimeSets() {
  LoadWorldCursor();
  LoadEffectSet(EffectSet::Shadow);
  LoadLoadingBarSet();
  LoadEffectSet(EffectSet::RotatingLight);
  LoadEffectSet(EffectSet::RotatingFigure);
}

}  // namespace

void TitleSetUp() {
  LoadTablesAndSounds();
  LoadTitleTimeSets();
}

void TitleInit() {
  // The static makes the registration run only on the first call.
  static const bool named = (RegisterModeName(&TitleFrame, "TitleFrame"), true);
  (void)named;
  worldCursorOn = 1;
  gameOver = 0;
  quitRequested = 0;
  startGame = 0;
  ResetMouse();
  ClearKeys();
  mouseX = mouseY = 0;
  SetCursorShape(0);
  LoadTablesAndSounds();
  MakeTitleMenu();
  LoadTitleTimeSets();
  // The opening movies start only when none plays, so a repeated TitleInit does not restart the
  // chain.
  if (!moviePlaying1 && !moviePlaying2 && !moviePlaying3) {
    PlayMovie(kOpeningMovies[0]);
    moviePlaying1 = 1;
  }
  frameCallback = &TitleFrame;
}

void TitleFrame() {
  // Nothing else runs while a movie plays or before the chain has finished once.
  if (!StepMovies()) return;
  if (!titleReady) return;
  TitleMenuInput();
  DrawTitle();
  StepTitleFade();
  // startGame is cleared so that the switch to GameStart happens only once.
  if (startGame) {
    frameCallback = &GameStart;
    StopSlot(kMusicSlot);
    startGame = 0;
    LoadingBarTo(1, kBarX, 100, 10, kBarHeight);
  }
}

void ShowTitleMenu() { titleMenuVisible = 1; }

void PrepareTitleReturn() {
  // A run that began on a map never set the title up; the menu is made
  // now, and the return shows it at once, without the movies.
  if (!titleMenuMade) MakeTitleMenu();
  // The movie is closed, its decoder released and every chain flag cleared, so TitleFrame goes
  // straight to the menu.
  CloseMovie();
  ReleaseMovieDecoder();
  moviePlaying1 = moviePlaying2 = moviePlaying3 = 0;
  titleReady = 1;
  titleFading = 0;
  titleFadeLevel = 0;
  startGame = 0;
}

void FadeTitleIntoGame() {
  titleMenuVisible = 0;
  titleFading = 1;
}

void StartEnding() {
  StopScript();
  PlayMovie(kEndingMovie);
  // With no ending movie the decoder is released and the credits start at once.
  if (!MovieOpen()) ReleaseMovieDecoder();
  frameCallback = MovieOpen() ? &EndingMovieWait : &EndingCredits;
  creditsX = 160;
  creditsScroll = 480;
  creditsLast = creditsNow = TimeGetTime();
  ReadCredits();
}

void EndingMovieWait() {
  // MovieFrame answers non-zero while the movie still plays; here the movie only ends on its own,
  // as no click is read.
  if (MovieFrame(2, pagePixels) != 0) return;
  CloseMovie();
  ReleaseMovieDecoder();
  frameCallback = &EndingCredits;
}

void EndingCredits() {
  creditsNow = ClockReading(creditsLast, TimeGetTime());
  // The scroll moves 2 pixels per step, and a step needs at least 100 clock units since the last
  // one.
  if (creditsNow - creditsLast >= 100) {
    creditsScroll -= 2;
    creditsLast = creditsNow;
  }
  if (pagePixels) ClearScreenWindow(pagePixels);
  SetColour(printer18, static_cast<u16>(PackColour(250, 250, 170)), 0, 16);
  for (i32 i = 0; i < static_cast<i32>(kCreditsLines); ++i) {
    const i32 y = creditsScroll + kWindowTop + 20 * i;
    if (y >= 470 && y <= 960) PrintText(printer18, creditsX, y, creditsLines[static_cast<std::size_t>(i)].data());
    if (i == 79 && y < 470) {
      ShowTitleMenu();
      ReturnToTitle();
      SetCursorShape(0);
      return;
    }
  }
}

void StartOnMap() {
  // Skips the title: marks a new game, loads what the title would, and runs GameStart in this same
  // pass.
  newGameChoice = 1;
  TitleSetUp();
  frameCallback = &GameStart;
  GameStart();
}

void StartFromSave() {
  TitleSetUp();
  newGameFlag = 0;
  if (ReadSaveHeader(startLoadSlot) == 0) {
    // The slot was checked at start-up; a file gone since starts the title.
    newGameFlag = 1;
    TitleInit();
    return;
  }
  // The slot is handed to the load and the saved settings are applied before GameStart runs in
  // this same pass.
  loadSlot = startLoadSlot;
  ApplySettings();
  frameCallback = &GameStart;
  GameStart();
}

void SetStartLoadSlot(i32 slot) { startLoadSlot = slot; }

void ReleaseTitleMenu() {
  for (Button& b : titleButtons) FreeButton(b);
  deskPicture.clear();
  // shrink_to_fit gives back the picture's memory, not just its size.
  deskPicture.shrink_to_fit();
  titleMenuMade = false;
}

void ResetTitle() {
  ReleaseTitleMenu();
  // Clears every title global, so the next TitleInit starts the opening movies afresh.
  titleMenuVisible = titleReady = titleFading = startGame = quitRequested = 0;
  titleFadeLevel = 0;
  moviePlaying1 = moviePlaying2 = moviePlaying3 = 0;
  for (auto& line : creditsLines) line.fill(0);
  creditsX = creditsScroll = 0;
  creditsLast = creditsNow = 0;
  CloseMovie();
}

}  // namespace velqara
