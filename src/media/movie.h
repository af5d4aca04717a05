#pragma once
// Movie playback: the opening and ending movies, MPEG files of a 320 x 240
// picture with sound, shown enlarged to the whole screen window. Decoding
// never holds up the frame loop: each pass shows the newest frame that is
// due by the game's clock, and the sound track plays by itself.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/types.h"

namespace velqara {

class CDXScreen;

// Result codes of OpenMovie.
inline constexpr u32 kMovieOk = 0;
inline constexpr u32 kMovieFailed = 0x80004005u;    // not a movie this player can show
inline constexpr u32 kMovieNotFound = 0x80070002u;  // no such file
inline constexpr u32 kMovieNoStream = 0x80040154u;  // no display to play on

// Opens a movie file of the data directory to play on `screen`'s display.
// Anything but kMovieOk (no screen, no file, not a movie) leaves the player
// closed, and the movie counts as ended.
u32 OpenMovie(std::string_view name, const CDXScreen* screen);
// Starts the opened movie's clock and its sound.
void StartMovie();
// Shows the frame that is due into the screen window of `pagePixels`:
// mode 1 (the opening movies) leaves the window's lowest two rows alone,
// mode 2 (the ending) fills all 480. 0 once the movie has ended (or when
// none is open), else 1.
i32 MovieFrame(i32 mode, u16* pagePixels);
void CloseMovie();
bool MovieOpen();

// Enlarges a width x height 16-bit picture to twice its size: each pixel p
// becomes a 2 x 2 block of p, its means with the pixel to the right, the one
// below and the one below-right. In the last column the right neighbour is
// the pixel itself; the last row's lower line is p with its red channel
// halved.
void EnlargeFrame2x(const u16* source, u16* destination, u32 width, u32 height, u32 sourcePitch,
                    u32 destinationPitchBytes);

// What a movie file holds, as the player opens it (tools).
struct MovieInfo {
  std::string videoCodec, audioCodec;  // empty when the stream is missing
  u32 width = 0, height = 0;
  double framesPerSecond = 0;
  u32 durationMs = 0;
  u32 sampleRate = 0, channels = 0;
  bool playable = false;    // the player shows its pictures
  bool soundPlays = false;  // and plays its sound
};
// None when the file is not an MPEG stream the player would open.
std::optional<MovieInfo> DescribeMovie(const std::filesystem::path& path);

// The decoder's libraries are loaded by the first movie opened and stay
// loaded between movies. This unloads them (unless a movie is open), giving
// their memory back once the movies are done; the next movie loads them
// again.
void ReleaseMovieDecoder();
bool MovieDecoderLoaded();

// Closes the movie player's streams, if any are open, and unloads the
// decoder (shutdown).
void CloseMoviePlayer();

}  // namespace velqara
