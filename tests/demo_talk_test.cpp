// The demo's talks read back through the dialogue: every passage of the
// maps' talk files and every Say file types to its end, each page breaking
// where its writer put "/pp " (a page the text overflows on its own would
// cut a sentence), every portrait it names drawn from its own file; and the
// toolkit's talk commands give the demo's files back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/files.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "demo/demo.h"
#include "game/input.h"
#include "story/dialogue.h"
#include "test_support.h"
#include "world/characters.h"
#include "world/map_events.h"
#include "world/map_people.h"
#include "world/story_flags.h"
#include "world/talk.h"

namespace velqara {
namespace {

#ifdef VELQARA_TEST_DEMO

struct Passage {
  std::string source;
  std::vector<u8> text;
};

// Gathers every passage of the village's and the forest's talk files, then the opening's Say file
// whole. A file that cannot be read fails the test but is skipped, so the other files are still
// typed.
std::vector<Passage> DemoPassages() {
  std::vector<Passage> all;
  for (u32 map : {demo::kVillageMap, demo::kForestMap}) {
    const auto file = ReadDataFile(TalkFileName(map));
    EXPECT_TRUE(file) << TalkFileName(map);
    if (!file) continue;
    u32 length = 0;
    // A talk file is a run of passages, each a 4-byte length and then that many bytes. The next
    // passage starts at at + 4 + length, so a 9-byte passage at 0 puts the next length at 13. The
    // loop stops as soon as ReadU32 fails or InBounds rejects the passage's bytes.
    for (std::size_t at = 0; ReadU32(*file, at, length) && InBounds(file->size(), at + 4, length); at += 4 + length)
      all.push_back({TalkFileName(map) + " at " + std::to_string(at),
                     std::vector<u8>(file->begin() + static_cast<std::ptrdiff_t>(at + 4),
                                     file->begin() + static_cast<std::ptrdiff_t>(at + 4 + length))});
  }
  char say[32];
  // The Say file's name carries the opening's number as three zero-padded digits under ReHearse.
  std::snprintf(say, sizeof say, "ReHearse\\Say.%03u", demo::kOpeningSay);
  const auto opening = ReadDataFile(say);
  EXPECT_TRUE(opening) << say;
  if (opening) all.push_back({say, *opening});
  return all;
}

TEST(DemoTalk, EveryTalkTypesToItsEndPageByPageWithItsOwnPortraits) {
  testing::DemoDataDir data;
  // The real clock comes back at the end only if it was the one running before this test.
  const bool wasVirtual = VirtualClockActive();
  UseVirtualClock(1000);
  const std::vector<Passage> passages = DemoPassages();
  EXPECT_GE(passages.size(), 9u);
  u32 gifts = 0, coloured = 0, breaks = 0;
  for (const Passage& p : passages) {
    SCOPED_TRACE(p.source);
    // Every module a talk touches is reset before each passage, so flags, items, debug lines or a
    // portrait left by one passage cannot pass or fail the next.
    ResetCharacters();
    ResetStoryFlags();
    ReleaseDialogue();
    ClearDebugLines();
    ClearTalkState();
    SetTalkText(p.text);
    talkActive = 1;
    talkTimer.Start();
    bool sawLeft = false, sawRight = false;
    // Each tick moves the virtual clock by exactly the typing delay, so every TalkUpdate has one
    // element due. The 5000-tick bound stops a passage that never ends.
    for (int ticks = 0; talkActive && ticks < 5000; ++ticks) {
      AdvanceVirtualClock(typingDelay);
      TalkUpdate();
      // While a portrait shows, it must have been opened from its own file: the failed-open debug
      // line or an unreadable file would mean it was not.
      if (talkActive && portraitNumber != 0) {
        EXPECT_EQ(portraitOn, 1u);
        EXPECT_FALSE(DebugHasLine("Open portrait " + PortraitFileName(portraitNumber) + " failed !\n"));
        EXPECT_TRUE(ReadDataFile(PortraitFileName(portraitNumber))) << "its own file, not the stand-in";
        EXPECT_TRUE(talkFrame.loaded());
        (portraitSide == 1 ? sawLeft : sawRight) = true;
      }
      // This counts ticks with a colour set, not words; a single one satisfies the final check.
      coloured += textColour != 0;
      // At each wait the page must not have overflowed. A gift counts only while the talk is still
      // going. A break counts when the byte after talkPos is 'p', that is, when the wait sits on a
      // "/pp " mark.
      if (talkWait == 1) {
        EXPECT_EQ(pageFull, 0u) << "a page ran over its three lines: \"" << reinterpret_cast<const char*>(talkLines[2].data()) << "\"";
        gifts += objectMessage[0] != 0 && talkActive;
        breaks += talkPos + 2 < static_cast<i32>(p.text.size()) && p.text[talkPos + 1] == 'p';
        // The press is read on the next tick, turning the page or ending the talk.
        leftDown = 1;
      }
    }
    EXPECT_EQ(talkActive, 0u) << "the talk ended";
    EXPECT_TRUE(sawRight) << "the one spoken to shows on the right";
    // Only Say files are held to a portrait on the left; talk files need only the right.
    if (p.source.find("Say") != std::string::npos) EXPECT_TRUE(sawLeft) << "the hero answers on the left";
  }
  // These totals are taken over all passages together, not per passage.
  EXPECT_GE(gifts, 1u) << "one talk gives an object";
  EXPECT_GE(coloured, 1u) << "a coloured word";
  EXPECT_GE(breaks, 3u);
  ResetCharacters();
  ReleaseDialogue();
  ResetTalk();
  if (!wasVirtual) UseRealClock();
}

TEST(DemoTalk, ToolkitGivesTheTalkFilesBackFromTheirTextForm) {
  const std::filesystem::path root = testing::DemoDataDir::root();
  // The scratch directory is named by the process id, so runs in parallel do not share files.
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("velqara-talk-tool-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  struct Case {
    std::string file, kind;
  };
  // The kind tells the tool how to read the file when dumping and how to write it when packing.
  // The same kind is used both ways, so the packed bytes must match the original exactly.
  for (const Case& c : {Case{(root / "map" / "Tlk00110").string(), "talk"}, Case{(root / "ReHearse" / "Say.001").string(), "say"}}) {
    SCOPED_TRACE(c.file);
    const testing::ToolRun dump = testing::RunTool("dump --as " + c.kind + " " + c.file);
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("/oo"), std::string::npos);
    EXPECT_NE(dump.out.find("王大娘"), std::string::npos) << "readable UTF-8";
    content::WriteFileText(scratch / "form.txt", dump.out);
    const testing::ToolRun pack = testing::RunTool("pack " + c.kind + " " + (scratch / "form.txt").string() + " " + (scratch / "out").string());
    ASSERT_EQ(pack.status, 0) << pack.err;
    std::vector<u8> before, after;
    ASSERT_TRUE(content::ReadFileBytes(c.file, before));
    ASSERT_TRUE(content::ReadFileBytes(scratch / "out", after));
    EXPECT_EQ(after, before);
  }
  // A portrait to PNG and back.
  const std::string rap = (root / "Root" / "060.rap").string();
  // The portrait goes to PNG and back; equal bytes mean the conversion loses no pixel or alpha.
  testing::ToolRun r = testing::RunTool("render --as rap " + rap + " " + (scratch / "p.png").string());
  ASSERT_EQ(r.status, 0) << r.err;
  r = testing::RunTool("pack rap " + (scratch / "p.png").string() + " " + (scratch / "p.rap").string());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<u8> before, after;
  ASSERT_TRUE(content::ReadFileBytes(rap, before));
  ASSERT_TRUE(content::ReadFileBytes(scratch / "p.rap", after));
  EXPECT_EQ(after, before);
  // A dump without --as must find the kind itself and report the picture's width.
  r = testing::RunTool("dump " + rap);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"kind\": \"rap\""), std::string::npos);
  EXPECT_NE(r.out.find("\"width\": 168"), std::string::npos);
  // A damaged picture is refused with its reason.
  std::vector<u8> cut(before.begin(), before.begin() + 100);
  // The picture is cut to its first 100 bytes. The tool must then exit with status 1 and give a
  // reason that mentions the pixels.
  content::WriteFileBytes(scratch / "cut.rap", cut);
  r = testing::RunTool("dump " + (scratch / "cut.rap").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("pixels need"), std::string::npos) << r.err;
  std::filesystem::remove_all(scratch);
}

#endif

}  // namespace
}  // namespace velqara
