#pragma once
// The map view: the view cell drawn first and the fine scroll offsets.
#include "core/types.h"

namespace velqara {

extern u16 viewX;
extern u16 viewY;
extern i32 scrollX;  // kept in -63..0
extern i32 scrollY;  // kept in -31..0
extern u32 followLockX;
extern u32 followLockY;

}  // namespace velqara
