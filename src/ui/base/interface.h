#pragma once
// The interface framework's start-up and shut-down (language lines, fonts,
// icons, cursor, forms).
namespace velqara {
void InitInterface();
void ShutdownInterface();
// True while an interface form is open (input then goes to the form).
bool InterfaceFormOpen();
// The interface's frame: the open form gets the frame's input, and the
// forms and the interface cursor are drawn on top.
void InterfaceFrame();
}  // namespace velqara
