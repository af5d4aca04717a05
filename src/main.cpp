/*
 * Parses the arguments and reports a parse error with exit status 2. Help and version go to stdout
 * with status 0; otherwise the game runs with the parsed options.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "shell/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = velqara::ParseCommandLine(args);
#ifdef VELQARA_INSTALLED_DEMO
  // The build's setting replaces whatever the command line gave.
  parsed.options.installedDemo = VELQARA_INSTALLED_DEMO;
#endif
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "velqara: %s\n(velqara --help lists the options)\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(velqara::UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("velqara %s\n", VELQARA_VERSION);
    return 0;
  }
  return velqara::RunGame(parsed.options);
}
