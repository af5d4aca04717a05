#include "story/story_release.h"

namespace velqara {
void ReleaseTalk() {}
void ReleaseScripts() {}
void ReleasePicture() {}
}  // namespace velqara
