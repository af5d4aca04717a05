#include "content/big5.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace velqara::content {
namespace {

// An iconv descriptor for one direction; code page 950 when the C library
// knows it by that name, else its Big5.
class Converter {
 public:
  Converter(bool toBig5) {
    for (const char* big5 : {"CP950", "BIG5"}) {
      cd_ = toBig5 ? iconv_open(big5, "UTF-8") : iconv_open("UTF-8", big5);
      if (cd_ != reinterpret_cast<iconv_t>(-1)) return;
    }
    throw std::runtime_error("iconv has no Big5 conversion");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; answers false at the first byte it cannot
  // convert, with `in` left there and what came before in `out`.
  bool Run(std::string_view& in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer.data();
    std::size_t dstLeft = buffer.size();
    const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer.data(), static_cast<std::size_t>(dst - buffer.data()));
    in.remove_prefix(in.size() - srcLeft);
    return r != static_cast<std::size_t>(-1);
  }

 private:
  iconv_t cd_;
};

std::optional<std::string> Convert(std::string_view text, bool toBig5) {
  Converter c(toBig5);
  std::string out;
  if (!c.Run(text, out)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Utf8ToBig5(std::string_view utf8) { return Convert(utf8, true); }
std::optional<std::string> Big5ToUtf8(std::string_view big5) { return Convert(big5, false); }

std::string Big5ToUtf8Lossy(std::string_view big5) {
  Converter c(false);
  std::string out;
  while (!big5.empty()) {
    if (c.Run(big5, out)) break;
    // Skip the character that failed: a lead byte takes a trail byte along.
    const auto lead = static_cast<unsigned char>(big5[0]);
    const auto trail = big5.size() >= 2 ? static_cast<unsigned char>(big5[1]) : 0u;
    const bool pair = lead >= 0x81 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
    big5.remove_prefix(pair ? 2 : 1);
    out += "\xEF\xBF\xBD";
  }
  return out;
}

}  // namespace velqara::content
