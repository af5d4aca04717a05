#pragma once
// The people, object and move tables.
namespace velqara {
void FreeTables();
}  // namespace velqara
