#include "ui/game/save_load_form.h"

#include "ui/game/menu_common.h"

// Placeholder bodies; the save screen fills them in.
namespace velqara {
UiForm* SaveLoadFormPtr() { return nullptr; }
void CreateSaveLoadForm() {}
void ReleaseSaveLoadForm() {}
void OpenSaveLoad(u32) {}
void ReadSlotList() {}
bool WriteSlotLine(i32) { return false; }
void BuildSaveLineFormat(const std::string&) {}
bool ConfirmedSave(i32) { return false; }
void ConfirmedLoad(i32) {}
}  // namespace velqara
