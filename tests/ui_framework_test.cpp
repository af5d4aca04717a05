// Tests for the interface's window framework: the list container, message
// handling and dispatch, focus, buttons, the active form and the form
// behind it, the interface frame, and the interface's start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ui_files.h"
#include "core/debug.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "platform/messages.h"
#include "game/input.h"
#include "test_support.h"
#include "ui/base/container.h"
#include "ui/base/interface.h"
#include "ui/base/window.h"

namespace velqara {
namespace {

using testing::ScratchDataDir;

std::vector<std::string> events;

// A window that writes what reaches it into `events`.
class Probe : public UiWindow {
 public:
  explicit Probe(std::string name) : name_(std::move(name)) {}
  void OnMouseMove(UiMessage& m, i32 x, i32 y) override {
    Log("move");
    UiWindow::OnMouseMove(m, x, y);
  }
  void OnButtonDown(UiMessage& m, i32 x, i32 y) override {
    Log("down");
    UiWindow::OnButtonDown(m, x, y);
  }
  void OnKeyDown(UiMessage& m, u32 key) override {
    Log("key " + std::to_string(key));
    UiWindow::OnKeyDown(m, key);
  }
  void OnCreate() override { Log("create"); }
  void OnPaint() override { Log("paint"); }
  u32 HandleMessage(void* arg, UiMessage& m) override {
    Log("offered " + std::to_string(m.type));
    return UiWindow::HandleMessage(arg, m);
  }
  void Log(const std::string& what) { events.push_back(name_ + " " + what); }

 private:
  std::string name_;
};

class ProbeForm : public UiForm {
 public:
  explicit ProbeForm(std::string name) : name_(std::move(name)) {}
  void OnMouseMove(UiMessage&, i32 x, i32 y) override { Log("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnButtonDown(UiMessage&, i32, i32) override { Log("down"); }
  void OnKeyDown(UiMessage&, u32 key) override { Log("key " + std::to_string(key)); }
  void Draw() override {
    Log("draw");
    UiForm::Draw();
  }
  void Log(const std::string& what) { events.push_back(name_ + " " + what); }

 private:
  std::string name_;
};

class UiFramework : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    ResetInterface();
    ResetInput();
  }
  void TearDown() override {
    ResetInterface();
    ResetInput();
    FreeAllDrawPages();
    ResetPixelLayout();
  }
};

UiMessage Message(u32 type, u32 x = 0, u32 y = 0, u32 wParam = 0) {
  UiMessage m;
  m.type = type;
  m.x = x;
  m.y = y;
  m.wParam = wParam;
  return m;
}

// A form at (0,0)-(639,479) with children A at (10,10)-(19,19) and B at
// (30,10)-(39,19), added A then B.
struct TwoChildForm {
  ProbeForm form{"form"};
  Probe* a = new Probe("A");
  Probe* b = new Probe("B");
  TwoChildForm() {
    Create(form, 100, {0, 0, 639, 479}, 0);
    Create(*a, 1, {10, 10, 19, 19}, 0);
    Create(*b, 2, {30, 10, 39, 19}, 0);
    AddChild(form, a);
    AddChild(form, b);
    events.clear();
  }
};

// ---------------------------------------------------------------------------
// Container

std::vector<int> Walk(Container& c) {
  std::vector<int> seen;
  c.Last();
  for (void* v = c.CurrentValue(); v != nullptr; c.Prev(), v = c.CurrentValue()) seen.push_back(*static_cast<int*>(v));
  return seen;
}

TEST_F(UiFramework, ContainerKeepsAddingOrderFromTheTail) {
  int v[4] = {0, 1, 2, 3};
  Container c;
  EXPECT_EQ(c.Add(nullptr), 1u);
  for (int& x : v) EXPECT_EQ(c.Add(&x), 0u);
  EXPECT_EQ(c.count, 4u);
  EXPECT_EQ(Walk(c), (std::vector<int>{0, 1, 2, 3}));
  // The first value added stays the current node until moved.
  c.SetPosition(c.tail);
  EXPECT_EQ(c.CurrentValue(), &v[0]);
  c.First();
  EXPECT_EQ(c.CurrentValue(), &v[3]);

  // Removing the current node moves the position on to the next one.
  c.First();
  c.Next();  // v[2]
  EXPECT_EQ(c.Remove(&v[2]), 0u);
  EXPECT_EQ(c.CurrentValue(), &v[1]);
  EXPECT_EQ(c.Remove(&v[2]), 1u);
  EXPECT_EQ(c.TakeCurrent(), &v[1]);
  EXPECT_EQ(c.CurrentValue(), &v[0]);
  EXPECT_EQ(Walk(c), (std::vector<int>{0, 3}));
  EXPECT_EQ(c.count, 2u);

  // Walking off either end leaves no current node; moving from none stays.
  c.Last();
  EXPECT_EQ(c.Next(), nullptr);
  EXPECT_EQ(c.Next(), nullptr);
  EXPECT_EQ(c.TakeCurrent(), nullptr);
  EXPECT_EQ(c.count, 2u);
  c.Clear();
  EXPECT_EQ(c.count, 0u);
  EXPECT_EQ(c.head, nullptr);
  EXPECT_EQ(Walk(c), std::vector<int>{});
}

// ---------------------------------------------------------------------------
// HandleMessage and Dispatch

TEST_F(UiFramework, MouseMessagesOutsideTheRectangleAreNotSeen) {
  Probe w("w");
  Create(w, 7, {10, 20, 30, 40}, 5);
  EXPECT_EQ(events, std::vector<std::string>({"w offered 1101", "w create"}));
  EXPECT_EQ(w.id, 7u);
  EXPECT_EQ(w.param, 5u);
  struct Case {
    u32 x, y;
    bool seen;
  } cases[] = {{10, 20, true}, {30, 40, true}, {9, 20, false}, {31, 40, false}, {20, 19, false}, {20, 41, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    for (u32 type : {kUiMouseMove, kUiButtonDown}) {
      events.clear();
      auto m = Message(type, c.x, c.y);
      EXPECT_EQ(w.HandleMessage(nullptr, m), c.seen ? 1u : 0u);
      EXPECT_EQ(m.target, c.seen ? &w : nullptr);
      EXPECT_EQ((w.flags & kUiHit) != 0, c.seen);
      EXPECT_EQ(events.size(), c.seen ? 2u : 1u);
    }
  }
  // Keys skip the hit test; a hidden window takes nothing.
  auto key = Message(kUiKeyDown, 500, 500, 13);
  EXPECT_EQ(w.HandleMessage(nullptr, key), 1u);
  w.flags &= ~kUiShown;
  auto again = Message(kUiKeyDown, 20, 30, 13);
  EXPECT_EQ(w.HandleMessage(nullptr, again), 0u);
  EXPECT_EQ(again.target, nullptr);
  // A code without an operation is taken but answered 0.
  w.flags = kUiNewWindowFlags;
  auto focus = Message(kUiFocusGained);
  EXPECT_EQ(w.HandleMessage(nullptr, focus), 0u);
  EXPECT_EQ(focus.target, &w);
}

TEST_F(UiFramework, HookAnswersFirst) {
  Probe w("w");
  static u32 calls;
  calls = 0;
  Create(w, 1, {0, 0, 9, 9}, 0, [](void*, UiMessage& m) -> u32 {
    ++calls;
    return m.type == kUiKeyDown ? 7u : 0u;
  });
  EXPECT_EQ(calls, 1u);  // the create message
  events.clear();
  auto key = Message(kUiKeyDown, 0, 0, 65);
  EXPECT_EQ(w.HandleMessage(nullptr, key), 7u);
  auto move = Message(kUiMouseMove, 1, 1);
  EXPECT_EQ(w.HandleMessage(nullptr, move), 1u);
  EXPECT_EQ(events, std::vector<std::string>({"w offered 1008", "w offered 1001", "w move"}));
}

TEST_F(UiFramework, ChildrenAreOfferedMessagesAndPaintedInAddingOrder) {
  TwoChildForm t;
  // A point in neither child: both are offered it, A first, then the form.
  auto miss = Message(kUiMouseMove, 100, 100);
  EXPECT_EQ(Dispatch(t.form, miss), 1u);
  EXPECT_EQ(events, std::vector<std::string>({"A offered 1001", "B offered 1001", "form move 100,100"}));
  EXPECT_EQ(miss.target, &t.form);
  EXPECT_EQ(FocusWindow(), nullptr);

  // Over B: A is offered it first, B takes it, gets the focus, and its
  // default operation bubbles up to the form.
  events.clear();
  auto overB = Message(kUiButtonDown, 35, 15);
  Dispatch(t.form, overB);
  EXPECT_EQ(events, std::vector<std::string>({"A offered 1002", "B offered 1002", "B down", "form down",
                                              "B offered 1103"}));
  EXPECT_EQ(FocusWindow(), t.b);

  // Painting goes the same way: B ends up on top. A hidden child is skipped.
  events.clear();
  t.form.Draw();
  EXPECT_EQ(events, std::vector<std::string>({"form draw", "A paint", "B paint"}));
  events.clear();
  t.a->flags &= ~kUiShown;
  t.form.Draw();
  EXPECT_EQ(events, std::vector<std::string>({"form draw", "B paint"}));
}

TEST_F(UiFramework, KeyMessagesReachTheFirstVisibleChild) {
  TwoChildForm t;
  cursorPointX = 600;  // far from both children
  cursorPointY = 400;
  DispatchInput(t.form, platform::kMsgKeyDown, 13, 0);
  EXPECT_EQ(events, std::vector<std::string>({"A offered 1008", "A key 13", "form key 13", "A offered 1103"}));
  EXPECT_EQ(FocusWindow(), t.a);

  // With A hidden, B takes it; A hears that it lost the focus.
  events.clear();
  t.a->flags &= ~kUiShown;
  DispatchInput(t.form, platform::kMsgKeyDown, 27, 0);
  EXPECT_EQ(events, std::vector<std::string>(
                        {"A offered 1008", "B offered 1008", "B key 27", "form key 27", "A offered 1104", "B offered 1103"}));
  EXPECT_EQ(FocusWindow(), t.b);
}

TEST_F(UiFramework, WindowMessagesAndTheirCodes) {
  struct Case {
    u32 windows, code;
  } cases[] = {
      {platform::kMsgMouseMove, kUiMouseMove},     {platform::kMsgLButtonDown, kUiButtonDown},
      {platform::kMsgRButtonDown, kUiButtonDown},  {platform::kMsgLButtonUp, kUiButtonUp},
      {platform::kMsgRButtonUp, kUiButtonUp},      {platform::kMsgLButtonDblClk, kUiDoubleClick},
      {platform::kMsgRButtonDblClk, kUiDoubleClick}, {platform::kMsgKeyDown, kUiKeyDown},
      {platform::kMsgKeyUp, kUiKeyUp},             {platform::kMsgChar, 0},
      {0x0207, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(UiMessageCode(c.windows), c.code) << c.windows;

  // The position comes from the cursor point, not from lParam.
  TwoChildForm t;
  cursorPointX = 12;
  cursorPointY = 12;
  DispatchInput(t.form, platform::kMsgMouseMove, 0, (300u << 16) | 300u);
  EXPECT_EQ(FocusWindow(), t.a);
  events.clear();
  EXPECT_EQ(DispatchInput(t.form, platform::kMsgChar, 'a', 0), 0u);
  EXPECT_TRUE(events.empty());
}

TEST_F(UiFramework, OnlyTheWindowThatTookTheLastMessageIsMarkedHit) {
  TwoChildForm t;
  auto overB = Message(kUiMouseMove, 35, 15);
  Dispatch(t.form, overB);
  auto overA = Message(kUiMouseMove, 15, 15);
  Dispatch(t.form, overA);
  EXPECT_TRUE(t.a->flags & kUiHit);
  EXPECT_FALSE(t.b->flags & kUiHit);  // not offered, and losing the focus is not a hit
  auto nowhere = Message(kUiMouseMove, 300, 300);
  Dispatch(t.form, nowhere);
  EXPECT_FALSE(t.a->flags & kUiHit);
  EXPECT_FALSE(t.b->flags & kUiHit);
}

TEST_F(UiFramework, MoveToKeepsTheSize) {
  UiWindow w;
  Create(w, 1, {0, 0, 137, 194}, 0);
  MoveTo(w, 300, 250);
  EXPECT_EQ(w.left, 300);
  EXPECT_EQ(w.top, 250);
  EXPECT_EQ(w.right, 437);
  EXPECT_EQ(w.bottom, 444);
}

// ---------------------------------------------------------------------------
// Buttons

class PressButton : public UiButton {
 public:
  void OnButtonDown(UiMessage&, i32 x, i32 y) override { events.push_back("press " + std::to_string(x) + "," + std::to_string(y)); }
};

TEST_F(UiFramework, DoubleClickOnAButtonActsAsAPress) {
  ScratchDataDir dir("ui-framework");
  ProbeForm form("form");
  Create(form, 102, {0, 0, 639, 479}, 0);
  auto* button = new PressButton;
  Create(*button, 117, {50, 60, 59, 69}, 0);
  AddChild(form, button);
  events.clear();
  auto dbl = Message(kUiDoubleClick, 55, 65);
  Dispatch(form, dbl);
  EXPECT_EQ(events, std::vector<std::string>({"press 55,65"}));
  // A plain window passes the double click to its parent instead.
  events.clear();
  auto* plain = new Probe("P");
  Create(*plain, 3, {0, 0, 5, 5}, 0);
  AddChild(form, plain);
  events.clear();
  auto dblPlain = Message(kUiDoubleClick, 2, 2);
  Dispatch(form, dblPlain);
  EXPECT_EQ(events, std::vector<std::string>({"P offered 1004", "P offered 1103"}));
}

TEST_F(UiFramework, ButtonPaintsItsHoverImageWhileHit) {
  ScratchDataDir dir("ui-framework");
  DetectPixelLayout(0xF800, 0x07E0, 0x001F);
  std::vector<u8> page(40 * 2 * 20, 0);
  ASSERT_TRUE(DefineDrawPage(0, page.data(), 80, 40, 20));
  ASSERT_TRUE(SelectDrawPage(0));
  auto image = [](u16 colour) {
    content::UiPicture p;
    p.width = 4;
    p.height = 2;
    p.pixels.assign(8, colour);
    return content::EncodeUiRunBitmap(p);
  };
  dir.Write("Forms/0120u.rle", image(0x1111));
  dir.Write("Forms/0120v.rle", image(0x2222));
  UiButton b;
  Create(b, 120, {3, 5, 6, 6}, 0);
  ASSERT_FALSE(b.normalImage.empty());
  ASSERT_FALSE(b.hoverImage.empty());
  const auto pixel = [&](int x, int y) { return LoadU16(page.data() + y * 80 + x * 2); };
  b.flags &= ~kUiHit;
  b.OnPaint();
  EXPECT_EQ(pixel(3, 5), 0x1111);
  EXPECT_EQ(pixel(6, 6), 0x1111);
  EXPECT_EQ(pixel(7, 6), 0);
  auto over = Message(kUiMouseMove, 4, 5);
  b.HandleMessage(nullptr, over);
  b.OnPaint();
  EXPECT_EQ(pixel(3, 5), 0x2222);
  // A button without images paints nothing.
  UiButton missing;
  Create(missing, 121, {0, 0, 3, 1}, 0);
  missing.OnPaint();
  EXPECT_EQ(pixel(0, 0), 0);
}

// ---------------------------------------------------------------------------
// Active form, form behind, interface frame

TEST_F(UiFramework, ClosingTheActiveFormBringsBackTheOneBehind) {
  ProbeForm menu("menu"), popup("popup"), other("other");
  EXPECT_FALSE(InterfaceFormOpen());
  ShowForm(&menu);
  EXPECT_TRUE(InterfaceFormOpen());
  PushForm(&popup);
  EXPECT_EQ(activeForm, &popup);
  EXPECT_EQ(backForm, &menu);
  ShowForm(nullptr);
  EXPECT_EQ(activeForm, &menu);
  EXPECT_EQ(backForm, nullptr);
  ShowForm(nullptr);
  EXPECT_EQ(activeForm, nullptr);
  EXPECT_FALSE(InterfaceFormOpen());

  // Showing a form keeps the one behind; a destroyed form is forgotten (the
  // one behind it coming back).
  {
    ProbeForm temporary("temporary");
    ShowForm(&menu);
    PushForm(&temporary);
    ShowForm(&other);
    EXPECT_EQ(backForm, &menu);
    PushForm(&temporary);
  }
  EXPECT_EQ(activeForm, &other);
  EXPECT_EQ(backForm, nullptr);
}

TEST_F(UiFramework, RecordedInputGoesToTheActiveFormOncePerFrame) {
  // Input while no form is active is the world's; with one, the form recorder keeps it.
  TwoChildForm t;
  ShowForm(&t.form);
  HandleInput(platform::kMsgKeyDown, 65, 0);
  HandleInput(platform::kMsgKeyDown, 66, 0);  // only the last survives
  EXPECT_EQ(formMessage, platform::kMsgKeyDown);
  InterfaceFrame();
  EXPECT_EQ(formMessage, 0u);
  EXPECT_EQ(events, std::vector<std::string>({"A offered 1008", "A key 66", "form key 66", "A offered 1103"}));
  events.clear();
  InterfaceFrame();
  EXPECT_TRUE(events.empty());  // no draw page 0: nothing drawn, nothing dispatched
}

TEST_F(UiFramework, InterfaceFrameDrawsBehindThenActiveThenTheCursor) {
  DetectPixelLayout(0xF800, 0x07E0, 0x001F);
  std::vector<u8> page(64 * 2 * 48, 0);
  ASSERT_TRUE(DefineDrawPage(1, page.data(), 128, 64, 48));
  ASSERT_TRUE(DefineDrawPageView(1, 0, 16, 0, 64, 32));
  ASSERT_TRUE(SelectDrawPage(1));
  ProbeForm menu("menu"), popup("popup");
  ShowForm(&menu);
  PushForm(&popup);

  // The interface's cursor: one 2x1 run of opaque pixels.
  ScratchDataDir dir("ui-framework");
  content::UiPicture cursor;
  cursor.width = 2;
  cursor.height = 1;
  cursor.pixels = {0xABCD, 0xABCD};
  dir.Write("Forms/Cursor.rle", content::EncodeUiRunBitmap(cursor));
  InitInterface();
  ASSERT_EQ(InterfaceCursor().size(), 10u);
  cursorPointX = 5;
  cursorPointY = 3;
  InterfaceFrame();
  EXPECT_EQ(events, std::vector<std::string>({"menu draw", "popup draw"}));
  EXPECT_EQ(LoadU16(page.data() + (16 + 3) * 128 + 5 * 2), 0xABCD);  // in the screen window, page 0
  EXPECT_EQ(CurrentPage().pixels, page.data());                      // back on page 1

  // A message that closes the interface leaves nothing to draw.
  events.clear();
  ShowForm(nullptr);
  ShowForm(nullptr);
  InterfaceFrame();
  EXPECT_TRUE(events.empty());
}

// ---------------------------------------------------------------------------
// Start-up

TEST_F(UiFramework, StartUpLoadsFramePicturesIconsAndCursorAndReportsAMissingCursor) {
  ScratchDataDir dir("ui-framework");
  std::vector<content::Bytes> pictures;
  for (u8 i = 0; i < 9; ++i) pictures.push_back({2, 0, 1, 0, i, static_cast<u8>(i + 1)});
  dir.Write("Forms/0000.bin", content::BuildIndexedFile(pictures));
  content::UiPicture icon;
  icon.width = 1;
  icon.height = 1;
  icon.pixels = {0x1234};
  dir.Write("Forms/Icons.bin", content::BuildIconTable({{{4, 5, content::EncodeUiBitmap(icon), false}}}));
  ClearDebugLines();
  InitInterface();
  for (u32 i = 0; i < 9; ++i) {
    ASSERT_EQ(FramePicture(i).size(), 6u);
    EXPECT_EQ(FramePicture(i)[4], i);
  }
  EXPECT_TRUE(FramePicture(9).empty());
  ASSERT_EQ(InterfaceIcons().size(), 1u);
  EXPECT_EQ(InterfaceIcons()[0].x, 4);
  EXPECT_TRUE(InterfaceCursor().empty());
  EXPECT_TRUE(DebugHasLine("Failed to open Forms\\Cursor.rle!\n") || datapath::FindGameDisc());
  EXPECT_TRUE(DebugHasLine("Error occurred!\n\nFile: OBUI\\Gameui\nLine: 213\nFailed: CursorImage\n"));

  ShutdownInterface();
  EXPECT_TRUE(FramePicture(0).empty());
  EXPECT_TRUE(InterfaceIcons().empty());
}

}  // namespace
}  // namespace velqara
