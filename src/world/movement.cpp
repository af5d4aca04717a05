#include "world/movement.h"

#include "world/characters.h"

namespace velqara {

u32 idleInterval = 0;
u8 movingCount = 0;

void SetStepSizes(CharacterRecord& record) {
  switch (record.action) {
    case kActionWalk: record.stepX = 8, record.stepY = 4; break;
    case kActionRun: record.stepX = 16, record.stepY = 8; break;
    default: record.stepX = 0, record.stepY = 0; break;
  }
}

void SetMovementMap() {}
void StepAlongPath(CharacterRecord&) {}
void StartWander(CharacterRecord&) {}

}  // namespace velqara
