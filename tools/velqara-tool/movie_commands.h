#pragma once
// Movies in the toolkit: `dump` tells what a movie file holds and whether
// the game plays it, `render-movie` draws the frame the game shows at a
// moment, and `pack movie` makes a movie from PNG frames and a WAVE sound.
#include <string>
#include <vector>

namespace velqara::tool {

// Whether `dump` was given a movie file (*.g_1, *.mpg, *.mpeg).
bool IsMovieDump(const std::vector<std::string>& args);
int DumpMovieCommand(const std::vector<std::string>& args);
// `render-movie IN [--at MS] [--ending] OUT.png`.
int RenderMovieCommand(const std::vector<std::string>& args);
// `pack movie [--fps N] [--sound IN.wav] FRAME.png... OUT`.
int PackMovieCommand(const std::vector<std::string>& args);
extern const char* const kMovieUsage;

}  // namespace velqara::tool
