#pragma once
// What the world holds between maps, released at shutdown: the characters
// with their images, the shop, the world effects (the map's own release is
// FreeMap). Each owner fills its release in as it arrives.
namespace velqara {
void ReleaseCharacters();
void ReleaseWorldEffects();
}  // namespace velqara
