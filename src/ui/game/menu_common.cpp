#include "ui/game/menu_common.h"

// Placeholder bodies; the forms fill them in.
namespace velqara {
InterfaceColours uiColours;
MenuPartyView menuParty;
namespace {
std::array<u16, kGaugeRampLength> ramp{};
}
void SetInterfaceColours() {}
void BuildGaugeRamp() {}
const std::array<u16, kGaugeRampLength>& GaugeRamp() { return ramp; }
void DrawTiledFrame(i32, i32, i32, i32, u16) {}
void DrawHighlight(i32, i32, i32, i32, bool) {}
void ResetHighlightPulse() {}
i32 HighlightLevel() { return 150; }
void DrawBox(i32, i32, i32, i32, u16) {}
void PrintLabel(i32, i32, const char*, u16) {}
void DrawGauge(i32, i32, u32, u32) {}
u32 CompactList(std::span<u16>) { return 0; }
void FillMenuParty() {}
bool MenuMemberPresent(i32) { return false; }
u32 CompactItems(CharacterRecord&) { return 0; }
bool AddObject(i32, u16, u32) { return false; }
u32 TakeObject(i32, u16, u32) { return 0; }
void ClearQuickObject(i32, u16) {}
void ApplySettings() {}
PopUpPlace PopUpPosition(i32, i32, i32, i32, bool) { return {}; }
UiForm* MainMenuFormPtr() { return nullptr; }
UiForm* StatusFormPtr() { return nullptr; }
UiForm* SettingsFormPtr() { return nullptr; }
UiForm* ObjectActionFormPtr() { return nullptr; }
UiForm* ConfirmFormPtr() { return nullptr; }
void ShowStatus() {}
void OpenObjectActions(i32, i32, i32, i32) {}
void OpenConfirm(u32, i32, i32, i32, i32, bool) {}
}  // namespace velqara
