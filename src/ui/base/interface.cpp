#include "ui/base/interface.h"

namespace velqara {
void InitInterface() {}
void ShutdownInterface() {}
bool InterfaceFormOpen() { return false; }
void InterfaceFrame() {}
}  // namespace velqara
