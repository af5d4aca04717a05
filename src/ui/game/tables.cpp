#include "ui/game/tables.h"

namespace velqara {
void FreeTables() {}
}  // namespace velqara
