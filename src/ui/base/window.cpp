/*
 * Routes one input message through a form's children to the first window that takes it, gives that
 * window the focus, and lets unhandled input climb parent pointers. A shown window's kUiHit tells
 * whether it took the last message offered to it; Dispatch clears it on children that never saw
 * the message, and button painting reads it. The focus is one window pointer, moved by SetFocus
 * and cleared when its window is destroyed.
 */
#include "ui/base/window.h"

#include "gfx/clipped.h"
#include "platform/messages.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"

namespace velqara {
namespace {

UiWindow* focusWindow = nullptr;

// Sends a focus message. Focus is not input: the window's kUiHit stays as
// the last input message left it.
void SendFocusMessage(UiWindow& window, u32 type) {
  // HandleMessage rewrites kUiHit, so it is saved and restored. Focus codes skip the hit test and
  // have no operation, so only the hook sees them, and a hidden window gets nothing.
  const u32 hit = window.flags & kUiHit;
  UiMessage m;
  m.type = type;
  m.x = static_cast<u32>(cursorPointX);
  m.y = static_cast<u32>(cursorPointY);
  window.HandleMessage(nullptr, m);
  window.flags = (window.flags & ~kUiHit) | hit;
}

}  // namespace

u32 DefaultUiHook(void*, UiMessage&) { return 0; }

// ---------------------------------------------------------------- UiWindow

bool UiWindow::HitTest(i32 x, i32 y) { return left <= x && x <= right && top <= y && y <= bottom; }

u32 UiWindow::HandleMessage(void* arg, UiMessage& message) {
  if ((flags & kUiShown) == 0) return 0;
  // Cleared before the hit test, so a mouse message that misses leaves the window marked as not
  // hit.
  flags &= ~kUiHit;
  const i32 x = static_cast<i32>(message.x);
  const i32 y = static_cast<i32>(message.y);
  // Only codes below kUiMessage1006 (mouse move, buttons, double click, 1005) are hit-tested;
  // keys, create, destroy and paint reach any shown window.
  if (message.type < kUiMessage1006 && !HitTest(x, y)) return 0;
  flags |= kUiHit;
  // Set even when the hook then handles the message; Dispatch stops at the first child whose call
  // sets target.
  message.target = this;
  if (const u32 handled = (hook ? hook : &DefaultUiHook)(arg, message)) return handled;
  switch (message.type) {
    case kUiMouseMove: OnMouseMove(message, x, y); break;
    case kUiButtonDown: OnButtonDown(message, x, y); break;
    case kUiButtonUp: OnButtonUp(message, x, y); break;
    case kUiDoubleClick: OnDoubleClick(message, x, y); break;
    case kUiMessage1005: OnMessage1005(message, x, y); break;
    case kUiMessage1006: OnMessage1006(message); break;
    case kUiMessage1007: OnMessage1007(message); break;
    case kUiKeyDown: OnKeyDown(message, message.wParam); break;
    case kUiKeyUp: OnKeyUp(message, message.wParam); break;
    case kUiCreate: OnCreate(); break;
    case kUiDestroy: OnDestroy(); break;
    case kUiPaint: OnPaint(); break;
    default: return 0;
  }
  return 1;
}

void UiWindow::OnMouseMove(UiMessage& m, i32 x, i32 y) {
  // Forwarding follows the parent pointers and ends at a window without a parent, where the
  // message is dropped.
  if (parent) parent->OnMouseMove(m, x, y);
}
void UiWindow::OnButtonDown(UiMessage& m, i32 x, i32 y) {
  if (parent) parent->OnButtonDown(m, x, y);
}
void UiWindow::OnButtonUp(UiMessage& m, i32 x, i32 y) {
  if (parent) parent->OnButtonUp(m, x, y);
}
void UiWindow::OnDoubleClick(UiMessage& m, i32 x, i32 y) {
  if (parent) parent->OnDoubleClick(m, x, y);
}
void UiWindow::OnMessage1006(UiMessage& m) {
  if (parent) parent->OnMessage1006(m);
}
void UiWindow::OnMessage1007(UiMessage& m) {
  if (parent) parent->OnMessage1007(m);
}
void UiWindow::OnMessage1005(UiMessage& m, i32 x, i32 y) {
  if (parent) parent->OnMessage1005(m, x, y);
}
void UiWindow::OnKeyDown(UiMessage& m, u32 key) {
  if (parent) parent->OnKeyDown(m, key);
}
void UiWindow::OnKeyUp(UiMessage& m, u32 key) {
  if (parent) parent->OnKeyUp(m, key);
}
void UiWindow::OnCreate() {}
void UiWindow::OnDestroy() {}
void UiWindow::OnPaint() {}

UiWindow::~UiWindow() {
  // A window that goes away no longer holds the focus.
  if (focusWindow == this) focusWindow = nullptr;
}

// ------------------------------------------------------------------ UiForm

UiForm::~UiForm() {
  // Each child is taken out and deleted, then the walk restarts at the first element until the
  // container yields none; the parent link is cut only when it points here.
  children.First();
  while (auto* child = static_cast<UiWindow*>(children.TakeCurrent())) {
    if (child->parent == this) child->parent = nullptr;
    delete child;
    children.First();
  }
  children.Clear();
  // Removes this form from the active and back slots; ~UiWindow then clears any focus it holds.
  FormGone(this);
}

void UiForm::Draw() {
  children.Last();
  for (auto* child = static_cast<UiWindow*>(children.CurrentValue()); child != nullptr;) {
    // OnPaint is called directly, not through kUiPaint, so the hook is not asked and kUiHit stays
    // as input left it.
    if (child->flags & kUiShown) child->OnPaint();
    children.Prev();
    child = static_cast<UiWindow*>(children.CurrentValue());
  }
}

// ---------------------------------------------------------------- UiButton

void UiButton::OnDoubleClick(UiMessage& m, i32 x, i32 y) { OnButtonDown(m, x, y); }

void UiButton::OnCreate() {
  // An image that does not load stays empty, and OnPaint then draws nothing for that state.
  LoadButtonImage(id, 'u', normalImage);
  LoadButtonImage(id, 'v', hoverImage);
}

void UiButton::OnDestroy() {
  normalImage = {};
  hoverImage = {};
  thirdImage = {};
}

void UiButton::OnPaint() {
  const std::vector<u8>& image = (flags & kUiHit) ? hoverImage : normalImage;
  if (!image.empty()) DrawUiRunBitmap(left, top, image);
}

// -------------------------------------------------------------- operations

void Create(UiWindow& window, u32 id, const UiRect& rect, u32 param, UiHook hook) {
  window.id = id;
  window.param = param;
  window.left = rect.left;
  window.top = rect.top;
  window.right = rect.right;
  window.bottom = rect.bottom;
  // A window without kUiShown ignores the kUiCreate below, so OnCreate does not run; a hook that
  // returns non-zero for it also skips OnCreate.
  window.hook = hook ? hook : &DefaultUiHook;
  UiMessage m;
  m.type = kUiCreate;
  m.x = static_cast<u32>(cursorPointX);
  m.y = static_cast<u32>(cursorPointY);
  window.HandleMessage(nullptr, m);
}

void MoveTo(UiWindow& window, i32 x, i32 y) {
  // The size comes from the old corners: left 10 and right 50 moved to x = 100 give right 140.
  window.right = x + (window.right - window.left);
  window.bottom = y + (window.bottom - window.top);
  window.left = x;
  window.top = y;
}

void AddChild(UiForm& form, UiWindow* child) {
  if (child == nullptr) return;
  child->parent = &form;
  form.children.Add(child);
}

u32 UiMessageCode(u32 windowsMessage) {
  switch (windowsMessage) {
    case platform::kMsgMouseMove: return kUiMouseMove;
    // Left and right buttons get the same code, so the type alone does not tell them apart.
    case platform::kMsgLButtonDown:
    case platform::kMsgRButtonDown: return kUiButtonDown;
    case platform::kMsgLButtonUp:
    case platform::kMsgRButtonUp: return kUiButtonUp;
    case platform::kMsgLButtonDblClk:
    case platform::kMsgRButtonDblClk: return kUiDoubleClick;
    case platform::kMsgKeyDown: return kUiKeyDown;
    case platform::kMsgKeyUp: return kUiKeyUp;
    default: return 0;
  }
}

u32 DispatchInput(UiForm& form, u32 windowsMessage, u32 wParam, u32 lParam) {
  UiMessage m;
  m.type = UiMessageCode(windowsMessage);
  m.wParam = wParam;
  m.lParam = lParam;
  // The position is the cursor point read for the frame, not the window message's lParam.
  m.x = static_cast<u32>(cursorPointX);
  m.y = static_cast<u32>(cursorPointY);
  if (m.type == 0) return 0;
  return Dispatch(form, m);
}

u32 Dispatch(UiForm& form, UiMessage& message) {
  form.children.Last();
  // Walks from Last back with Prev, the same order Draw paints in. The message's target must be
  // null on entry, or the first child ends the walk.
  for (auto* child = static_cast<UiWindow*>(form.children.CurrentValue()); child != nullptr;) {
    const u32 result = child->HandleMessage(nullptr, message);
    if (message.target != nullptr) {
      // The children after the one that took it were not hit by it.
      for (auto* rest = form.children.Prev(); rest != nullptr; rest = form.children.Prev())
        static_cast<UiWindow*>(rest->value)->flags &= ~kUiHit;
      SetFocus(child);
      return result;
    }
    form.children.Prev();
    child = static_cast<UiWindow*>(form.children.CurrentValue());
  }
  SetFocus(nullptr);
  // When no child takes the message, the form answers through its own HandleMessage, which
  // hit-tests mouse codes against the form's rectangle.
  return form.HandleMessage(nullptr, message);
}

void SetFocus(UiWindow* window) {
  if (window == focusWindow) return;
  // The old window hears kUiFocusLost while it still holds the focus; the new one hears
  // kUiFocusGained after it has taken it.
  if (focusWindow) SendFocusMessage(*focusWindow, kUiFocusLost);
  focusWindow = window;
  if (window) SendFocusMessage(*window, kUiFocusGained);
}

UiWindow* FocusWindow() { return focusWindow; }

// Forgets the focus without sending kUiFocusLost.
void ResetFocus() { focusWindow = nullptr; }

}  // namespace velqara
