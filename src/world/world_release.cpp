/*
 * Clears the image set of every character record.
 */
#include "world/world_release.h"

#include "world/characters.h"

namespace velqara {
void ReleaseCharacters() {
  for (CharacterRecord& r : characters) r.images.Clear();
}
}  // namespace velqara
