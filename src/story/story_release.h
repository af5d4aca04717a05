#pragma once
// Story buffers released at shutdown: the map's talk file and the dialogue
// buffers, the script buffers (story/script_file.h), the script's picture
// stores (story/story_picture.h).
#include "story/script_file.h"
#include "story/story_picture.h"

namespace velqara {
void ReleaseTalk();
}  // namespace velqara
