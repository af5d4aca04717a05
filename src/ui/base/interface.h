#pragma once
// The interface framework's start-up and shut-down (language lines, fonts,
// icons, cursor, forms).
namespace velqara {
void InitInterface();
void ShutdownInterface();
}  // namespace velqara
