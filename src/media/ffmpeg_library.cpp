/*
 * Keeps one process-wide table of FFmpeg function pointers and a flag telling whether it is
 * filled. With on-demand loading, Load opens the five libraries with dlopen and resolves every
 * listed function by searching their handles. Any failure closes what was opened and leaves the
 * flag false, so a later Load tries again. Without on-demand loading the table takes the linked
 * functions' addresses. Unload empties the table before closing the handles.
 */
#include "media/ffmpeg_library.h"

#include <array>
#include <string>

#include "core/debug.h"

#if VELQARA_FFMPEG_ON_DEMAND
#include <dlfcn.h>
#endif

namespace velqara::ffmpeg {
namespace {

Functions functions;
bool loaded = false;

#if VELQARA_FFMPEG_ON_DEMAND

struct Library {
  const char* name;
  int major;  // the ABI the headers were built for
};
// In load order: each after the libraries it needs.
constexpr std::array<Library, 5> kLibraries{{
    {"avutil", LIBAVUTIL_VERSION_MAJOR},
    {"swresample", LIBSWRESAMPLE_VERSION_MAJOR},
    {"swscale", LIBSWSCALE_VERSION_MAJOR},
    {"avcodec", LIBAVCODEC_VERSION_MAJOR},
    {"avformat", LIBAVFORMAT_VERSION_MAJOR},
}};
std::array<void*, kLibraries.size()> handles{};

// Libraries FFmpeg brings in that allocate when they are loaded and free
// nothing when they are unloaded: each unload would lose that memory for
// good, so once loaded they stay.
constexpr std::array<const char*, 2> kKeptLoaded{"libgomp.so.1", "libpixman-1.so.0"};

// For example, avutil with ABI major N becomes "libavutil.so.N", or "libavutil.N.dylib" on Apple
// systems.
std::string SharedObjectName(const Library& l) {
#if defined(__APPLE__)
  return "lib" + std::string(l.name) + "." + std::to_string(l.major) + ".dylib";
#else
  return "lib" + std::string(l.name) + ".so." + std::to_string(l.major);
#endif
}

void CloseHandles() {
  // Closing in reverse load order releases each library before the ones it needs.
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    if (*it != nullptr) dlclose(*it);
    *it = nullptr;
  }
}

// The first handle, in load order, that exports the name wins.
void* FindSymbol(const char* name) {
  for (void* h : handles) {
    if (h == nullptr) continue;
    if (void* p = dlsym(h, name)) return p;
  }
  return nullptr;
}

bool OpenLibraries() {
  for (std::size_t i = 0; i < kLibraries.size(); ++i) {
    const std::string file = SharedObjectName(kLibraries[i]);
    // RTLD_LOCAL keeps the symbols out of the global namespace, which is why FindSymbol searches
    // each handle itself.
    handles[i] = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handles[i] == nullptr) {
      const char* why = dlerror();
      DebugPrint("Movie decoder not loaded: %s\n", why ? why : file.c_str());
      CloseHandles();
      return false;
    }
  }
  Functions f;
  // Every missing function is reported before the load is given up, not just the first.
  bool complete = true;
#define VELQARA_FFMPEG_FIND(name)                                    \
  f.name = reinterpret_cast<decltype(f.name)>(FindSymbol(#name));    \
  if (f.name == nullptr) {                                           \
    DebugPrint("Movie decoder not loaded: no %s\n", #name);          \
    complete = false;                                                \
  }
  VELQARA_FFMPEG_FUNCTIONS(VELQARA_FFMPEG_FIND)
#undef VELQARA_FFMPEG_FIND
  if (!complete) {
    CloseHandles();
    return false;
  }
  // The shared table is written only once every function was found, so a partly filled table is
  // never visible.
  functions = f;
  for (const char* name : kKeptLoaded) {
    // RTLD_NOLOAD takes a handle only if the library is already in the process, and RTLD_NODELETE
    // keeps it there after its last close; the dlclose just drops the extra reference this call
    // took.
    if (void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
  }
  return true;
}

#else

bool OpenLibraries() {
#define VELQARA_FFMPEG_TAKE(name) functions.name = &::name;
  VELQARA_FFMPEG_FUNCTIONS(VELQARA_FFMPEG_TAKE)
#undef VELQARA_FFMPEG_TAKE
  return true;
}

void CloseHandles() {}

#endif

}  // namespace

const Functions* Load() {
  // A failed load leaves the flag false, so the next call retries.
  if (!loaded) loaded = OpenLibraries();
  return loaded ? &functions : nullptr;
}

void Unload() {
  if (!loaded) return;
  functions = Functions{};
  CloseHandles();
  loaded = false;
}

bool Loaded() { return loaded; }

}  // namespace velqara::ffmpeg
