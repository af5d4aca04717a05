// Tests for the shared helpers in src/core: the random generator, the clock
// rule and step timers, the byte readers, the data-path resolver, numbered
// data files, the debug ring and the PNG helpers.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "core/png.h"
#include "core/random.h"
#include "platform/platform.h"
#include "platform/report.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Shared fixtures

// A fresh directory below the system temp directory, removed with everything
// in it when the object goes away.
class TempTree {
 public:
  // Builds the name from the process id, a per-process counter and the current test's name, so
  // parallel test processes and several trees in one test never share a directory. Outside a
  // running test the name part falls back to "x".
  TempTree() {
    static std::atomic<unsigned> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "velqara-core-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++) + "-" +
                       (info ? std::string(info->name()) : std::string("x"));
    // Names of parameterized tests can hold '/', which would otherwise turn the name into a nested
    // path.
    std::replace(name.begin(), name.end(), '/', '_');
    root_ = fs::temp_directory_path() / name;
    // Clears anything an earlier run left under the same name before recreating the directory
    // empty.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  // The error_code overload swallows removal errors, so the destructor never throws. The
  // resolver's cached listings are dropped as well, since they may describe directories that are
  // now gone.
  ~TempTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
    datapath::ForgetListings();
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const fs::path& root() const { return root_; }

  // Writes `bytes` to root/relative, creating the directories on the way.
  fs::path Write(const fs::path& relative, const std::vector<u8>& bytes = {'x'}) const {
    const fs::path p = root_ / relative;
    // Creating the parents lets callers pass nested paths such as "data/Map/x". Binary mode writes
    // the bytes unchanged.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  fs::path Dir(const fs::path& relative) const {
    const fs::path p = root_ / relative;
    fs::create_directories(p);
    return p;
  }
  // Compares normalized strings. The path must be longer than the root and continue with '/', so
  // the root itself gives false. So does a sibling such as /tmp/t2/x against root /tmp/t, which
  // fails the separator check.
  bool Contains(const fs::path& p) const {
    const std::string s = p.lexically_normal().string();
    const std::string r = root_.lexically_normal().string();
    return s.size() > r.size() && s.compare(0, r.size(), r) == 0 && s[r.size()] == '/';
  }

 private:
  fs::path root_;
};

// Makes a directory's listing look changed, whatever the filesystem's
// timestamp granularity.
void BumpDirectoryTime(const fs::path& dir) {
  // Moves the time two seconds forward explicitly, because a filesystem with coarse timestamps
  // could leave it unchanged after an entry is added or removed.
  fs::last_write_time(dir, fs::last_write_time(dir) + std::chrono::seconds(2));
}

// ---------------------------------------------------------------------------
// Random

TEST(CoreRandom, FreshStateGivesTheKnownSequence) {
  // Seed 1 must give exactly this sequence. The range cases below rely on the same draws in the
  // same order.
  ResetRandom(1);
  const u32 expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (u32 e : expected) EXPECT_EQ(NextRandom(), e);
}

TEST(CoreRandom, RangeIsLowPlusNextModuloSpan) {
  // Drawn from the fresh sequence 41, 18467, 6334, 26500, 19169, 15724.
  struct Case {
    i32 a, b, expected;
  };
  // Each case uses one draw in list order, so reordering the list changes the expected values. For
  // 300..10 the span is -290, and 11478 % -290 is 168 because a C++ remainder takes the sign of
  // the dividend, giving 468.
  const Case cases[] = {
      {10, 17, 10 + 41 % 7},          // 16
      {0, 1000, 18467 % 1000},        // 467
      {-50, 50, -50 + 6334 % 100},    // -16
      {1, 100, 1 + 26500 % 99},       // 68
      {0, 3, 19169 % 3},              // 2
      {INT32_MIN, INT32_MAX, INT32_MIN + 15724},  // the widest span must not overflow
      // Signed: a maximum below the minimum (a wander box from a data file)
      // counts up from the minimum by less than their distance.
      {300, 10, 300 + 11478 % -290},  // 300 + 168
      {5, -5, 5 + 29358 % -10},       // 5 + 8
  };
  ResetRandom(1);
  for (const auto& c : cases) EXPECT_EQ(RandomRange(c.a, c.b), c.expected) << c.a << ".." << c.b;
}

// Covers both i32 extremes, where an empty range has a zero span and no modulo may be taken.
TEST(CoreRandom, EmptyRangeAnswersLowWithoutDrawing) {
  for (i32 a : {0, 1, -7, INT32_MIN, INT32_MAX}) {
    ResetRandom(12345);
    EXPECT_EQ(RandomRange(a, a), a);
    // Comparing the raw state proves that no draw happened, not merely that the answer was right.
    EXPECT_EQ(RandomState(), 12345u) << "RandomRange(" << a << ", " << a << ") consumed a value";
  }
}

// The span is 100 - 1 = 99, so draws land on 1..99. With seed 1 the 200000 draws reach both ends,
// and the upper bound itself is never produced.
TEST(CoreRandom, PercentRangeStaysInOneTo99) {
  ResetRandom(1);
  i32 lo = INT32_MAX, hi = INT32_MIN;
  for (int i = 0; i < 200000; ++i) {
    const i32 v = RandomRange(1, 100);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 99);  // 100 never comes up
}

// Chance compares a 1..99 roll with p, so any p at or below 0 never passes and any p from 99
// upward always does.
TEST(CoreRandom, ChanceExtremes) {
  ResetRandom(1);
  for (int i = 0; i < 20000; ++i) {
    ASSERT_FALSE(Chance(0)) << "draw " << i;
    ASSERT_FALSE(Chance(-10)) << "draw " << i;
    ASSERT_TRUE(Chance(100)) << "draw " << i;
    // The roll never exceeds 99, so 99 percent is already certain.
    ASSERT_TRUE(Chance(99)) << "draw " << i;
  }
}

TEST(CoreRandom, ChanceIsPercentRollReplayed) {
  for (u32 seed : {1u, 7u, 12345u, 0xDEADBEEFu}) {
    ResetRandom(seed);
    for (int step = 0; step < 50; ++step) {
      for (i32 p : {-1, 0, 1, 2, 33, 50, 98, 99, 100, 101}) {
        // Saves the state and rolls once directly to get the expected answer. It then rewinds, so
        // Chance sees the identical draw. Matching states afterwards prove that Chance consumed
        // exactly one value.
        const u32 state = RandomState();
        const bool expected = RandomRange(1, 100) <= p;
        const u32 after = RandomState();
        ResetRandom(state);
        ASSERT_EQ(Chance(p), expected) << "seed " << seed << " step " << step << " p " << p;
        ASSERT_EQ(RandomState(), after) << "Chance must draw exactly one value";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Clock

class CoreClock : public ::testing::Test {
 protected:
  // Each test starts from a virtual clock at 0, so timer readings depend only on explicit
  // advances.
  void SetUp() override {
    wasVirtual_ = VirtualClockActive();
    savedNow_ = TimeGetTime();
    UseVirtualClock(0);
  }
  // Puts back whichever clock was active before. savedNow_ matters only when the virtual clock was
  // already in use.
  void TearDown() override {
    if (wasVirtual_)
      UseVirtualClock(savedNow_);
    else
      UseRealClock();
  }

 private:
  bool wasVirtual_ = false;
  u32 savedNow_ = 0;
};

TEST_F(CoreClock, VirtualClockReadsWhatWasSet) {
  UseVirtualClock(250);
  EXPECT_TRUE(VirtualClockActive());
  EXPECT_EQ(TimeGetTime(), 250u);
  EXPECT_EQ(TimeGetTime(), 250u);  // does not move by itself
  AdvanceVirtualClock(16);
  EXPECT_EQ(TimeGetTime(), 266u);
  UseRealClock();
  EXPECT_FALSE(VirtualClockActive());
}

TEST_F(CoreClock, ReadingBelowLastCountsAsNoTime) {
  struct Case {
    u32 last, reading, expected;
  };
  // ClockReading returns the reading unless it is below last, in which case it returns last, so
  // elapsed time never goes negative. A reading of 0 after UINT32_MAX counts as below last and
  // gives UINT32_MAX.
  const Case cases[] = {
      {5, 3, 5}, {5, 5, 5}, {5, 9, 9}, {0, 0, 0}, {UINT32_MAX, 0, UINT32_MAX}, {0, UINT32_MAX, UINT32_MAX},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClockReading(c.last, c.reading), c.expected) << c.last << " " << c.reading;
}

TEST_F(CoreClock, StepIsDueExactlyAtTheInterval) {
  UseVirtualClock(1000);
  // Start stores the current time in last. Due(n) reads the clock into now and fires only when now
  // - last reaches n, then moves last to now. From 1000 with n 101, 1100 is not due, 1101 is, and
  // last becomes 1101.
  StepTimer t;
  t.Start();
  EXPECT_EQ(t.last, 1000u);
  EXPECT_FALSE(t.Due(101));
  AdvanceVirtualClock(100);
  EXPECT_FALSE(t.Due(101));  // polling early must not move the base
  AdvanceVirtualClock(1);
  EXPECT_TRUE(t.Due(101));
  EXPECT_EQ(t.last, 1101u);
  EXPECT_FALSE(t.Due(101));  // the next step needs a whole interval again
  AdvanceVirtualClock(100);
  EXPECT_FALSE(t.Due(101));
  AdvanceVirtualClock(1);
  EXPECT_TRUE(t.Due(101));
}

// Jumping from 0 to 1000 gives a single true, with last reset to 1000 rather than ten overdue
// steps. The next step is counted from 1000.
TEST_F(CoreClock, LongPauseTakesOneStepAndRestartsFromNow) {
  StepTimer t;
  t.Start();
  AdvanceVirtualClock(1000);
  EXPECT_TRUE(t.Due(101));
  EXPECT_EQ(t.last, 1000u);
  EXPECT_EQ(t.now, 1000u);
  // No catching up on the missed steps.
  EXPECT_FALSE(t.Due(101));
  AdvanceVirtualClock(100);
  EXPECT_FALSE(t.Due(101));
  AdvanceVirtualClock(1);
  EXPECT_TRUE(t.Due(101));
  EXPECT_EQ(t.last, 1101u);
}

TEST_F(CoreClock, ClockBehindTimerCountsAsNoTimePassed) {
  UseVirtualClock(100);
  StepTimer t;
  // Placing last ahead of the clock makes Due clamp now to last. No time has passed, and last
  // stays put until the clock overtakes it.
  t.last = 500;  // the clock reads below the stored time
  EXPECT_FALSE(t.Due(101));
  EXPECT_EQ(t.now, 500u);
  EXPECT_EQ(t.last, 500u);
  // Counting from `last`, not from the earlier reading.
  AdvanceVirtualClock(500);  // 600: 100 ms after last
  EXPECT_FALSE(t.Due(101));
  AdvanceVirtualClock(1);  // 601
  EXPECT_TRUE(t.Due(101));
  EXPECT_EQ(t.last, 601u);
}

// With interval 0, now - last >= 0 holds on every call, even while the clock stands still.
TEST_F(CoreClock, ZeroIntervalIsAlwaysDue) {
  StepTimer t;
  t.Start();
  EXPECT_TRUE(t.Due(0));
  EXPECT_TRUE(t.Due(0));
}

// ---------------------------------------------------------------------------
// Bytes

TEST(CoreBytes, LittleEndianValues) {
  // Values are read little-endian from any offset. Bytes FF FF 00 80 give 0x8000FFFF, and 00 80
  // alone read as i16 give INT16_MIN.
  const std::vector<u8> data = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0x00, 0x80};
  const ByteSpan s(data);
  u16 v16 = 0;
  u32 v32 = 0;
  i16 s16 = 0;
  i32 s32 = 0;
  ASSERT_TRUE(ReadU16(s, 0, v16));
  EXPECT_EQ(v16, 0x0201);
  ASSERT_TRUE(ReadU16(s, 1, v16));  // unaligned
  EXPECT_EQ(v16, 0x0302);
  ASSERT_TRUE(ReadU32(s, 0, v32));
  EXPECT_EQ(v32, 0x04030201u);
  ASSERT_TRUE(ReadU32(s, 4, v32));
  EXPECT_EQ(v32, 0x8000FFFFu);
  ASSERT_TRUE(ReadI16(s, 4, s16));
  EXPECT_EQ(s16, -1);
  ASSERT_TRUE(ReadI16(s, 6, s16));
  EXPECT_EQ(s16, INT16_MIN);
  ASSERT_TRUE(ReadI32(s, 4, s32));
  EXPECT_EQ(s32, static_cast<i32>(0x8000FFFFu));
  // Offset 2 reads 03 04 FF FF: low half 0x0403, high half 0xFFFF, so the i32 is negative.
  ASSERT_TRUE(ReadI32(s, 2, s32));
  EXPECT_EQ(s32, static_cast<i32>(0xFFFF0403u));

  u8 buf[4];
  // Stores write the low byte first and loads read in the same order, so a store followed by a
  // load round-trips.
  StoreU32(buf, 0xA1B2C3D4u);
  EXPECT_EQ(buf[0], 0xD4);
  EXPECT_EQ(buf[3], 0xA1);
  EXPECT_EQ(LoadU32(buf), 0xA1B2C3D4u);
  StoreU16(buf, 0xBEEF);
  EXPECT_EQ(LoadU16(buf), 0xBEEF);
  EXPECT_EQ(buf[0], 0xEF);
}

TEST(CoreBytes, ReadsRefuseToLeaveTheSpan) {
  // Heap buffer of the exact size, so the sanitizer sees any read past it.
  const std::vector<u8> data = {1, 2, 3, 4, 5, 6};
  const ByteSpan s(data);
  const std::size_t n = data.size();
  struct Case {
    std::size_t at;
    bool u16ok, u32ok;
  };
  // A u16 needs at + 2 <= 6 and a u32 needs at + 4 <= 6, so offset 3 fits a u16 but not a u32. The
  // SIZE_MAX rows would wrap to small sums if the offset and width were simply added.
  const Case cases[] = {
      {0, true, true},
      {2, true, true},
      {3, true, false},
      {n - 2, true, false},
      {n - 1, false, false},
      {n, false, false},
      {n + 1, false, false},
      {SIZE_MAX, false, false},
      {SIZE_MAX - 1, false, false},
      {SIZE_MAX - 3, false, false},
  };
  for (const auto& c : cases) {
    // Each output is pre-filled with a distinct pattern, so a refused read that wrote anything is
    // caught.
    u16 a = 0xAAAA;
    u32 b = 0xBBBBBBBB;
    i16 d = 0x1111;
    i32 e = 0x22222222;
    EXPECT_EQ(ReadU16(s, c.at, a), c.u16ok) << "at " << c.at;
    EXPECT_EQ(ReadI16(s, c.at, d), c.u16ok) << "at " << c.at;
    EXPECT_EQ(ReadU32(s, c.at, b), c.u32ok) << "at " << c.at;
    EXPECT_EQ(ReadI32(s, c.at, e), c.u32ok) << "at " << c.at;
    if (!c.u16ok) {
      EXPECT_EQ(a, 0xAAAA) << "refused read wrote its output, at " << c.at;
      EXPECT_EQ(d, 0x1111) << "at " << c.at;
    }
    if (!c.u32ok) {
      EXPECT_EQ(b, 0xBBBBBBBBu) << "at " << c.at;
      EXPECT_EQ(e, 0x22222222) << "at " << c.at;
    }
  }
  // An empty span refuses everything.
  u8 byte = 0;
  u16 word = 0;
  EXPECT_FALSE(ReadU8(ByteSpan{}, 0, byte));
  EXPECT_FALSE(ReadU16(ByteSpan{}, 0, word));
  EXPECT_TRUE(ReadU8(s, n - 1, byte));
  EXPECT_EQ(byte, 6);
  EXPECT_FALSE(ReadU8(s, n, byte));
}

// The second and third arguments together must fit within the first, and their sum must not wrap.
// SIZE_MAX - 1 plus 2 exceeds SIZE_MAX and is refused, while SIZE_MAX - 1 plus 1 lands exactly on
// SIZE_MAX and is accepted.
TEST(CoreBytes, InBoundsDoesNotOverflow) {
  EXPECT_TRUE(InBounds(10, 10, 0));
  EXPECT_FALSE(InBounds(10, 11, 0));
  EXPECT_FALSE(InBounds(10, 1, SIZE_MAX));
  EXPECT_FALSE(InBounds(10, SIZE_MAX, 2));
  EXPECT_FALSE(InBounds(SIZE_MAX, 2, SIZE_MAX - 1));
  EXPECT_TRUE(InBounds(SIZE_MAX, 1, SIZE_MAX - 1));
}

TEST(CoreBytes, ReaderWalksARecord) {
  const std::vector<u8> data = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
  // The reader advances by each value's width. 1 + 2 + 4 + 2 + 4 bytes bring it to position 13,
  // leaving the two letters for the copy.
  ByteReader r(data);
  EXPECT_EQ(r.u8v(), 0x7F);
  EXPECT_EQ(r.u16v(), 0x1234);
  EXPECT_EQ(r.u32v(), 0x12345678u);
  EXPECT_EQ(r.i16v(), -2);
  EXPECT_EQ(r.i32v(), -1);
  EXPECT_EQ(r.position(), 13u);
  EXPECT_EQ(r.remaining(), 2u);
  char two[2] = {};
  EXPECT_TRUE(r.bytes(two, 2));
  EXPECT_EQ(two[0], 'a');
  EXPECT_EQ(two[1], 'b');
  EXPECT_TRUE(r.bytes(nullptr, 0));  // an empty copy at the very end is fine
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(CoreBytes, ReaderStaysFailedAfterAShortRead) {
  const std::vector<u8> data = {1, 2, 3, 4, 5};
  // Each kind of short read, each followed by reads that would fit.
  struct Case {
    const char* what;
    void (*shortRead)(ByteReader&);
  };
  // Captureless lambdas convert to the function-pointer member, so each case names one way to
  // overrun what is left.
  const Case cases[] = {
      {"u32v", [](ByteReader& r) { EXPECT_EQ(r.u32v(), 0u); }},
      {"i32v", [](ByteReader& r) { EXPECT_EQ(r.i32v(), 0); }},
      {"bytes", [](ByteReader& r) {
         u8 out[4] = {9, 9, 9, 9};
         EXPECT_FALSE(r.bytes(out, 4));
         EXPECT_EQ(out[0], 9) << "a short copy must copy nothing";
         EXPECT_EQ(out[2], 9);
       }},
      {"fixedString", [](ByteReader& r) { EXPECT_EQ(r.fixedString(4), ""); }},
      {"skip", [](ByteReader& r) { EXPECT_FALSE(r.skip(4)); }},
      {"skip huge", [](ByteReader& r) { EXPECT_FALSE(r.skip(SIZE_MAX)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ByteReader r(data);
    // After this read three of the five bytes remain, so each case's four-byte request is short.
    EXPECT_EQ(r.u16v(), 0x0201);  // three bytes left
    c.shortRead(r);
    EXPECT_FALSE(r.ok());
    // Failure also drops remaining() to 0, even though the underlying data is unchanged.
    EXPECT_EQ(r.remaining(), 0u);
    // Bytes are still there, but a failed reader answers 0 from now on.
    EXPECT_EQ(r.u8v(), 0);
    EXPECT_EQ(r.u16v(), 0);
    EXPECT_EQ(r.i16v(), 0);
    u8 one = 7;
    EXPECT_FALSE(r.bytes(&one, 1));
    EXPECT_EQ(one, 7);
    EXPECT_FALSE(r.skip(0));
    EXPECT_EQ(r.fixedString(1), "");
    EXPECT_FALSE(r.ok());
  }
}

TEST(CoreBytes, ReaderStartingPastTheEndIsFailed) {
  const std::vector<u8> data = {1, 2, 3};
  // A start offset past the data, SIZE_MAX included, leaves the reader failed from construction
  // instead of wrapping.
  for (std::size_t at : {std::size_t{4}, std::size_t{100}, SIZE_MAX}) {
    ByteReader r(data, at);
    EXPECT_FALSE(r.ok()) << at;
    EXPECT_EQ(r.u8v(), 0) << at;
    EXPECT_EQ(r.remaining(), 0u) << at;
  }
  // Starting exactly at the end is valid with nothing left. Only the first read past it puts the
  // reader into the failed state.
  ByteReader atEnd(data, 3);
  EXPECT_TRUE(atEnd.ok());
  EXPECT_EQ(atEnd.remaining(), 0u);
  EXPECT_EQ(atEnd.u8v(), 0);
  EXPECT_FALSE(atEnd.ok());
}

TEST(CoreBytes, FixedStringStopsAtNulAndAtWidth) {
  struct Case {
    std::vector<u8> field;
    std::size_t width;
    std::string expected;
  };
  const Case cases[] = {
      {{'A', 'B', 0, 'C', 'D'}, 5, "AB"},        // stops at the NUL, skips the rest
      {{'A', 'B', 'C', 'D', 'E'}, 5, "ABCDE"},   // no NUL: the whole field
      {{'A', 'B', 'C', 'D', 'E'}, 3, "ABC"},     // never reads past the width
      {{0, 'A', 'B'}, 3, ""},
      {{'Q'}, 0, ""},
      {{0xE9, 'x', 0}, 3, "\xE9x"},              // bytes above 127 kept as they are
  };
  // Each field is cut or padded to its width and followed by 0x5A. fixedString must consume
  // exactly width bytes wherever the NUL sits, so the next u8v returns the marker.
  for (const auto& c : cases) {
    // Exact-size buffer followed by a marker byte read afterwards.
    std::vector<u8> data = c.field;
    // resize trims the five-letter field to three for width 3 and empties the {'Q'} field for
    // width 0.
    data.resize(c.width);
    data.push_back(0x5A);
    ByteReader r(data);
    EXPECT_EQ(r.fixedString(c.width), c.expected) << "width " << c.width;
    EXPECT_EQ(r.position(), c.width);
    EXPECT_EQ(r.u8v(), 0x5A);
    EXPECT_TRUE(r.ok());
  }
  // A field that does not fit is refused even when a NUL comes early.
  const std::vector<u8> shortField = {'A', 0, 'B'};
  // The three-byte buffer is shorter than the four-byte width. The read fails and returns an empty
  // string even though "A" is terminated within the data.
  ByteReader r(shortField);
  EXPECT_EQ(r.fixedString(4), "");
  EXPECT_FALSE(r.ok());
}

// ---------------------------------------------------------------------------
// Data paths

class CoreDataPath : public ::testing::Test {
 protected:
  // base is initialised from tree in the member list. This works only because tree is declared
  // before base and so is constructed first.
  CoreDataPath() : base(tree.Dir("data")) {
    tree.Write("data/Map/WRD00110.mi", {1});
    tree.Write("data/Misc/Bigbomb.dat", {2});
    tree.Write("data/Misc/a..b", {3});
    tree.Write("outside.txt", {4});
  }
  // Resolve keeps directory listings between calls. Forgetting them keeps one test's listings out
  // of the next test.
  void TearDown() override { datapath::ForgetListings(); }

  TempTree tree;
  fs::path base;
};

TEST_F(CoreDataPath, FindsNamesWrittenTheGameWay) {
  const fs::path map = base / "Map" / "WRD00110.mi";
  const fs::path bomb = base / "Misc" / "Bigbomb.dat";
  struct Case {
    std::string_view name;
    fs::path expected;
  };
  // Names may use either slash, repeated separators, "." components and any letter case per
  // component. Every variant must land on the spelling found on disk. A directory name, with or
  // without a trailing separator, resolves to the directory itself.
  const Case cases[] = {
      {"map\\wrd00110.MI", map},
      {"Map\\WRD00110.mi", map},
      {"MAP/wrd00110.mi", map},
      {"map\\\\wrd00110.mi", map},
      {"map//wrd00110.mi", map},
      {"map\\/wrd00110.mi", map},
      {".\\map\\.\\wrd00110.mi", map},
      {"map/./././wrd00110.mi", map},
      {"misc\\BIGBOMB.DAT", bomb},
      {"Misc\\Bigbomb.dat", bomb},
      {"misc\\A..B", base / "Misc" / "a..b"},  // dots inside a name are just characters
      {"MAP", base / "Map"},
      {"map\\", base / "Map"},
  };
  for (const auto& c : cases) {
    const auto got = datapath::Resolve(base, c.name);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.expected) << c.name;
    EXPECT_TRUE(fs::exists(*got)) << c.name;
  }
}

TEST_F(CoreDataPath, MissingNamesGiveNothing) {
  // Near misses must fail: another number, a missing directory, a path continuing past a file, a
  // prefix or an extension of the real name, and a file name without its directory.
  for (std::string_view name : {"map\\wrd00111.mi", "nomap\\wrd00110.mi", "map\\wrd00110.mi\\x",
                                "misc\\bigbomb.da", "misc\\bigbomb.dat.bak", "wrd00110.mi"}) {
    EXPECT_EQ(datapath::Resolve(base, name), std::nullopt) << name;
  }
  // A base directory that does not exist yields nothing rather than an error.
  EXPECT_EQ(datapath::Resolve(tree.root() / "no-such-base", "map\\wrd00110.mi"), std::nullopt);
}

TEST_F(CoreDataPath, ExactCaseWinsOverOtherCasings) {
  tree.Write("data/Case/abc.txt");
  tree.Write("data/Case/ABC.txt");
  tree.Write("data/Case/Abc.txt");
  // The three names differ only in case and coexist on a case-sensitive filesystem. Each exact
  // spelling must pick its own file.
  for (std::string_view file : {"abc.txt", "ABC.txt", "Abc.txt"}) {
    const auto got = datapath::Resolve(base, "case\\" + std::string(file));
    ASSERT_TRUE(got.has_value()) << file;
    EXPECT_EQ(*got, base / "Case" / file);
  }
  // With no exact match one of the case-insensitive matches is taken, the
  // same one every time.
  const auto any = datapath::Resolve(base, "case\\aBC.TXT");
  ASSERT_TRUE(any.has_value());
  const std::string picked = any->filename().string();
  EXPECT_TRUE(picked == "abc.txt" || picked == "ABC.txt" || picked == "Abc.txt") << picked;
  // Dropping the cache forces a fresh listing. The repeated lookup must still pick the same file,
  // so the choice does not hinge on cached state.
  datapath::ForgetListings();
  EXPECT_EQ(datapath::Resolve(base, "case\\aBC.TXT"), any);
}

TEST_F(CoreDataPath, NamesLeavingTheBaseAreRefused) {
  // "..\\outside.txt" really exists relative to the base: the refusal must
  // not depend on the target being missing.
  ASSERT_TRUE(fs::exists(base / ".." / "outside.txt"));
  const std::string outsideAbs = (tree.root() / "outside.txt").string();
  std::string outsideBack = outsideAbs;
  std::replace(outsideBack.begin(), outsideBack.end(), '/', '\\');
  // The explicit length keeps the NUL and the byte after it; building from the literal alone would
  // stop at the NUL.
  const std::string withNul("map\\wrd00110.mi\0x", 17);
  // Refused: empty names, any ".." component, leading separators, UNC and absolute paths in both
  // slash styles, drive prefixes with or without a separator, and an embedded NUL. SplitName,
  // Resolve and ResolveForWrite must each refuse every one.
  const std::string refused[] = {
      "",
      "..",
      "..\\outside.txt",
      "../outside.txt",
      "map\\..\\..\\outside.txt",
      "map\\..\\map\\wrd00110.mi",  // stays inside, but ".." is refused outright
      "map/../map/wrd00110.mi",
      "map\\..",
      "\\x",
      "/x",
      "/",
      "\\",
      "\\\\server\\share\\x",
      outsideAbs,
      outsideBack,
      "C:\\x",
      "c:x",
      "C:",
      "z:/map/wrd00110.mi",
      withNul,
  };
  for (const auto& name : refused) {
    // parts starts with a leftover entry. Only the false result is checked here, not what the
    // vector holds afterwards.
    std::vector<std::string> parts = {"stale"};
    EXPECT_FALSE(datapath::SplitName(name, parts)) << name;
    EXPECT_EQ(datapath::Resolve(base, name), std::nullopt) << name;
    EXPECT_EQ(datapath::ResolveForWrite(base, name), std::nullopt) << name;
  }
}

TEST_F(CoreDataPath, SplitKeepsRealComponentsOnly) {
  std::vector<std::string> parts;
  // Split drops "." components and the empty pieces left by doubled or trailing separators,
  // keeping case as written. A component that merely contains dots stays whole. The second call
  // reuses parts, and its expectation shows the old contents replaced rather than appended to.
  ASSERT_TRUE(datapath::SplitName(".\\Map\\\\./WRD00110.mi/", parts));
  EXPECT_EQ(parts, (std::vector<std::string>{"Map", "WRD00110.mi"}));
  ASSERT_TRUE(datapath::SplitName("a..b/...x", parts));
  EXPECT_EQ(parts, (std::vector<std::string>{"a..b", "...x"}));
}

TEST_F(CoreDataPath, ChangedDirectoryIsListedAgain) {
  ASSERT_EQ(datapath::Resolve(base, "map\\late.mi"), std::nullopt);
  tree.Write("data/Map/Late.MI");
  // The earlier failed lookup cached the Map listing. Bumping the directory time makes the next
  // lookup list it again, so the new file is found under its on-disk case "Late.MI".
  BumpDirectoryTime(base / "Map");
  EXPECT_EQ(datapath::Resolve(base, "map\\late.mi"), base / "Map" / "Late.MI");

  // A removed entry disappears the same way.
  fs::remove(base / "Map" / "Late.MI");
  BumpDirectoryTime(base / "Map");
  EXPECT_EQ(datapath::Resolve(base, "map\\late.mi"), std::nullopt);
}

TEST_F(CoreDataPath, ForgetListingsShowsNewFiles) {
  const fs::path misc = base / "Misc";
  ASSERT_EQ(datapath::Resolve(base, "misc\\new.dat"), std::nullopt);
  // Putting the saved time back after the write hides the change from the time check, so only
  // ForgetListings can make NEW.dat visible.
  const auto stamp = fs::last_write_time(misc);
  tree.Write("data/Misc/NEW.dat");
  // Keep the directory's time as it was, so only forgetting can reveal it.
  fs::last_write_time(misc, stamp);
  datapath::ForgetListings();
  EXPECT_EQ(datapath::Resolve(base, "misc\\new.dat"), misc / "NEW.dat");
}

TEST_F(CoreDataPath, WritePathKeepsExistingCaseAndUsesTheRestAsWritten) {
  struct Case {
    std::string_view name;
    fs::path expected;
  };
  // Existing components are matched without regard to case and take their on-disk spelling. From
  // the first missing component on, the given spelling is kept, so "map" below the missing NewDir
  // stays lower case. Doubled separators and "." are dropped as in Resolve.
  const Case cases[] = {
      {"map\\NEW.SAV", base / "Map" / "NEW.SAV"},
      {"misc\\BIGBOMB.DAT", base / "Misc" / "Bigbomb.dat"},
      {"SAVE\\slot1.dat", base / "SAVE" / "slot1.dat"},
      {"NewDir\\map\\x", base / "NewDir" / "map" / "x"},  // once missing, all as written
      {"map\\\\.\\new.sav", base / "Map" / "new.sav"},
      {"MAP/Sub/Deeper.bin", base / "Map" / "Sub" / "Deeper.bin"},
  };
  for (const auto& c : cases) {
    const auto got = datapath::ResolveForWrite(base, c.name);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.expected) << c.name;
  }
  // Nothing is created on the way.
  EXPECT_FALSE(fs::exists(base / "SAVE"));
  EXPECT_FALSE(fs::exists(base / "NewDir"));
  EXPECT_FALSE(fs::exists(base / "Map" / "Sub"));
  EXPECT_FALSE(fs::exists(base / "Map" / "NEW.SAV"));
}

TEST_F(CoreDataPath, DataDirectoryIsTheDefaultBase) {
  // The previous directory is saved and restored at the end, since the data directory is shared
  // state that other tests read.
  const fs::path previous = datapath::DataDirectory();
  datapath::SetDataDirectory(base);
  EXPECT_EQ(datapath::DataDirectory(), base);
  // ResolveData applies Resolve's rules with the data directory as base, including the refusal of
  // "..".
  EXPECT_EQ(datapath::ResolveData("misc\\bigbomb.dat"), base / "Misc" / "Bigbomb.dat");
  EXPECT_EQ(datapath::ResolveData("..\\outside.txt"), std::nullopt);
  datapath::SetDataDirectory(previous);
}

class CoreDataPathDisc : public ::testing::Test {
 protected:
  // Clearing the disc directory and the listings keeps a disc root set here from being used by
  // later tests.
  void TearDown() override {
    datapath::SetDiscDirectory(std::nullopt);
    datapath::ForgetListings();
  }
  TempTree tree;
};

// A disc's root holds the marker and its files are in its folder "Qrn",
// both matched without regard to case. Roots laid out otherwise are not
// discs.
TEST_F(CoreDataPathDisc, TheRootHoldsTheMarkerAndTheFilesAreInItsQrnFolder) {
  // Mixed case on the marker and the folder shows that both are matched regardless of case. The
  // returned path keeps the on-disk "QRN".
  tree.Write("disc/qRN.Cd");
  tree.Write("disc/QRN/Forms/Form00.bin");
  tree.Write("oldstyle/Qrn/Qrn.cd");  // the marker inside the folder only
  tree.Dir("nomarker/Qrn");
  tree.Write("nomarker/Qrn.cd.bak");
  tree.Dir("dirmarker/Qrn.cd");  // a directory is not the marker file
  tree.Dir("dirmarker/Qrn");
  tree.Write("nofolder/Qrn.cd");

  const struct {
    const char* root;
    std::optional<fs::path> folder;
  } cases[] = {
      {"disc", tree.root() / "disc" / "QRN"},
      {"oldstyle", std::nullopt},
      {"nomarker", std::nullopt},
      {"dirmarker", std::nullopt},
      {"missing", std::nullopt},
      // The disc without its folder: nothing will be found on it.
      {"nofolder", tree.root() / "nofolder" / "Qrn"},
  };
  // For nofolder the marker alone qualifies. Since no folder exists to match, the path is built
  // from "Qrn" as written.
  for (const auto& c : cases) EXPECT_EQ(datapath::DiscDataFolder(tree.root() / c.root), c.folder) << c.root;

  // FindGameDisc consults the configured disc directory first, so a valid root there is the one
  // returned.
  datapath::SetDiscDirectory(tree.root() / "disc");
  EXPECT_EQ(datapath::FindGameDisc(), tree.root() / "disc" / "QRN");
  // --disc naming a root that is no disc: the machine's own mount points are
  // searched afterwards and may hold one; nothing in the tree counts.
  for (const char* dir : {"oldstyle", "nomarker", "dirmarker", "missing"}) {
    datapath::SetDiscDirectory(tree.root() / dir);
    if (const auto found = datapath::FindGameDisc()) {
      // Only a path inside this tree would show that a non-disc root had been accepted. A disc on
      // the machine itself may still be found.
      EXPECT_FALSE(tree.Contains(*found)) << dir << " -> " << *found;
    }
  }
}

// Mounted discs are looked for below the mount parents, in name order.
TEST_F(CoreDataPathDisc, MountPointsAreTheFoldersBelowTheParents) {
  // A-Photos has the marker only inside its folder and is no disc. GAME is the first qualifying
  // root in name order, and its "qrn" spelling is returned.
  tree.Write("media/user/A-Photos/Qrn/Qrn.cd");
  tree.Write("media/user/GAME/QRN.CD");
  tree.Dir("media/user/GAME/qrn");
  tree.Write("media/user/Z-Other/Qrn.cd");
  tree.Write("media/user/afile");
  // Plain files under a parent, and parents that do not exist, add no roots, leaving the three
  // directories.
  const auto roots = datapath::MountPointsBelow({tree.root() / "media" / "user", tree.root() / "absent"});
  ASSERT_EQ(roots.size(), 3u);
  std::optional<fs::path> found;
  for (const auto& root : roots)
    if ((found = datapath::DiscDataFolder(root))) break;
  EXPECT_EQ(found, tree.root() / "media" / "user" / "GAME" / "qrn");
}

// ---------------------------------------------------------------------------
// Numbered files

class CoreNumberedFile : public ::testing::Test {
 protected:
  // Points the data directory at the tree so numbered files resolve below it. Empties the ring so
  // the "Open File failed !" checks see only this test's lines.
  void SetUp() override {
    previous_ = datapath::DataDirectory();
    datapath::SetDataDirectory(tree.root());
    ClearDebugLines();
  }
  void TearDown() override {
    datapath::SetDataDirectory(previous_);
    datapath::ForgetListings();
  }
  TempTree tree;

 private:
  fs::path previous_;
};

TEST(CoreNumberedFileName, FormatsDirectoryStemAndFiveDigits) {
  struct Case {
    std::string_view dir, stem;
    u32 number;
    std::string_view expected;
  };
  // The name joins the directory prefix, the stem and the number zero-padded to five digits. Wider
  // numbers print in full, up to 4294967295, the largest u32.
  const Case cases[] = {
      {"Chr\\", "cwt", 12, "Chr\\cwt00012"},
      {"Map\\", "wrd", 110, "Map\\wrd00110"},
      {"", "a", 0, "a00000"},
      {"x/", "y", 99999, "x/y99999"},
      {"x/", "y", 123456, "x/y123456"},  // wider numbers are not cut
      {"", "", 4294967295u, "4294967295"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberedFileName(c.dir, c.stem, c.number), c.expected) << c.number;
}

TEST_F(CoreNumberedFile, ReadsTheWholeFile) {
  std::vector<u8> bytes(70000);
  // The pattern mixes the low and high parts of the index, so a truncated or shifted read would
  // not compare equal.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 7 + (i >> 8));
  bytes[0] = 0;  // embedded zeros are data like any other byte
  // Directory and file are written in upper case while the lookup uses "Chr" and "cwt", so the
  // read must go through case-insensitive resolution.
  tree.Write("CHR/CWT00012", bytes);

  const auto got = ReadNumberedFile("Chr\\", "cwt", 12);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, bytes);
  EXPECT_EQ(NumberedFileSize("Chr\\", "cwt", 12), 70000u);
  EXPECT_FALSE(DebugHasLine("Open File failed !"));
  // ReadDataFile takes the full name, here with a forward slash, and returns the same bytes.
  EXPECT_EQ(ReadDataFile("chr/cwt00012"), bytes);
}

// The file exists but is empty, so the result is an empty vector rather than nothing, and no
// failure line is logged.
TEST_F(CoreNumberedFile, EmptyFileIsReadAsEmpty) {
  tree.Write("Chr/cwt00001", {});
  const auto got = ReadNumberedFile("Chr\\", "cwt", 1);
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->empty());
  EXPECT_EQ(NumberedFileSize("Chr\\", "cwt", 1), 0u);
  EXPECT_FALSE(DebugHasLine("Open File failed !"));
}

TEST_F(CoreNumberedFile, UnreadableFileGivesNothingAndADebugLine) {
  tree.Write("Chr/cwt00012", {1, 2, 3});
  tree.Dir("Chr/cwt00014");  // a directory by the file's name
  tree.Write("outside00001", {9});
  struct Case {
    std::string_view dir, stem;
    u32 number;
  };
  const Case cases[] = {
      {"Chr\\", "cwt", 13},
      {"Chr\\", "cwt", 14},
      {"Nope\\", "cwt", 12},
      {"Chr\\..\\", "outside", 1},  // ".." is refused even when it stays inside
  };
  // The ring is cleared per case, so the expected line must come from that call. A missing number,
  // a directory in place of the file, a missing directory and a ".." path each give nothing and a
  // size of 0.
  for (const auto& c : cases) {
    ClearDebugLines();
    EXPECT_EQ(ReadNumberedFile(c.dir, c.stem, c.number), std::nullopt) << c.dir << c.number;
    EXPECT_TRUE(DebugHasLine("Open File failed !")) << c.dir << c.number;
    EXPECT_EQ(NumberedFileSize(c.dir, c.stem, c.number), 0u) << c.dir << c.number;
  }
}

// ---------------------------------------------------------------------------
// Debug output

class CoreDebug : public ::testing::Test {
 protected:
  // Echo is turned off for each test and the previous setting restored in TearDown, so only the
  // ring is exercised.
  void SetUp() override {
    echo_ = DebugEchoEnabled();
    SetDebugEcho(false);
    ClearDebugLines();
  }
  void TearDown() override {
    SetDebugEcho(echo_);
    ClearDebugLines();
  }

 private:
  bool echo_ = false;
};

TEST_F(CoreDebug, LinesAreKeptInOrderAndMatchedExactly) {
  // Each DebugPrint call adds one ring entry holding the formatted text unchanged, trailing
  // newline included; an empty result is still an entry. DebugHasLine compares whole entries, so
  // neither a missing newline nor a prefix matches.
  DebugPrint("Load %s %d\n", "map", 110);
  DebugPrint("second");
  DebugPrint("%s", "");
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"Load map 110\n", "second", ""}));
  EXPECT_TRUE(DebugHasLine("Load map 110\n"));
  EXPECT_FALSE(DebugHasLine("Load map 110"));
  EXPECT_FALSE(DebugHasLine("secon"));
  ClearDebugLines();
  EXPECT_TRUE(DebugLines().empty());
  EXPECT_FALSE(DebugHasLine("second"));
}

TEST_F(CoreDebug, LongLinesAreKeptWhole) {
  for (std::size_t len : {126u, 127u, 128u, 129u, 300u, 5000u}) {
    std::string text(len, '.');
    // A letter every ten characters makes a cut or repeated chunk visible in the comparison. The
    // lengths sit on both sides of 128 and far beyond it.
    for (std::size_t i = 0; i < len; i += 10) text[i] = static_cast<char>('a' + (i / 10) % 26);
    DebugPrint("%s", text.c_str());
    ASSERT_FALSE(DebugLines().empty());
    EXPECT_EQ(DebugLines().back(), text) << "length " << len;
  }
  // A long line built from several arguments is formatted fully, twice over
  // the same arguments.
  const std::string name(200, 'n');
  DebugPrint("File %s line %d of %u\n", name.c_str(), -42, 7u);
  EXPECT_EQ(DebugLines().back(), "File " + name + " line -42 of 7\n");
}

TEST_F(CoreDebug, RingDropsTheOldestLines) {
  for (std::size_t i = 0; i < kDebugRingSize + 3; ++i) DebugPrint("line %zu", i);
  const auto lines = DebugLines();
  ASSERT_EQ(lines.size(), kDebugRingSize);
  EXPECT_EQ(lines.front(), "line 3");
  EXPECT_EQ(lines.back(), "line " + std::to_string(kDebugRingSize + 2));
  EXPECT_FALSE(DebugHasLine("line 2"));
  EXPECT_TRUE(DebugHasLine("line 3"));
}

// Records the one message box it is asked for.
class BoxRecorder : public platform::Backend {
 public:
  // Shown starts with count 0 and owned true, so a missing call or an unset owned flag fails the
  // expectations.
  struct Shown {
    int count = 0;
    bool owned = true;
    std::string text, caption;
    u32 flags = 0xFFFFFFFF;
  };
  // The recorder keeps only a pointer to the test's Shown, which must therefore outlive the
  // installed backend.
  BoxRecorder(Shown* shown, int answer) : shown_(shown), answer_(answer) {}
  // Apart from ShowMessageBox, each override returns a fixed value or does nothing: it reports
  // headless and refuses windows, display and audio devices.
  bool Headless() const override { return true; }
  void ScreenSize(i32& w, i32& h) override { w = 640, h = 480; }
  bool OpenWindow(const std::string&, const platform::Rect&) override { return false; }
  void ShowWindow() override {}
  void CloseWindow() override {}
  void PumpEvents(bool) override {}
  void CursorPosition(i32& x, i32& y) override { x = y = 0; }
  void SetCursorVisible(bool) override {}
  // Records every argument and returns the answer fixed at construction, which ReportFailure is
  // expected to pass back.
  int ShowMessageBox(bool owned, const std::string& text, const std::string& caption,
                     u32 flags) override {
    ++shown_->count;
    shown_->owned = owned;
    shown_->text = text;
    shown_->caption = caption;
    shown_->flags = flags;
    return answer_;
  }
  platform::DdResult CreateDisplayDevice(std::unique_ptr<platform::DisplayDevice>&) override {
    return platform::kDdErrUnsupported;
  }
  std::unique_ptr<platform::AudioDevice> OpenAudioDevice() override { return nullptr; }

 private:
  Shown* shown_;
  int answer_;
};

TEST_F(CoreDebug, FailureReportGoesToTheRingAndAnErrorBox) {
  // The message is a fixed heading followed by file, line and the failed expression. The same text
  // goes to the ring and into the box.
  const std::string expected = "Error occurred!\n\nFile: src/world/map.cpp\nLine: 42\nFailed: p != nullptr\n";
  BoxRecorder::Shown shown;
  // The backend is removed right after the call, so later tests do not reach this recorder or its
  // pointer to the local Shown.
  platform::InstallBackend(std::make_unique<BoxRecorder>(&shown, 2));
  const int result = ReportFailure("p != nullptr", "src/world/map.cpp", 42);
  platform::InstallBackend(nullptr);

  EXPECT_EQ(result, 2);  // the box's answer is passed back
  EXPECT_TRUE(DebugHasLine(expected));
  EXPECT_EQ(shown.count, 1);
  EXPECT_EQ(shown.text, expected);
  EXPECT_EQ(shown.caption, "Error");
  EXPECT_EQ(shown.flags, platform::kMbOk | platform::kMbIconError);
  EXPECT_FALSE(shown.owned);
}

TEST_F(CoreDebug, FailureReportWithoutBackendPrintsAndAnswersOk) {
  // With no backend the report goes to standard error instead, and the result is kIdOk as if a box
  // had been confirmed.
  platform::InstallBackend(nullptr);
  ::testing::internal::CaptureStderr();
  // A negative line number is printed as given.
  const int result = ReportFailure("x < 3", "a.cpp", -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string expected = "Error occurred!\n\nFile: a.cpp\nLine: -1\nFailed: x < 3\n";
  EXPECT_EQ(result, platform::kIdOk);
  EXPECT_TRUE(DebugHasLine(expected));
  EXPECT_NE(err.find(expected), std::string::npos) << err;

  // Missing texts are reported as empty rather than crashing.
  ::testing::internal::CaptureStderr();
  // Null expression and file texts give empty fields; the captured output is discarded.
  EXPECT_EQ(ReportFailure(nullptr, nullptr, 7), platform::kIdOk);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(DebugHasLine("Error occurred!\n\nFile: \nLine: 7\nFailed: \n"));
}

// ---------------------------------------------------------------------------
// PNG

TEST(CorePng, FiveAndSixBitChannelsWidenByRepeatingTopBits) {
  // Widening moves the value to the top of the byte and fills the low bits from its own top bits:
  // 5-bit 22 gives 176 | 5 = 181.
  for (u32 v = 0; v < 32; ++v) EXPECT_EQ(WidenChannel(v, 5), (v << 3 | v >> 2)) << v;
  for (u32 v = 0; v < 64; ++v) EXPECT_EQ(WidenChannel(v, 6), (v << 2 | v >> 4)) << v;
}

TEST(CorePng, EveryWidthWidensOntoTheFullRange) {
  // For every width from 1 to 8 the top bits of the result give back the input, results rise
  // strictly with the input, and the ends map to 0 and 255.
  for (u32 bits = 1; bits <= 8; ++bits) {
    const u32 top = (1u << bits) - 1;
    int previous = -1;
    for (u32 v = 0; v <= top; ++v) {
      const u8 w = WidenChannel(v, bits);
      EXPECT_EQ(static_cast<u32>(w >> (8 - bits)), v) << bits << " bits, value " << v;
      EXPECT_GT(static_cast<int>(w), previous) << bits << " bits, value " << v;
      previous = w;
    }
    EXPECT_EQ(WidenChannel(0, bits), 0) << bits;
    EXPECT_EQ(WidenChannel(top, bits), 255) << bits;
  }
  EXPECT_EQ(WidenChannel(0xABC, 12), 0xAB);  // wider channels keep their top 8 bits
}

TEST(CorePng, SixteenBitPixelsToRgba) {
  // 565: r 10110, g 101101, b 01011.
  const u16 p565 = (22u << 11) | (45u << 5) | 11u;
  // 555 with the unused top bit set: r 00111, g 11000, b 10101.
  const u16 p555 = 0x8000u | (7u << 10) | (24u << 5) | 21u;
  struct Case {
    u16 pixel;
    u32 r, g, b;
    std::vector<u8> expected;
  };
  // The masks select the channels, 565 in the first case and 555 in the second. Each channel is
  // widened as above: r 22, g 45 and b 11 give 181, 182 and 90. The 555 pixel's top bit lies
  // outside every mask and is ignored, and alpha is 255 in each case.
  const Case cases[] = {
      {p565, 0xF800, 0x07E0, 0x001F, {181, 182, 90, 255}},
      {p555, 0x7C00, 0x03E0, 0x001F, {57, 198, 173, 255}},
      {0xFFFF, 0xF800, 0x07E0, 0x001F, {255, 255, 255, 255}},
      {0x0000, 0x7C00, 0x03E0, 0x001F, {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    // The arguments are the pixel pointer, the row pitch in pixels, the picture size and the three
    // masks. One pixel yields four bytes.
    EXPECT_EQ(Rgb16ToRgba(&c.pixel, 1, 1, 1, c.r, c.g, c.b), c.expected) << std::hex << c.pixel;
  }
}

TEST(CorePng, RowsFollowThePitch) {
  // 2 x 2 picture in rows of 3 pixels; the third pixel of each row is padding.
  const std::vector<u16> pixels = {0xF800, 0x07E0, 0x1234, 0x001F, 0xFFFF, 0x4321};
  // Row 0 takes pixels 0 and 1, and row 1 starts at index 3, so 0x1234 and 0x4321 never reach the
  // output.
  const auto rgba = Rgb16ToRgba(pixels.data(), 3, 2, 2, 0xF800, 0x07E0, 0x001F);
  const std::vector<u8> expected = {255, 0, 0, 255, 0, 255, 0, 255,
                                    0, 0, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(rgba, expected);
}

TEST(CorePng, WrittenFileReadsBack) {
  TempTree tree;
  const std::string path = (tree.root() / "shot.png").string();
  const u32 w = 3, h = 2;
  std::vector<u8> rgba(w * h * 4);
  // The values i * 13 + 1 vary across every channel, alpha included, so any change to alpha on the
  // way through would break the round trip.
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<u8>(i * 13 + 1);
  ASSERT_TRUE(WritePngRgba(path, w, h, rgba));

  // libpng's simplified reader needs a zeroed image with its version set before begin_read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, w);
  EXPECT_EQ(image.height, h);
  // Asking for RGBA makes libpng convert to four bytes per pixel, and PNG_IMAGE_SIZE sizes the
  // buffer for that format.
  image.format = PNG_FORMAT_RGBA;
  std::vector<u8> back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  png_image_free(&image);
  EXPECT_EQ(back, rgba);

  // A buffer of the wrong size is refused before anything is written.
  const std::string bad = (tree.root() / "bad.png").string();
  // Leaves the buffer one byte short of w * h * 4.
  rgba.pop_back();
  EXPECT_FALSE(WritePngRgba(bad, w, h, rgba));
  EXPECT_FALSE(fs::exists(bad));
}

}  // namespace
}  // namespace velqara
