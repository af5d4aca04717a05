#include "ui/base/interface.h"

namespace velqara {
void InitInterface() {}
void ShutdownInterface() {}
}  // namespace velqara
