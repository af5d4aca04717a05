#pragma once
// The battle's buffers (allocated at battle set-up, freed at its end and at
// shutdown).
namespace velqara {
void ReleaseBattleBuffers();
}  // namespace velqara
