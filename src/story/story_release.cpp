/*
 * Frees the map's talk file and then the dialogue buffers.
 */
#include "story/story_release.h"

#include "story/dialogue.h"
#include "world/map_people.h"

namespace velqara {
void ReleaseTalk() {
  talkFile.reset();
  ReleaseDialogue();
}
}  // namespace velqara
