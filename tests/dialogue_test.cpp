// The dialogue: lines and pages, every mark and its width, the give mark's
// wait, portraits and frames, the typing delay, presses while typing, the
// end of the text, the talk's picture, the script's talk command, the .rap
// reader, and the text form of talk and Say files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/big5.h"
#include "content/script_files.h"
#include "content/people_files.h"
#include "content/tables.h"
#include "content/talk_files.h"
#include "core/clock.h"
#include "core/debug.h"
#include "font_fixtures.h"
#include "game/game_state.h"
#include "game/input.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "media/sound.h"
#include "story/dialogue.h"
#include "story/interpreter.h"
#include "story/script_file.h"
#include "story/story_picture.h"
#include "story/story_seams.h"
#include "story/talk_picture.h"
#include "test_support.h"
#include "ui/data/fonts.h"
#include "ui/data/tables.h"
#include "world/characters.h"
#include "world/map_events.h"
#include "world/map_people.h"
#include "world/movement.h"
#include "world/story_flags.h"
#include "world/talk.h"

namespace velqara {
namespace {

using content::Command;

// 一 and 二: two Big5 characters.
const std::string kOne = "\xA4\x40";
// A second character, distinct from kOne, so a test can see exactly where it lands.
const std::string kTwo = "\xA4\x47";
// 得到物品:
const std::string kReceived = "\xB1\x6F\xA8\xEC\xAA\xAB\xAB\x7E:";

// n copies of s joined; any n of 0 or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A .rap picture of one colour, every pixel opaque.
std::vector<u8> Rap(u16 width, u16 height, u16 colour = 0xF800) {
  // Width × height pixels of the colour, and as many alpha bytes of 255, both counted in size_t.
  return content::EncodeTalkPicture(width, height, std::vector<u16>(std::size_t{width} * height, colour),
                                    std::vector<u8>(std::size_t{width} * height, 255));
}

// The fixture resets every module the talk touches, both before and after each test, and runs on
// the virtual clock so typing advances only when a test moves the clock.
class Dialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    wasVirtual_ = VirtualClockActive();
    UseVirtualClock(1000);
    ResetScripts();
    ResetCharacters();
    ResetMovement();
    ResetGameState();
    ResetTalk();
    ResetMapEvents();
    ResetStoryFlags();
    ReleaseDialogue();
    ResetInput();
    ResetSoundEffectRequests();
    ClearDebugLines();
    characterCount = 100;
  }
  void TearDown() override {
    ReleaseDialogue();
    ResetScripts();
    ResetTalk();
    ResetCharacters();
    ResetGameState();
    ResetMapEvents();
    FreeTables();
    if (!wasVirtual_) UseRealClock();
  }

  // A talk of `text` from its first element, as op 18 and op 10 start it.
  static void Start(const std::string& text) {
    // ClearTalkState comes first, so lines, waits and marks from an earlier talk in the same test
    // are gone before the new text is set.
    ClearTalkState();
    SetTalkText(std::span(reinterpret_cast<const u8*>(text.data()), text.size()));
    talkActive = 1;
    talkTimer.Start();
  }
  // One tick of the typing clock without a press.
  static void Tick() {
    // Advancing by exactly typingDelay makes one element due on each TalkUpdate.
    AdvanceVirtualClock(typingDelay);
    TalkUpdate();
  }
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // A press, and one tick of the typing clock.
  static void Press() {
    // leftDown is set before the update so that the same TalkUpdate reads the press.
    leftDown = 1;
    AdvanceVirtualClock(typingDelay);
    TalkUpdate();
  }
  // Ticks until the talk waits or ends: how many.
  static int TypeToWait(int limit = 500) {
    // The count includes the tick that reached the wait or the end; limit + 1 means neither came.
    // For example, "AB" types A on tick 1 and B on tick 2, and waits on tick 3.
    for (int n = 1; n <= limit; ++n) {
      Tick();
      if (talkWait != 0 || !talkActive) return n;
    }
    return limit + 1;
  }
  // Only lineLen[k] bytes are taken, so the result does not depend on what lies past the line.
  static std::string Line(u32 k) {
    return std::string(reinterpret_cast<const char*>(talkLines[k].data()), lineLen[k]);
  }
  // Reads up to the first zero byte of objectMessage.
  static std::string Message() { return reinterpret_cast<const char*>(objectMessage.data()); }
  // The object table: object 12 "木劍"; object 13 with a name field that
  // fills all 20 bytes.
  static void Objects() {
    // Entry k of the vector is object k + 1, so index 11 is object 12 and index 12 is object 13.
    std::vector<ObjectEntry> objects(13, content::BlankObject());
    content::SetTextField(objects[11].name, *content::Utf8ToBig5("木劍"));
    // Twenty 'N's with no terminator test that the message takes the name only within its field.
    std::fill(std::begin(objects[12].name), std::end(objects[12].name), 'N');
    ASSERT_TRUE(ParseTable(content::BuildObjectTable(objects), kObjectRecordBytes, objectTable));
  }
  // Gives the count in the first slot that holds the id, or 0 if none does.
  static u16 ItemCount(const CharacterRecord& r, u16 id) {
    for (u32 k = 0; k < kItemSlots; ++k)
      if (r.itemIds[k] == id) return r.itemCounts[k];
    return 0;
  }

 private:
  bool wasVirtual_ = false;
};

// --- lines and pages

TEST_F(Dialogue, ThirteenCharactersALineAndTheFortiethOpensTheNextPage) {
  // Three lines of 13 hold 39 characters, so kTwo is the fortieth. At two bytes a character, the
  // 39 typed end at byte 78, which is where talkPos stays.
  Start(Repeat(kOne, 39) + kTwo + kOne + "/oo");
  Ticks(39);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(Line(k), Repeat(kOne, 13)) << "line " << k;
  EXPECT_EQ(talkWait, 0);
  Tick();  // the fortieth stays unread: the page is full
  EXPECT_EQ(talkPos, 78);
  EXPECT_EQ(talkWait, 0);
  // This tick types nothing: it finds the page full and sets the wait.
  Tick();
  EXPECT_EQ(talkWait, 1);
  EXPECT_EQ(pageFull, 1u);
  Ticks(5);
  EXPECT_EQ(talkPos, 78) << "the page waits for a press";
  // Speed 10 is set before the press to show that turning the page takes the speed again; speed 10
  // gives a delay of 12.
  textSpeed = 10;
  Press();
  EXPECT_EQ(Line(0), kTwo) << "the fortieth character begins the fresh page";
  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(pageFull, 0u);
  EXPECT_EQ(talkWait, 0);
  EXPECT_EQ(typingDelay, 12u) << "each new page takes the text speed again";
}

TEST_F(Dialogue, NewLineOnTheThirdLineMakesTheNextCharacterWaitForANewPage) {
  // The ticks go A, /nn, B, /nn, C, /nn. On the seventh, D would need a fourth line, so the page
  // waits instead.
  Start("A/nn B/nn C/nn D/oo");
  EXPECT_EQ(TypeToWait(), 7);
  EXPECT_EQ(Line(0), "A");
  EXPECT_EQ(Line(1), "B");
  EXPECT_EQ(Line(2), "C");
  EXPECT_EQ(pageFull, 1u);
  Press();
  EXPECT_EQ(Line(0), "D");
  EXPECT_EQ(Line(2), "");
}

// Each element's width: what follows it ("Z") is typed where it should be,
// and the element did what it says.
TEST_F(Dialogue, EveryMarkTakesItsBytesAndActs) {
  // For each case, the text is typed up to an added end mark; then the case checks where Z landed
  // and runs its own check.
  struct Case {
    const char* name;
    std::string text;
    u32 line;              // where the Z lands
    std::string typed;     // that line's text
    std::function<void()> before;
    std::function<void()> check;
  };
  auto none = [] {};
  // The before function sets up what the mark acts on; the check reads the effect. For example,
  // "/d003 " with five of object 3 in the bag must leave none.
  const std::vector<Case> cases = {
      {"ignored /s", "/s123456789Z", 0, "Z", none, none},
      {"line end in the file", "A\r\nZ", 0, "AZ", none, none},
      {"full-width blank", "  Z", 0, "  Z", none, none},
      {"lone space and slash", " /xZ", 0, " /xZ", none, none},
      {"lone CR is a character", "\rxZ", 0, "\rxZ", none, none},
      {"/n alone is a character", "/nxZ", 0, "/nxZ", none, none},
      {"take object", "/d003 Z", 0, "Z", [] { AddItem(characters[0], 3, 5); AddItem(characters[0], 4, 1); },
       [] {
         EXPECT_EQ(ItemCount(characters[0], 3), 0) << "the whole stack goes";
         EXPECT_EQ(ItemCount(characters[0], 4), 1);
       }},
      {"set flag", "/f0120 Z", 0, "Z", none, [] {
         // Setting a flag also asks for the automatic events once.
         EXPECT_EQ(StoryFlag(120), 1);
         EXPECT_EQ(autoEventsRequested, 1u);
       }},
      {"flag past the last is ignored", "/f9999 Z", 0, "Z", none, [] { EXPECT_EQ(StoryFlag(9999), 0); }},
      {"colour", "/c02 Z", 0, "Z", none, [] { EXPECT_EQ(textColour, 2); }},
      {"colour with a blank first", "/c 3xZ", 0, "Z", none, [] { EXPECT_EQ(textColour, 3); }},
      {"close picture", "/yc Z", 0, "Z", [] { talkPictureOn = 1; }, [] { EXPECT_EQ(talkPictureOn, 0); }},
      {"show picture", "/yo0001 Z", 0, "Z", none, [] { EXPECT_EQ(talkPictureOn, 1); }},
      {"portrait none", "/h000 Z", 0, "Z", none, [] {
         EXPECT_EQ(portraitOn, 0u);
         EXPECT_EQ(portraitSide, 1u);
       }},
      {"new line", "A/nn Z", 1, "Z", none, [] { EXPECT_EQ(Line(0), "A"); }},
      {"give nothing", "/g000 Z", 0, "Z", none, [] {
         EXPECT_EQ(Message(), "");
         EXPECT_EQ(SoundEffectRequests(kGiveSound), 0u);
       }},
      {"object 256 is object 0", "/g256 Z", 0, "Z", none, [] { EXPECT_EQ(Message(), ""); }},
  };
  // Each case starts from fresh characters, flags, events, dialogue and sound requests. The wait
  // must fall with talkPos on "/oo", which proves the mark stepped over exactly its own bytes.
  // ScanTalkMarks must then place "oo" at the same offset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCharacters();
    ResetStoryFlags();
    ResetMapEvents();
    ReleaseDialogue();
    ResetSoundEffectRequests();
    c.before();
    Start(c.text + "/oo");
    TypeToWait();
    EXPECT_EQ(talkWait, 1) << "waits at the end";
    EXPECT_EQ(talkPos, static_cast<i32>(c.text.size())) << "on the end mark";
    EXPECT_EQ(Line(c.line), c.typed);
    c.check();
    // This closes any picture the show-picture case left, so the next case starts without one.
    CloseTalkPicture();
    // The scan of a text's marks steps over the same bytes.
    const std::string text = c.text + "/oo";
    const auto marks = ScanTalkMarks(ByteSpan(reinterpret_cast<const u8*>(text.data()), text.size()));
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.back().kind, "oo");
    EXPECT_EQ(marks.back().offset, c.text.size());
  }
  // A mark's number as the talk reads it; a '/' that is a character's second
  // byte starts no mark; nothing after the end mark is read.
  const std::string text = "\xA4/g012 /g012 /h060 /yo0003 /f 42  /oo /g001 ";
  // The '/' at byte 1 is the second byte of the character at byte 0, and "g012 " follows it. So
  // the first mark found is the "/g012" at byte 7. The "/g001 " after "/oo" must not be counted.
  const auto marks = ScanTalkMarks(ByteSpan(reinterpret_cast<const u8*>(text.data()), text.size()));
  ASSERT_EQ(marks.size(), 5u);
  const std::vector<std::pair<std::string_view, i32>> expected = {{"g", 12}, {"h", 60}, {"yo", 3}, {"f", 42}, {"oo", 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(marks[i].kind, expected[i].first) << i;
    EXPECT_EQ(marks[i].number, expected[i].second) << i;
  }
  EXPECT_EQ(marks[0].offset, 7u);
}

TEST_F(Dialogue, GiveMarkShowsTheObjectWaitsAndGivesItOnThePress) {
  // The first tick types A and the second reaches the give mark, which shows the message and
  // sounds once. The object itself waits for the press.
  Objects();
  Start("A/g012 B/g013 C/oo");
  EXPECT_EQ(TypeToWait(), 2);
  EXPECT_EQ(Message(), kReceived + *content::Utf8ToBig5("木劍"));
  EXPECT_EQ(SoundEffectRequests(kGiveSound), 1u);
  Ticks(4);
  EXPECT_EQ(ItemCount(characters[0], 12), 0) << "nothing before the press";
  EXPECT_EQ(SoundEffectRequests(kGiveSound), 1u) << "the sound plays once";
  Press();
  EXPECT_EQ(ItemCount(characters[0], 12), 1);
  EXPECT_EQ(talkWait, 0);
  EXPECT_EQ(Message(), kReceived + *content::Utf8ToBig5("木劍")) << "the message stays";
  TypeToWait();
  // A name that fills its whole field is taken within it.
  EXPECT_EQ(Message(), kReceived + std::string(20, 'N'));
  EXPECT_EQ(SoundEffectRequests(kGiveSound), 2u);
  Press();
  EXPECT_EQ(ItemCount(characters[0], 13), 1);
  TypeToWait();
  EXPECT_EQ(Line(0), "ABC");
  Press();
  EXPECT_EQ(talkActive, 0u);
  EXPECT_EQ(Message(), "") << "the end of the talk clears it";
}

TEST_F(Dialogue, ObjectsEightyToEightySevenMarkAPartyRecordWithoutWaiting) {
  struct Case {
    int object;
    std::vector<u32> flags;
    int slot;  // -1: nobody
  };
  // Object 81 marks slot 0 when flag 19 is set, even with 49 set too. It marks slot 3 when only 49
  // is set, and nobody when neither is set. The other objects each mark a fixed slot.
  const std::vector<Case> cases = {{80, {}, 0},   {81, {19}, 0}, {81, {19, 49}, 0}, {81, {49}, 3}, {81, {}, -1},
                                   {82, {}, 1},   {83, {}, 4},   {85, {}, 4},        {86, {}, 3},  {87, {}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    ResetCharacters();
    ResetStoryFlags();
    for (u32 f : c.flags) SetStoryFlag(f, 1);
    // "/g0" and two digits make a three-digit number, such as "/g081 ".
    Start("/g0" + std::to_string(c.object) + " Z/oo");
    TypeToWait();
    EXPECT_EQ(Line(0), "Z") << "no wait at the mark";
    EXPECT_EQ(Message(), "");
    for (u32 s = 0; s < kPartySlots; ++s)
      EXPECT_EQ(characters[s].profile.specialObject, static_cast<int>(s) == c.slot ? c.object : 0) << "slot " << s;
  }
}

// --- portraits, frames and the text's place

class DialogueDrawing : public Dialogue {
 protected:
  // The page is read as rows of 1280 pixels, and the font is 9 by 18. Each frame and portrait file
  // gets its own colour and width, so a test can tell which one was loaded.
  void SetUp() override {
    Dialogue::SetUp();
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    ASSERT_EQ(DefineDrawPage(1, reinterpret_cast<u8*>(page_.pixels().data()), 2560, 2560, 960), 1);
    ASSERT_EQ(SelectDrawPage(1), 1);
    ASSERT_EQ(LoadFontBytes(printer18, 0, testing::NumberedFont(1, 9, 18, 96), 9, 18, 0), 1);
    dir_ = std::make_unique<testing::ScratchDataDir>("dialogue-draw");
    dir_->Write("Misc/Tlk001.rap", Rap(5, 2, 0x001F));  // frame for a portrait on the left
    dir_->Write("Misc/Tlk002.rap", Rap(6, 2, 0x07E0));
    dir_->Write("Root/060.rap", Rap(4, 3, 0xF800));
    dir_->Write("Root/107.rap", Rap(7, 2, 0xFFFF));
  }
  void TearDown() override {
    dir_.reset();
    ResetTextPrinters();
    FreeAllDrawPages();
    ResetPixelLayout();
    Dialogue::TearDown();
  }
  // A screen point appears at page row y + 480. Screen (12, 360), for example, is At(12, 840).
  u16 At(i32 x, i32 y) { return page_.pixels()[static_cast<std::size_t>(y) * 1280 + x]; }
  // True if any pixel in the w × h box is set; 9 × 18 is one glyph of the test font.
  bool Inked(i32 x0, i32 y0, i32 w, i32 h) {
    for (i32 y = y0; y < y0 + h; ++y)
      for (i32 x = x0; x < x0 + w; ++x)
        if (At(x, y) != 0) return true;
    return false;
  }
  void Clear() { std::fill(page_.pixels().begin(), page_.pixels().end(), 0); }

  testing::DrawingPage page_;
  std::unique_ptr<testing::ScratchDataDir> dir_;
};

TEST_F(DialogueDrawing, PortraitSideChoosesTheFrameAndTheTextsPlace) {
  // "/h000" shows no portrait but chooses side 1 and frame Tlk001 (5 wide), putting the text on
  // the right. "/h060" loads the 4 × 3 red Root/060 on side 0 with frame Tlk002, putting the text
  // on the left.
  Start("/h000 A/h060 B/oo");
  Tick();
  EXPECT_EQ(portraitOn, 0u);
  EXPECT_EQ(portraitSide, 1u);
  EXPECT_EQ(talkFrame.width, 5) << "Misc\\Tlk001.rap";
  Tick();
  Clear();
  TalkDraw();
  EXPECT_EQ(At(12, 840), 0x001F) << "the frame at screen (12, 360)";
  EXPECT_TRUE(Inked(340, 860, 9, 18)) << "the text on the right";
  EXPECT_FALSE(Inked(40, 860, 9, 18));

  Tick();
  EXPECT_EQ(portraitOn, 1u);
  EXPECT_EQ(portraitSide, 0u);
  EXPECT_EQ(talkFrame.width, 6) << "Misc\\Tlk002.rap";
  Tick();
  Clear();
  TalkDraw();
  EXPECT_EQ(At(12, 840), 0x07E0);
  // The 4 × 3 picture covers columns 624..627 and page rows 947..949. The probes around it fail if
  // it moves by a pixel.
  EXPECT_EQ(At(624, 947), 0xF800) << "the portrait's right edge at 628, its bottom at screen row 470";
  EXPECT_EQ(At(627, 949), 0xF800);
  EXPECT_EQ(At(628, 949), 0);
  EXPECT_EQ(At(623, 949), 0);
  EXPECT_EQ(At(624, 950), 0);
  EXPECT_TRUE(Inked(40, 860, 9, 18)) << "the text on the left";
  EXPECT_FALSE(Inked(340, 860, 9, 18));
}

TEST_F(DialogueDrawing, AMissingPortraitIsStoodInForAndWithoutEitherTheTalkGoesOn) {
  // Root/012.rap is absent, so Root/107.rap (7 wide) is loaded instead. Once that is removed as
  // well, "/h013" shows no portrait, yet the frame and the text go on.
  Start("/h012 A/h013 B/oo");
  Tick();
  EXPECT_EQ(portraitOn, 1u);
  EXPECT_EQ(portrait.width, 7) << "Root\\107.rap stands in for Root\\012.rap";
  EXPECT_EQ(portraitSide, 1u);
  dir_->Remove("Root/107.rap");
  Ticks(2);
  EXPECT_EQ(portraitOn, 0u);
  EXPECT_FALSE(portrait.loaded());
  EXPECT_EQ(talkFrame.width, 5) << "the frame is still chosen";
  Tick();
  EXPECT_EQ(Line(0), "AB");
  Clear();
  TalkDraw();
  EXPECT_EQ(At(12, 949), 0) << "no portrait drawn";

  // A frame that cannot be loaded is not drawn.
  dir_->Remove("Misc/Tlk001.rap");
  // With Tlk001 gone the frame cannot load, and nothing is drawn where it would be.
  Start("/h000 A/oo");
  TypeToWait();
  EXPECT_FALSE(talkFrame.loaded());
  Clear();
  TalkDraw();
  EXPECT_EQ(At(12, 840), 0);
}

TEST_F(DialogueDrawing, TalkTextIsNeverAFormat) {
  Objects();
  portraitSide = 0;
  // The '%' sequences must come through as plain characters, both in the typed line and when drawn
  // on the left (side 0).
  Start("%s%n%s%n/g012 /oo");
  TypeToWait();
  TalkDraw();
  EXPECT_EQ(Line(0), "%s%n%s%n");
  EXPECT_TRUE(Inked(40, 860, 9, 18));
}

// --- timing and presses

TEST_F(Dialogue, TypingDelayFollowsTheTextSpeed) {
  // The delays in ms: speed 0 gives 140, 1 gives 120, 5 gives 24, and 10 gives 12. A negative
  // speed is treated like 0.
  for (auto [speed, delay] : {std::pair{0, 140u}, {1, 120u}, {5, 24u}, {10, 12u}, {-3, 140u}}) {
    textSpeed = static_cast<i8>(speed);
    SetTypingDelay();
    EXPECT_EQ(typingDelay, delay) << speed;
  }
  textSpeed = 5;
  Start("ABC/oo");
  // At speed 5 the delay is 24 ms. After 23 ms nothing is typed; the 24th ms types A. A further
  // update with no time passed types nothing more.
  AdvanceVirtualClock(23);
  TalkUpdate();
  EXPECT_EQ(Line(0), "");
  AdvanceVirtualClock(1);
  TalkUpdate();
  EXPECT_EQ(Line(0), "A") << "one element a tick";
  TalkUpdate();
  EXPECT_EQ(Line(0), "A");
}

TEST_F(Dialogue, APressWhileTypingCompletesThePageAndTheNextPressTurnsIt) {
  // The press completes the first page at once and is used up (leftDown back to 0). The two
  // presses before the next tick must turn only one page.
  Start(Repeat(kOne, 39) + kTwo + Repeat(kOne, 10) + "/oo");
  Ticks(3);
  leftDown = 1;
  TalkUpdate();  // no tick of the clock needed
  EXPECT_EQ(Line(2), Repeat(kOne, 13)) << "the rest of the page at once";
  EXPECT_EQ(talkWait, 1);
  EXPECT_EQ(pageFull, 1u);
  EXPECT_EQ(leftDown, 0u);
  Ticks(3);
  EXPECT_EQ(talkPos, 78) << "then it waits";
  // The player presses twice more before the clock ticks: one page turns.
  leftDown = 1;
  TalkUpdate();
  leftDown = 1;
  TalkUpdate();
  Tick();
  EXPECT_EQ(Line(0), kTwo) << "the second page is not passed over";
  EXPECT_EQ(talkWait, 0);
  Ticks(3);
  EXPECT_EQ(Line(0), kTwo + Repeat(kOne, 3));
}

TEST_F(Dialogue, APressWhileTypingStopsAtAGiveMarkAndAtAPageBreak) {
  Objects();
  // A press while typing runs only up to the give mark. The next press gives the object. A further
  // press while typing runs only up to "/pp ", and the one after that opens a fresh page.
  Start("AB/g012 CD/pp E/oo");
  Tick();
  leftDown = 1;
  TalkUpdate();
  EXPECT_EQ(Line(0), "AB");
  EXPECT_EQ(talkWait, 1);
  EXPECT_EQ(ItemCount(characters[0], 12), 0);
  Press();
  EXPECT_EQ(ItemCount(characters[0], 12), 1);
  Tick();
  leftDown = 1;
  TalkUpdate();
  EXPECT_EQ(Line(0), "ABCD");
  EXPECT_EQ(talkWait, 1) << "the page break waits";
  Press();
  EXPECT_EQ(Line(0), "") << "a fresh page";
  Tick();
  EXPECT_EQ(Line(0), "E");
}

// --- the end of the text

TEST_F(Dialogue, TheEndOfTheTextEndsTheTalkAsTheEndMarkDoes) {
  // With no end mark, A and B are typed and the third tick waits. The press must then clear
  // talking on both characters, reset talkTarget and ask for the automatic events, just as "/oo"
  // does.
  characters[5].talking = 1;
  characters[0].talking = 1;
  talkTarget = 5;
  Start("AB");
  EXPECT_EQ(TypeToWait(), 3);
  EXPECT_EQ(talkActive, 1u) << "the last page stays until a press";
  EXPECT_EQ(Line(0), "AB");
  Press();
  EXPECT_EQ(talkActive, 0u);
  EXPECT_EQ(characters[5].talking, 0u);
  EXPECT_EQ(characters[0].talking, 0u);
  EXPECT_EQ(talkTarget, -1);
  EXPECT_EQ(autoEventsRequested, 1u);

  // An empty talk ends at the first press.
  Start("");
  Tick();
  EXPECT_EQ(talkWait, 1);
  Press();
  EXPECT_EQ(talkActive, 0u);
}

// Marks and characters cut by the end of a full buffer read nothing past it.
TEST_F(Dialogue, TextCutAtTheBufferEndIsReadWithinIt) {
  // Each text is sized so that the tail's last byte is the buffer's last, and everything after it
  // is cut away. The talk must still end within 400 presses, and talkPos must stay near the
  // buffer's end.
  for (const std::string tail : {"/s12", "/g01", "/yo00", "/h", "/", "\xA4"}) {
    SCOPED_TRACE(tail);
    std::string text(kTalkBufferBytes - tail.size(), 'A');
    text += tail;
    text += "/oo never read";
    Start(text);
    EXPECT_EQ(talkTextLength, kTalkBufferBytes);
    int presses = 0;
    while (talkActive && presses < 400) {
      TypeToWait(200);
      Press();
      ++presses;
    }
    EXPECT_EQ(talkActive, 0u) << "the talk ended";
    EXPECT_LE(talkPos, static_cast<i32>(kTalkBufferBytes + 11));
  }
}

// A passage at the very end of the map's talk file, without an end mark.
TEST_F(Dialogue, APassageAtTheEndOfTheTalkFileEndsAtItsLastByte) {
  ResetMapPeople();
  // Two passages; the last, "ABC", has no end mark. CopyTalkPassage must copy exactly its 3 bytes,
  // and the talk ends on the press after them.
  content::TalkFileWriter writer;
  writer.Add("first/oo");
  const u32 last = writer.Add("ABC");
  talkFile = writer.bytes();
  std::array<u8, kTalkBufferBytes> buffer{};
  const auto n = CopyTalkPassage(last, buffer);
  ASSERT_EQ(n, 3u);
  StartTalk(5);
  SetTalkText(std::span(buffer).first(*n));
  TypeToWait();
  EXPECT_EQ(Line(0), "ABC");
  Press();
  EXPECT_EQ(talkActive, 0u);
  ResetMapPeople();
}

// --- the talk's picture

TEST_F(Dialogue, TheTalksPictureGoesWithTheTalkAndWithItsCloseMark) {
  testing::ScratchDataDir dir("dialogue-picture");
  // A list file and a picture file in the scratch data directory give "/yo0001" something to load.
  // The test then checks only whether a picture is held.
  dir.WriteText("GW/MP/L1", "0001 0010 0020\r\n");
  std::vector<u8> picture(kStoryPictureHeaderBytes + 8, 0);
  picture[800] = 2;
  picture[802] = 1;
  dir.Write("GW/MP/MP001", picture);
  Start("/yo0001 A/oo");
  TypeToWait();
  EXPECT_TRUE(PictureHeld());
  EXPECT_EQ(talkPictureOn, 1);
  Press();
  EXPECT_EQ(talkActive, 0u);
  EXPECT_FALSE(PictureHeld()) << "released at the talk's end";
  EXPECT_EQ(talkPictureOn, 0);

  Start("/yo0001 A/yc B/oo");
  Ticks(2);
  EXPECT_TRUE(PictureHeld());
  TypeToWait();
  EXPECT_FALSE(PictureHeld()) << "released by the close mark";

  // The script's picture-off command releases the talk's picture, and
  // only that one: a picture the script showed itself stays for its wait.
  Start("/yo0001 A/oo");
  Ticks(2);
  ASSERT_TRUE(PictureHeld());
  storyScript = StoryScript{};
  storyScript.commands[0] = Command(62);
  storyScript.commands[1] = Command(58, 1, 5000, 63, 9);
  storyScript.commands[2] = Command(62);
  StartScript();
  ScriptStep();
  EXPECT_FALSE(PictureHeld());
  EXPECT_EQ(talkPictureOn, 0);
  ScriptStep();
  EXPECT_TRUE(PictureHeld());
  ScriptStep();
  EXPECT_TRUE(PictureHeld()) << "not the talk's picture";
  ReleasePicture();
}

// --- the script's talk

class DialogueScript : public Dialogue {
 protected:
  // One game frame as these tests run it: the script, then the dialogue, then the script's
  // continuation, then 16 ms. A command after the talk starts only at the next frame's ScriptStep.
  static void Frame() {
    ScriptStep();
    DialogueStep();
    ScriptContinue();
    AdvanceVirtualClock(16);
  }
  // The script is emptied first, so every command past the given list keeps its default.
  static void Run(std::vector<ScriptCommand> commands) {
    storyScript = StoryScript{};
    std::copy(commands.begin(), commands.end(), storyScript.commands.begin());
    StartScript();
  }
};

TEST_F(DialogueScript, TheTalkCommandCompletesExactlyOnce) {
  testing::ScratchDataDir dir("dialogue-say");
  std::string error;
  // The byte after a mark is skipped whatever it is: a blank before the line end.
  dir.Write("ReHearse/Say.007", content::SayFileFromForm("AB/pp \nC/oo\n", error).value());
  std::vector<std::string> trace;
  SetScriptTraceSink([&](const std::string& line) { trace.push_back(line); });
  Run({Command(18, 7), Command(10), Command(15, 9), Command(9)});
  u32 frames = 0;
  // The loop presses every twentieth frame until the talk command is done, with a bound of 1000
  // frames. Its completion must then appear in the trace exactly once, even after five more
  // frames.
  while (commandIndex < 2 && frames < 1000) {
    Frame();
    if (frames % 20 == 19) leftDown = 1;
    ++frames;
  }
  EXPECT_EQ(commandIndex, 2);
  EXPECT_EQ(talkActive, 0u);
  EXPECT_EQ(Line(0), "C");
  EXPECT_EQ(StoryFlag(9), 0) << "the next command starts in the next frame";
  Frame();
  EXPECT_EQ(StoryFlag(9), 1);
  for (int i = 0; i < 5; ++i) Frame();
  SetScriptTraceSink(nullptr);
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.ends_with("by talk"); }), 1);
}

// A script may read its talk, change maps, and only then talk: the map
// load empties the lines but keeps the text.
TEST_F(DialogueScript, TheSayTextOutlivesAMapLoad) {
  testing::ScratchDataDir dir("dialogue-say-map");
  std::string error;
  dir.Write("ReHearse/Say.005", content::SayFileFromForm("XY/oo\n", error).value());
  // The Say text is read by the first command. ResetTalk and ResetDialogueForMap then do what a
  // map load does, and the talk command must still type XY.
  Run({Command(18, 5), Command(7), Command(10)});
  Frame();
  ASSERT_EQ(commandIndex, 1);
  ResetTalk();  // what a map load does
  ResetDialogueForMap();
  for (int i = 0; i < 60 && Line(0) != "XY"; ++i) Frame();
  EXPECT_EQ(talkActive, 1u);
  EXPECT_EQ(Line(0), "XY");
}

TEST_F(DialogueScript, AMissingSayFileGivesAnEmptyTalkThatEndsAtTheFirstPress) {
  testing::ScratchDataDir dir("dialogue-no-say");
  // No Say.003 exists, so the talk opens empty and holds the script at command 1 until one press.
  // The flag command then runs on the following frame.
  Run({Command(18, 3), Command(10), Command(15, 9)});
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(commandIndex, 1);
  EXPECT_EQ(talkActive, 1u);
  leftDown = 1;
  for (int i = 0; i < 5 && commandIndex == 1; ++i) Frame();
  EXPECT_EQ(commandIndex, 2);
  EXPECT_EQ(talkActive, 0u);
  Frame();
  EXPECT_EQ(StoryFlag(9), 1);
}

// --- the .rap reader

TEST(TalkPictureFile, OnlyWholePicturesThatFitTheScreenLoad) {
  // Both parts have a 4-byte head: the bitmap then holds 2 bytes a pixel (3 × 2 × 2 = 12), and the
  // alpha 1 byte a pixel (6).
  const std::vector<u8> good = Rap(3, 2);
  TalkPicture p;
  ASSERT_TRUE(ParseTalkPicture(good, p));
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.bitmap.size(), 4u + 12);
  EXPECT_EQ(p.alpha.size(), 4u + 6);
  // Only the size in the first four bytes is rewritten, so each size check meets a body made for 3
  // × 2.
  auto withSize = [&](u16 w, u16 h) {
    std::vector<u8> f = good;
    StoreU16(f.data(), w);
    StoreU16(f.data() + 2, h);
    return f;
  };
  struct Case {
    const char* name;
    std::vector<u8> file;
  };
  const std::vector<Case> bad = {
      {"empty", {}},
      {"header cut", {6, 0, 2}},
      {"pixels cut", std::vector<u8>(good.begin(), good.begin() + 10)},
      {"alpha cut", std::vector<u8>(good.begin(), good.end() - 1)},
      {"odd width", withSize(5, 2)},
      {"no rows", withSize(6, 0)},
      {"wider than the screen", withSize(1282, 1)},
      {"taller than the screen", withSize(2, 481)},
      {"sizes past the file", withSize(0xFFFE, 0xFFFF)},
  };
  // Each bad file must be refused with a reason, leaving the picture unloaded.
  for (const Case& c : bad) {
    TalkPicture q;
    std::string why;
    EXPECT_FALSE(ParseTalkPicture(c.file, q, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_FALSE(q.loaded()) << c.name;
  }
  std::vector<u8> screen = content::EncodeTalkPicture(640, 480, std::vector<u16>(640 * 480), std::vector<u8>(640 * 480));
  EXPECT_TRUE(ParseTalkPicture(screen, p)) << "a whole screen fits";
}

TEST(TalkPictureFile, PixelsAreConvertedForA555Display) {
  testing::ScratchDataDir dir("dialogue-rap-555");
  // White in 565 must become 0x7FFF in 555. Loading a file that does not exist must fail and leave
  // the picture unloaded.
  dir.Write("Root/001.rap", Rap(1, 1, 0xFFFF));
  TalkPicture p;
  ASSERT_TRUE(LoadTalkPicture("Root\\001.rap", p, kLayout555));
  EXPECT_EQ(LoadU16(p.bitmap.data() + 4), 0x7FFF);
  EXPECT_FALSE(LoadTalkPicture("Root\\002.rap", p, kLayout565));
  EXPECT_FALSE(p.loaded());
}

// --- the text form

TEST(TalkTextForm, TextPacksAndPrintsBackUnchanged) {
  std::string error;
  // A line end in the form packs as CR LF, while the \x0A and \x0D escapes give single bytes, as
  // the last nine bytes show. A doubled backslash is one backslash.
  const std::string form = "/h060 王大娘：\\\\你好/nn /c01 寶物/c00 /pp\n\\x0A\\x0D\\x00\\xA4/oo";
  const auto bytes = content::TalkTextFromForm(form, error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 6), "/h060 ");
  EXPECT_EQ(std::string(bytes->end() - 9, bytes->end()), std::string("\r\n\n\r\0\xA4/oo", 9));
  EXPECT_EQ(content::TalkTextToForm(*bytes), form);
  // A Say file keeps a final line end of its own.
  for (const std::string say : {"AB/oo", "AB/oo\r\n", ""}) {
    const std::vector<u8> file(say.begin(), say.end());
    EXPECT_EQ(content::SayFileFromForm(content::SayFileToForm(file), error), file);
  }
  // A bad escape is refused with its line named. Text that has no Big5 form is refused too.
  EXPECT_FALSE(content::TalkTextFromForm("bad \\q escape", error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  EXPECT_FALSE(content::TalkTextFromForm("\xF0\x9F\x98\x80", error)) << "no Big5 form";
}

TEST(TalkTextForm, TalkFilesPackBackByteForByte) {
  // An empty passage, one with line ends, and one whose character has a backslash as its second
  // byte must all survive the form. A passage whose length runs past the file's end must too. Text
  // before any passage is refused.
  content::TalkFileWriter w;
  w.Add("A/nn B/oo");
  w.Add("");
  w.Add("@at the start\r\n\r\n");
  w.Add(*content::Utf8ToBig5("許多/oo"));  // 許 has a backslash for its second byte
  std::vector<u8> file = w.bytes();
  std::string error;
  EXPECT_EQ(content::TalkFileFromForm(content::TalkFileToForm(file), error), file) << error;
  file.insert(file.end(), {9, 0, 0, 0, 'x'});  // a passage cut by the file's end
  EXPECT_EQ(content::TalkFileFromForm(content::TalkFileToForm(file), error), file) << error;
  EXPECT_FALSE(content::TalkFileFromForm("text before any passage\n", error));
}

}  // namespace
}  // namespace velqara
