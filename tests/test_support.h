#pragma once
// Shared by the tests: a scratch data directory that the resolver reads
// while the object lives, removed afterwards with the previous data
// directory put back.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_path.h"
#include "core/types.h"
#include "game/display_handles.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/pixel_layout.h"
#include "gfx/sprite.h"

namespace velqara::testing {

// Sets (or, with nullptr, unsets) an environment variable for a scope and
// puts the old value back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = std::string(old);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A virtual page in the 565 layout that the sprite drawing and the game's
// page handle point to while the object lives, with the blend tables built;
// afterwards nothing points to it.
class DrawingPage {
 public:
  explicit DrawingPage(u16 fill = 0) : page_(1280 * 960, fill), tables_(kBlendBlockSize) {
    const u8* p = reinterpret_cast<const u8*>(page_.data());
    SetSpriteLayout(kLayout565);
    BuildBlendTables(tables_.data(), tables_.data() + kScaleTableSize);
    SetSpriteBounds(p, p + 2456000);
    SetSpriteBlock(p, p + page_.size() * 2);
    pagePixels = page_.data();
    pixelLayoutFlag = kLayout565;
  }
  ~DrawingPage() {
    pagePixels = nullptr;
    pixelLayoutFlag = 0;
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
  }
  DrawingPage(const DrawingPage&) = delete;
  DrawingPage& operator=(const DrawingPage&) = delete;

  std::vector<u16>& pixels() { return page_; }
  // Row 0 of the screen window.
  u16* window() { return page_.data() + 1280 * 480; }

 private:
  std::vector<u16> page_;
  std::vector<u8> tables_;
};

// Little-endian byte builders for fixtures.
inline void PutU8(std::vector<u8>& b, u8 v) { b.push_back(v); }
inline void PutU16(std::vector<u8>& b, u16 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}
inline void PutU32(std::vector<u8>& b, u32 v) {
  PutU16(b, static_cast<u16>(v));
  PutU16(b, static_cast<u16>(v >> 16));
}

#ifdef VELQARA_TEST_DEMO
// The demo data directory the build writes for the tests, as the data
// directory while the object lives. Read it, never change it.
class DemoDataDir {
 public:
  DemoDataDir() : previous_(datapath::DataDirectory()) {
    datapath::SetDataDirectory(root());
    datapath::ForgetListings();
  }
  ~DemoDataDir() {
    datapath::SetDataDirectory(previous_);
    datapath::ForgetListings();
  }
  DemoDataDir(const DemoDataDir&) = delete;
  DemoDataDir& operator=(const DemoDataDir&) = delete;

  static std::filesystem::path root() { return VELQARA_TEST_DEMO; }

 private:
  std::filesystem::path previous_;
};
#endif

#ifdef VELQARA_TOOL
// velqara-tool run as a program: its exit status and what it printed.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

inline ToolRun RunTool(const std::string& args) {
  static std::atomic<unsigned> counter{0};
  const auto dir = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const auto outFile = dir / ("velqara-tool-out-" + tag), errFile = dir / ("velqara-tool-err-" + tag);
  const std::string cmd = std::string(VELQARA_TOOL) + " " + args + " >" + outFile.string() + " 2>" + errFile.string();
  const int status = std::system(cmd.c_str());
  ToolRun r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream o, e;
  o << std::ifstream(outFile).rdbuf();
  e << std::ifstream(errFile).rdbuf();
  r.out = o.str();
  r.err = e.str();
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return r;
}
#endif

class ScratchDataDir {
 public:
  explicit ScratchDataDir(std::string_view tag) : previous_(datapath::DataDirectory()) {
    static std::atomic<unsigned> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("velqara-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    datapath::SetDataDirectory(root_);
    datapath::ForgetListings();
  }
  ~ScratchDataDir() {
    datapath::SetDataDirectory(previous_);
    datapath::ForgetListings();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Writes a file below the directory, making its folders.
  void Write(const std::filesystem::path& relative, const std::vector<u8>& bytes) const {
    const std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    datapath::ForgetListings();
  }
  void WriteText(const std::filesystem::path& relative, std::string_view text) const {
    Write(relative, std::vector<u8>(text.begin(), text.end()));
  }
  void Remove(const std::filesystem::path& relative) const {
    std::error_code ec;
    std::filesystem::remove(root_ / relative, ec);
    datapath::ForgetListings();
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

}  // namespace velqara::testing
