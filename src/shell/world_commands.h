#pragma once
// The world's own keys and mouse commands, once a world frame.
namespace velqara {
// Shift toggles walk and run; Ctrl+F1 puts the leader at the mouse; a mouse
// move decides the cursor's shape; a right click opens the main menu.
void WorldCommands();
// Ctrl+6 fires the event of the cell under the mouse, its conditions forced.
void DeveloperKeys();
}  // namespace velqara
