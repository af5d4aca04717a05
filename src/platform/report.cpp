/*
 * The report is built in a 512-byte buffer, so snprintf cuts longer texts; the null caption makes
 * MessageBox use its default title.
 */
#include "platform/report.h"

#include <cstdio>

#include "core/debug.h"
#include "platform/platform.h"

namespace velqara {

int ReportFailure(const char* expression, const char* sourceFile, int line) {
  char text[512];
  // Null file or expression pointers print as empty strings.
  std::snprintf(text, sizeof text, "Error occurred!\n\nFile: %s\nLine: %d\nFailed: %s\n",
                sourceFile ? sourceFile : "", line, expression ? expression : "");
  DebugPrint("%s", text);
  return platform::MessageBox(platform::kNoWindow, text, nullptr,
                              platform::kMbOk | platform::kMbIconError);
}

}  // namespace velqara
