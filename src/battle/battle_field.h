#pragma once
// The battle field and its views: every frame the background, the fighters
// and the effects are composed into the 1920 x 980 field through a sorted
// draw list, and one or two cameras copy parts of it into the top 392 rows
// of the screen window.
#include <array>

#include "core/bytes.h"
#include "core/types.h"
#include "gfx/picture_ops.h"

namespace velqara {

inline constexpr u32 kFieldVisibleX = 320;  // the background's place in the field
inline constexpr u32 kFieldVisibleY = 478;
inline constexpr u32 kViewRows = 392;
inline constexpr u32 kNoCamera = 0xFFFFFFFFu;

// Draw modes of the list.
inline constexpr u32 kDrawShadowed = 0;
inline constexpr u32 kDrawAdd = 2;
inline constexpr u32 kDrawAddLevelBase = 10;  // 10..79: added at level mode - 10
inline constexpr u32 kDrawAlphaBase = 80;     // 80..149: mixed at level mode - 80
// A y with this bit goes behind every other request of the frame (and so is
// drawn on top), at the y without it.
inline constexpr u32 kDrawOnTop = 0x80000000u;

extern std::array<DrawRecord, kDrawListSize> drawList;
// The shake counters: bits 4..7 the party side, bits 0..3 the opponents'.
// (`shake` and `settleCounters` live with the set-up's state.)
// Where the running effect animation is drawn, in field coordinates.
extern u32 effectX, effectY;
// The cameras of the last ShowViews (top-left corners in the field;
// kNoCamera when a side had none), and how the views were laid out.
struct ViewLayout {
  u32 partyX = kNoCamera, partyY = kNoCamera;
  u32 enemyX = kNoCamera, enemyY = kNoCamera;
  bool split = false;          // two half views
  bool overview = false;       // the whole field scaled into a strip
  bool partyMagnified = false, enemyMagnified = false;
  bool partyBurst = false, enemyBurst = false;
};
extern ViewLayout lastViews;

// Where sprites may draw: into the field (bounds from its start to its row
// 978, and no write outside it), or back into the whole virtual page.
void DrawIntoField();
void DrawIntoPage();

// Empties the list (every byte 0xFF).
void ClearDrawList();
// Prepares the request in entry 99 and sorts it in by y; the 100th request
// of a frame, or one whose y is not below any listed one, is dropped.
void DrawListAdd(u32 key, u32 y, u32 mode, ByteSpan picture);
// Draws the sorted entries into the battle field, in order.
void DrawDrawList();
// The fighter's requests for the frame it shows: its sprite (shadowed, or
// fading at `level` while it dies), the second part of a two-part frame
// added, and the hit flash.
void AddFighterDrawRequests(u32 slot, u32 level);

// The background copied into the field (whole 8-row groups).
void CopyBackgroundToField();
// The foreground overlay standing on the field's last visible row.
void DrawForegroundOverlay();
// Works out the cameras and fills the views of the screen window; books
// the end of the battle when a side has nobody left on the field; counts the
// settle counters down.
void ShowViews();
// Both sides' shake counters down by one.
void CountShakeDown();

// The camera of a group centred on a field point.
u32 GroupCameraX(u32 x);
u32 GroupCameraY(u32 y);

}  // namespace velqara
