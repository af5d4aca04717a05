#pragma once
// The items and moves screen: one party member's moves by category, quick
// objects and object list.
#include "core/types.h"

namespace velqara {
// The form object, made and released with the other forms.
void CreateItemsForm();
void ReleaseItemsForm();
}  // namespace velqara
