// Say files from any bytes: the talk runs over the whole file (as the
// script's Say command copies it) to its end, and the file's text form
// packs back to the same bytes.
#include <cstdint>
#include <string>

#include "content/talk_files.h"
#include "talk_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  const std::span<const u8> file(data, size);
  fuzz::RunTalk(file);
  std::string error;
  const auto back = content::SayFileFromForm(content::SayFileToForm(file), error);
  fuzz::Check(back && std::equal(back->begin(), back->end(), file.begin(), file.end()));
  // Any text at all is read as a text form without harm.
  (void)content::TalkTextFromForm(std::string_view(reinterpret_cast<const char*>(data), size), error);
  return 0;
}
