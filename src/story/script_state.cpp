#include "story/script_state.h"

namespace velqara {
u32 scriptNumber = 0;
}  // namespace velqara
