#include "ui/game/save_load_form.h"

// Placeholder bodies; the save screen fills them in.
namespace velqara {
void OpenSaveLoad(u32) {}
void ReadSlotList() {}
bool WriteSlotLine(i32) { return false; }
void BuildSaveLineFormat(const std::string&) {}
bool ConfirmedSave(i32) { return false; }
void ConfirmedLoad(i32) {}
}  // namespace velqara
