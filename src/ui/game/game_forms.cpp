#include "ui/game/game_forms.h"

namespace velqara {
void CreateGameForms() {}
void ReleaseGameForms() {}
}  // namespace velqara
