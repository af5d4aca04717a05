/*
 * Shows the status screen for the party's one or two members: per member a panel of numbers with
 * HP and IE gauges, four element bars, a name and a portrait, over a background chosen by whether
 * the companion is present. Prepare runs before showing: it clears the selection, reloads any
 * portrait whose face changed or failed, then dispatches a mouse move at the cursor point so
 * `selected` follows the pointer at once. `selected` is kBackButton, a member's half or -1;
 * choosing a half opens that member's items, and the back button or Close returns to the main
 * menu. Portraits are kept per member together with the face number read.
 */
#include "ui/game/status_form.h"

#include <algorithm>
#include <memory>
#include <string>

#include "gfx/clipped.h"
#include "gfx/image_formats.h"
#include "gfx/pixel_layout.h"
#include "media/sound.h"
#include "ui/base/file_services.h"
#include "ui/base/interface.h"
#include "ui/data/fonts.h"
#include "ui/data/lang_str.h"
#include "ui/data/tables.h"
#include "ui/game/menu_common.h"
#include "world/characters.h"

namespace velqara {
namespace {

std::unique_ptr<StatusForm> form;

// Where each member's parts go: 0 the leader, 1 the companion.
struct MemberPlaces {
  i32 panelX, panelY;
  i32 barsX, barsY;
  i32 nameX, nameY;
  i32 portraitX, portraitY;
};
// The layouts differ: the leader's portrait sits at the left with the bars at the right, the
// companion's the other way round.
constexpr std::array<MemberPlaces, 2> kPlaces = {{
    {190, 30, 436, 76, 470, 36, 20, 24},
    {284, 241, 81, 286, 38, 247, 469, 235},
}};

// The pointer's areas.
constexpr i32 kBackLeft = 258, kBackTop = 434, kBackRight = 382, kBackBottom = 463;
// All area bounds are inclusive; the halves span x 12..628.
constexpr i32 kHalvesLeft = 12, kHalvesRight = 628;
constexpr i32 kLeaderTop = 13, kLeaderBottom = 221, kCompanionTop = 222, kCompanionBottom = 429;
constexpr i32 kBackLabelX = 292, kBackLabelY = 442;
constexpr i32 kBackLabelLine = 27;

// The panel's rows: labels on all eight, values on the first seven.
constexpr std::array<i32, 8> kPanelRows = {0, 20, 40, 68, 96, 116, 136, 160};
constexpr i32 kFirstPanelLabel = 8;
// The gauges sit between rows, under the HP and IE values.
constexpr i32 kHpGaugeRow = 60, kIeGaugeRow = 88;

// Element bars.
constexpr i32 kBarPitch = 37;
constexpr i32 kBarFullLength = 168;
// One red shade per pixel row, so every bar is six pixels thick.
constexpr std::array<u32, 6> kBarReds = {220, 250, 230, 220, 200, 190};

}  // namespace

// 50 gives 50 * 168 / 100 = 84; 150 gives 168; -5 gives 0.
i32 ElementBarLength(i32 value) { return std::clamp(value, 0, 100) * kBarFullLength / 100; }

StatusForm::~StatusForm() = default;

void StatusForm::OnCreate() {
  leaderOnly = LoadFormPicture("Forms\\Form01A.bin", kUiBitmapKind, true);
  withCompanion = LoadFormPicture("Forms\\Form01B.bin", kUiBitmapKind, true);
  marker = LoadFormPicture("Forms\\0001.bin", kUiBitmapKind, false);
}

void StatusForm::LoadPortrait(u32 m, u8 face) {
  // The old portrait goes first; a face that does not load leaves none,
  // and the next preparation tries again.
  portraits[m].Clear();
  // Stays -1 until a portrait loads, so a failure is retried by the next Prepare.
  portraitFace[m] = -1;
  std::string path;
  if (!LocateDataFile(path, "Forms\\H%02d.bin", face)) return;
  const auto file = LoadWholeFile(path);
  if (!file || !ParseTalkPicture(*file, portraits[m])) return;
  // Portraits are converted when the screen uses the 555 layout.
  if (CurrentLayout() == PixelLayout::Rgb555) ConvertUiBitmapTo555(portraits[m].bitmap);
  portraitFace[m] = face;
}

void StatusForm::Prepare() {
  selected = -1;
  for (u32 m = 0; m < 2; ++m) {
    // An absent member's old portrait is kept.
    if (!MenuMemberPresent(static_cast<i32>(m))) continue;
    const u8 face = menuParty.members[m].record->profile.faceId;
    if (portraitFace[m] != face || !portraits[m].loaded()) LoadPortrait(m, face);
  }
  UiMessage move;
  move.type = kUiMouseMove;
  move.x = static_cast<u32>(cursorPointX);
  move.y = static_cast<u32>(cursorPointY);
  // Dispatched as a move so OnMouseMove recomputes `selected` without the pointer moving.
  Dispatch(*this, move);
}

i32 StatusForm::AreaAt(i32 x, i32 y) const {
  // The back button lies below both halves (434 > 429), so the order of tests does not matter.
  if (x >= kBackLeft && x <= kBackRight && y >= kBackTop && y <= kBackBottom) return kBackButton;
  if (x < kHalvesLeft || x > kHalvesRight) return -1;
  if (y >= kLeaderTop && y <= kLeaderBottom) return kLeaderHalf;
  // Without a companion the lower half is no area at all.
  if (y >= kCompanionTop && y <= kCompanionBottom && MenuMemberPresent(1)) return kCompanionHalf;
  return -1;
}

void StatusForm::OnMouseMove(UiMessage&, i32 x, i32 y) { selected = AreaAt(x, y); }

void StatusForm::OnButtonDown(UiMessage& message, i32 x, i32 y) {
  if (!LeftButtonHeld(message.wParam)) return;
  const i32 area = AreaAt(x, y);
  if (area < 0) return;
  selected = area;
  Choose(area);
}

void StatusForm::OnKeyDown(UiMessage&, u32 key) {
  // With a companion the keys cycle over areas 0..2, otherwise over back and the leader's half.
  const i32 count = MenuMemberPresent(1) ? 3 : 2;
  switch (ClassifyFormKey(key)) {
    case FormKey::Choose:
      if (selected >= 0) Choose(selected);
      break;
    case FormKey::Close:
      if (UiForm* menu = MainMenuFormPtr()) ShowForm(menu);
      break;
    case FormKey::Back: selected = StepSelection(selected, count, false); break;
    case FormKey::Forward: selected = StepSelection(selected, count, true); break;
    case FormKey::Other: break;
  }
}

void StatusForm::Choose(i32 area) {
  // Guards against a companion half left selected after the companion went.
  if (area == kCompanionHalf && !MenuMemberPresent(1)) return;
  if (area < kBackButton || area > kCompanionHalf) return;
  PlaySoundEffect(kChoiceSound);
  if (area == kBackButton) {
    if (UiForm* menu = MainMenuFormPtr()) ShowForm(menu);
    return;
  }
  // Opens the items for member 0 or 1, then shows them.
  OpenItems(area == kLeaderHalf ? 0 : 1, 2);
  ShowItems();
}

void StatusForm::DrawPanel(i32 x, i32 y, const CharacterRecord& record) {
  const PersonRecord& p = record.profile;
  for (std::size_t k = 0; k < kPanelRows.size(); ++k)
    PrintLabel(x, y + kPanelRows[k], LangLine(kFirstPanelLabel + static_cast<i32>(k)), uiColours.normal);
  // Seven values for the first seven rows; the eighth row shows the special object instead.
  std::array<std::string, 7> values = {
      std::to_string(p.level),
      std::to_string(p.exp),
      std::to_string(p.hp) + "/" + std::to_string(p.maxHp),
      std::to_string(p.ie) + "/" + std::to_string(p.maxIe),
      std::to_string(p.strike),
      std::to_string(p.guard),
      std::to_string(p.agility),
  };
  // Each number three times: a dark pass a pixel down, then two bright ones.
  const std::array<std::array<i32, 3>, 3> passes = {{{48, 1, uiColours.outline},
                                                     {47, 0, uiColours.selected},
                                                     {46, 0, uiColours.numberHighlight}}};
  for (std::size_t k = 0; k < values.size(); ++k) {
    for (const auto& pass : passes) {
      // The colour is set before each pass since all three print with the same printer.
      SetColour(printer16, static_cast<u16>(pass[2]), 0, 16);
      PrintText(printer16, x + pass[0], y + kPanelRows[k] + pass[1], values[k].c_str());
    }
  }
  // A special object of 0 leaves that row with its label only.
  if (p.specialObject != 0) {
    const std::string name = FieldText(ObjectRecord(p.specialObject).name);
    PrintLabel(x + 80, y + kPanelRows[7], name.c_str(), uiColours.specialObject);
  }
  DrawGauge(x + 48, y + kHpGaugeRow, p.hp, p.maxHp);
  DrawGauge(x + 48, y + kIeGaugeRow, p.ie, p.maxIe);
}

void StatusForm::DrawElementBars(i32 x, i32 y, const CharacterRecord& record) {
  const PersonRecord& p = record.profile;
  // Two affinities give four bars, each with its complement: affinity1 = 30 gives 30 on the first
  // bar and 70 on the last.
  const std::array<i32, 4> values = {p.affinity1, p.affinity4, 100 - p.affinity4, 100 - p.affinity1};
  for (std::size_t k = 0; k < values.size(); ++k) {
    const i32 length = ElementBarLength(values[k]);
    // A zero-length bar draws neither its marker nor its lines.
    if (length == 0) continue;
    const i32 by = y + kBarPitch * static_cast<i32>(k);
    // The marker sits 10 pixels left of and 3 above each bar.
    if (!marker.empty()) DrawUiBitmap(x - 10, by - 3, marker);
    for (std::size_t j = 0; j < kBarReds.size(); ++j)
      DrawLine(x, by + static_cast<i32>(j), x + length - 1, by + static_cast<i32>(j),
               static_cast<u16>(PackColour(kBarReds[j], 0, 0)));
  }
}

void StatusForm::Draw() {
  const bool companion = MenuMemberPresent(1);
  const std::vector<u8>& picture = companion ? withCompanion : leaderOnly;
  if (!picture.empty()) DrawUiBitmap(0, 0, picture);

  // The hovered half, or the back button.
  if (selected == kLeaderHalf || selected == kCompanionHalf) {
    // A half's highlight gets two frames, 1 and 3 pixels outside it.
    const i32 top = selected == kLeaderHalf ? kLeaderTop : kCompanionTop;
    const i32 bottom = selected == kLeaderHalf ? kLeaderBottom : kCompanionBottom;
    DrawHighlight(kHalvesLeft, top, kHalvesRight - kHalvesLeft + 1, bottom - top + 1, false);
    DrawFrame(kHalvesLeft - 1, top - 1, kHalvesRight + 1, bottom + 1, uiColours.selected);
    DrawFrame(kHalvesLeft - 3, top - 3, kHalvesRight + 3, bottom + 3, uiColours.selected);
  } else if (selected == kBackButton) {
    DrawHighlight(kBackLeft, kBackTop, kBackRight - kBackLeft + 1, kBackBottom - kBackTop + 1, true);
  }

  for (u32 m = 0; m < 2; ++m) {
    if (!MenuMemberPresent(static_cast<i32>(m))) continue;
    const CharacterRecord& record = *menuParty.members[m].record;
    const MemberPlaces& at = kPlaces[m];
    DrawPanel(at.panelX, at.panelY, record);
    DrawElementBars(at.barsX, at.barsY, record);
    // Member m is hot when `selected` is m + 1: kLeaderHalf for the leader, kCompanionHalf for the
    // companion.
    const bool hot = selected == static_cast<i32>(m) + 1;
    const std::string name = FieldText(record.profile.name);
    PrintLabel(at.nameX, at.nameY, name.c_str(), hot ? uiColours.selected : uiColours.normal);
    // A member whose portrait did not load is drawn without one.
    if (portraits[m].loaded()) DrawUiBitmapAlpha(at.portraitX, at.portraitY, portraits[m].bitmap, portraits[m].alpha);
  }
  PrintLabel(kBackLabelX, kBackLabelY, LangLine(kBackLabelLine),
             selected == kBackButton ? uiColours.selected : uiColours.normal);
  UiForm::Draw();
}

void CreateStatusForm() {
  form = std::make_unique<StatusForm>();
  // The form covers the whole 640 by 480 screen.
  Create(*form, 101, {0, 0, 639, 479}, 0);
}
void ReleaseStatusForm() { form.reset(); }
StatusForm* TheStatusForm() { return form.get(); }
UiForm* StatusFormPtr() { return form.get(); }

}  // namespace velqara
