#include "ui/game/game_forms.h"

#include "game/handoffs.h"

namespace velqara {
void CreateGameForms() {}
void ReleaseGameForms() {}
void OpenMainMenu() {}
void OpenItemForm() {}
}  // namespace velqara
