#pragma once
// What the world holds between maps, released at shutdown: the characters
// with their images, the map and its path-cost grid, the shop, the world
// effects. Each owner fills its release in as it arrives.
namespace velqara {
void ReleaseCharacters();
void FreeMap();
void FreePathGrid();
void ReleaseShop();
void ReleaseWorldEffects();
}  // namespace velqara
