#include "world/characters_draw.h"

namespace velqara {
// The character records and their pictures arrive with the characters.
void DrawCharactersInBand(u32, u32, u32, u32) {}
}  // namespace velqara
