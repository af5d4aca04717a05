#include "story/story_release.h"

namespace velqara {
void ReleaseTalk() {}
}  // namespace velqara
