#pragma once
// Movie playback.
namespace velqara {
// Closes the movie player's streams, if any are open.
void CloseMoviePlayer();
}  // namespace velqara
