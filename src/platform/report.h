#pragma once
// The framework's assertion report.
#include "core/types.h"

namespace velqara {

// Formats "Error occurred!\n\nFile: %s\nLine: %d\nFailed: %s\n", writes it
// to the debug output, shows it in a message box with an error icon and an
// OK button, and returns the box's result.
int ReportFailure(const char* expression, const char* sourceFile, int line);

}  // namespace velqara
