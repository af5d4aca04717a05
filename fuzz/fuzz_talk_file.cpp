// Talk files from any bytes: every passage the file's lengths lead to, and
// passages at offsets the input names, are copied as the world copies them
// and talked through; the file's text form packs back to the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "content/talk_files.h"
#include "core/bytes.h"
#include "talk_run.h"
#include "world/map_people.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  const std::span<const u8> file(data, size);
  talkFile = std::vector<u8>(file.begin(), file.end());
  std::vector<u32> offsets = {static_cast<u32>(size), static_cast<u32>(size) - 4, kNoPassage};
  for (u32 at = 0, length = 0; ReadU32(file, at, length) && offsets.size() < 64;) {
    offsets.push_back(at);
    if (length > size) break;
    at += 4 + length;
  }
  for (std::size_t i = 0; i + 4 <= std::min<std::size_t>(size, 32); i += 4) offsets.push_back(LoadU32(data + i));
  std::array<u8, kTalkBufferBytes> buffer{};
  for (u32 o : offsets) {
    const auto n = CopyTalkPassage(o, buffer);
    if (!n) continue;
    fuzz::Check(*n <= kTalkBufferBytes && o + 4ull + *n <= size);
    fuzz::RunTalk(std::span(buffer).first(*n));
  }
  std::string error;
  const auto back = content::TalkFileFromForm(content::TalkFileToForm(file), error);
  fuzz::Check(back && std::equal(back->begin(), back->end(), file.begin(), file.end()));
  (void)content::TalkFileFromForm(std::string_view(reinterpret_cast<const char*>(data), size), error);
  ResetMapPeople();
  return 0;
}
