/*
 * Creates the seven game menu forms, sets the shared colours, gauge ramp and highlight pulse, and
 * releases the forms in the reverse of their creation order. Both openers fill the menu's view of
 * the party before any form is shown.
 */
#include "ui/game/game_forms.h"

#include "game/handoffs.h"
#include "ui/base/interface.h"
#include "ui/game/confirm_form.h"
#include "ui/game/items_form.h"
#include "ui/game/main_menu_form.h"
#include "ui/game/menu_common.h"
#include "ui/game/object_action_form.h"
#include "ui/game/save_load_form.h"
#include "ui/game/settings_form.h"
#include "ui/game/status_form.h"

namespace velqara {

void CreateGameForms() {
  CreateMainMenuForm();      // 100
  CreateStatusForm();        // 101
  CreateSaveLoadForm();      // 102
  CreateSettingsForm();      // 103
  CreateItemsForm();         // 104
  CreateObjectActionForm();  // 105
  CreateConfirmForm();       // 106
  SetInterfaceColours();
  BuildGaugeRamp();
  ResetHighlightPulse();
}

void ReleaseGameForms() {
  ReleaseConfirmForm();
  ReleaseObjectActionForm();
  ReleaseItemsForm();
  ReleaseSettingsForm();
  ReleaseSaveLoadForm();
  ReleaseStatusForm();
  ReleaseMainMenuForm();
}

void OpenMainMenu() {
  UiForm* menu = MainMenuFormPtr();
  if (menu == nullptr) return;
  // Filling the party first means the menu shows the members as they are now.
  FillMenuParty();
  ShowForm(menu);
}

void OpenItemForm() {
  FillMenuParty();
  // The items form opens on member 0 with return code 0, so closing it leaves no form shown.
  OpenItems(0, 0);
  ShowItems();
}

}  // namespace velqara
