// Story scripts from any bytes: the loader reads 150 commands whatever the
// length, the text form prints them and packs back to the same commands.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/script_files.h"
#include "story/script_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  const ByteSpan file(data, size);
  StoryScript script;
  ParseScript(file, script);
  const std::string text = content::ScriptToText(file);
  std::string error;
  const auto image = content::ScriptFromText(text, error);
  if (!image) std::abort();
  if (image->commands != script.commands) std::abort();
  // Any text at all is read without harm.
  content::ScriptFromText(std::string_view(reinterpret_cast<const char*>(data), size), error);
  return 0;
}
