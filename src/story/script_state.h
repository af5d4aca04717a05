#pragma once
// The story script's state that other subsystems read.
#include "core/types.h"

namespace velqara {
// The number of the story script last loaded (1 while the opening runs).
extern u32 scriptNumber;
}  // namespace velqara
