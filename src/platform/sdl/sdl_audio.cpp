#include "platform/audio.h"

namespace velqara::platform {

// Placeholder until the SDL mixer exists.
std::unique_ptr<AudioDevice> MakeSdlAudioDevice(std::string& error) {
  error = "no audio back end";
  return nullptr;
}

}  // namespace velqara::platform
