#include "platform/audio.h"

namespace velqara::platform {

// Placeholder until the null device keeps time.
std::unique_ptr<AudioDevice> MakeNullAudioDevice() { return nullptr; }

}  // namespace velqara::platform
