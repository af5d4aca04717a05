#include "media/movie.h"

namespace velqara {
void CloseMoviePlayer() {}
}  // namespace velqara
