#pragma once
// The interface's window framework: windows with a rectangle, flags and
// virtual operations; forms, which hold child windows; picture buttons; the
// message record that one input message of a frame is turned into; and the
// focus rule.
//
// Unhandled input bubbles up: a window's input operations pass the call to
// the same operation of its parent form. A form owns its children: they
// are deleted with it.
#include <vector>

#include "core/types.h"
#include "ui/base/container.h"

namespace velqara {

// Message codes.
inline constexpr u32 kUiMouseMove = 1001;
inline constexpr u32 kUiButtonDown = 1002;
inline constexpr u32 kUiButtonUp = 1003;
inline constexpr u32 kUiDoubleClick = 1004;
inline constexpr u32 kUiMessage1005 = 1005;  // dispatched, never produced
inline constexpr u32 kUiMessage1006 = 1006;
inline constexpr u32 kUiMessage1007 = 1007;
inline constexpr u32 kUiKeyDown = 1008;
inline constexpr u32 kUiKeyUp = 1009;
inline constexpr u32 kUiCreate = 1101;
inline constexpr u32 kUiDestroy = 1102;
inline constexpr u32 kUiFocusGained = 1103;
inline constexpr u32 kUiFocusLost = 1104;
inline constexpr u32 kUiPaint = 1105;

// Window flags.
inline constexpr u32 kUiShown = 0x02;  // shown and enabled: takes messages, is painted
inline constexpr u32 kUiHit = 0x10;    // took the last message (for the mouse: under the pointer)
inline constexpr u32 kUiNewWindowFlags = 3;

class UiWindow;
class UiForm;

struct UiMessage {
  UiWindow* target = nullptr;  // the window that took the message
  u32 reserved0 = 0;
  u32 type = 0;
  u32 wParam = 0;  // for key messages the virtual-key code
  u32 lParam = 0;
  u32 reserved1 = 0;
  u32 reserved2 = 0;
  u32 x = 0;  // the cursor point when the record was made
  u32 y = 0;
};

// Consulted first for every message a window takes; non-zero = handled.
using UiHook = u32 (*)(void* arg, UiMessage& message);
u32 DefaultUiHook(void* arg, UiMessage& message);

class UiWindow {
 public:
  UiWindow() = default;
  // A window that goes away gives up the focus.
  virtual ~UiWindow();
  UiWindow(const UiWindow&) = delete;
  UiWindow& operator=(const UiWindow&) = delete;

  // Inside the rectangle (corners inclusive).
  virtual bool HitTest(i32 x, i32 y);
  // 0 when the window is hidden or, for a mouse message, the point is
  // outside it; otherwise it takes the message (flag kUiHit, target), asks
  // the hook and then the operation for the message's code: 1, or 0 for a
  // code without one.
  virtual u32 HandleMessage(void* arg, UiMessage& message);
  // Input operations: by default passed to the parent form's same operation.
  virtual void OnMouseMove(UiMessage& message, i32 x, i32 y);
  virtual void OnButtonDown(UiMessage& message, i32 x, i32 y);
  virtual void OnButtonUp(UiMessage& message, i32 x, i32 y);
  virtual void OnDoubleClick(UiMessage& message, i32 x, i32 y);
  virtual void OnMessage1006(UiMessage& message);
  virtual void OnMessage1007(UiMessage& message);
  virtual void OnMessage1005(UiMessage& message, i32 x, i32 y);
  virtual void OnKeyDown(UiMessage& message, u32 key);
  virtual void OnKeyUp(UiMessage& message, u32 key);
  // Life and painting: by default nothing.
  virtual void OnCreate();
  virtual void OnDestroy();
  virtual void OnPaint();

  UiForm* parent = nullptr;
  u32 id = 0;
  u32 param = 0;
  u32 unused = 0;
  u32 flags = kUiNewWindowFlags;
  i32 left = 0;
  i32 top = 0;
  i32 right = 0;
  i32 bottom = 0;
  UiHook hook = &DefaultUiHook;
};

// A window with children.
class UiForm : public UiWindow {
 public:
  // Deletes every child.
  ~UiForm() override;
  // Paints the visible children, first added first.
  virtual void Draw();

  Container children;
};

// A picture button: "Forms\%04d%c.rle" with its id and 'u' (normal) or 'v'
// (under the pointer), loaded when it is created.
class UiButton : public UiWindow {
 public:
  // A double click acts as a press.
  void OnDoubleClick(UiMessage& message, i32 x, i32 y) override;
  void OnCreate() override;
  void OnDestroy() override;
  // The hover image while kUiHit is set, else the normal one, at (left, top).
  void OnPaint() override;

  std::vector<u8> normalImage;
  std::vector<u8> hoverImage;
  std::vector<u8> thirdImage;  // never loaded
};

struct UiRect {
  i32 left = 0, top = 0, right = 0, bottom = 0;
};

// Sets id, param and the rectangle, installs the hook (the default one for
// null) and sends the window kUiCreate, which calls OnCreate.
void Create(UiWindow& window, u32 id, const UiRect& rect, u32 param, UiHook hook = nullptr);
// Moves the rectangle's top-left corner to (x, y), keeping its size.
void MoveTo(UiWindow& window, i32 x, i32 y);
// The form becomes the child's parent and owner.
void AddChild(UiForm& form, UiWindow* child);

// The message code of a window message (0 for one the windows ignore).
u32 UiMessageCode(u32 windowsMessage);
// Builds the message record (position: the cursor point) and dispatches it.
// A message that no window takes a code for is not dispatched.
u32 DispatchInput(UiForm& form, u32 windowsMessage, u32 wParam, u32 lParam);
// Offers the message to the form's children, first added first; the first
// that takes it gets the focus and its answer is returned. When none takes
// it the focus is dropped and the form itself handles it.
u32 Dispatch(UiForm& form, UiMessage& message);
// Moves the focus: kUiFocusLost to the old focus window, kUiFocusGained to
// the new one. Nothing when it already has it.
void SetFocus(UiWindow* window);
UiWindow* FocusWindow();
// Tests: no window has the focus.
void ResetFocus();

}  // namespace velqara
