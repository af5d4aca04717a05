#include "ui/game/items_form.h"

#include "ui/game/menu_common.h"

// Placeholder bodies; the items screen fills them in.
namespace velqara {
UiForm* ItemsFormPtr() { return nullptr; }
void CreateItemsForm() {}
void ReleaseItemsForm() {}
void OpenItems(i32, u32) {}
void ShowItems() {}
}  // namespace velqara
