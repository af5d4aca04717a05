#include "world/view.h"

namespace velqara {
u16 viewX = 0;
u16 viewY = 0;
i32 scrollX = 0;
i32 scrollY = 0;
u32 followLockX = 0;
u32 followLockY = 0;
}  // namespace velqara
