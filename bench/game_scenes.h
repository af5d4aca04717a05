#pragma once
// Scenes of the whole game, each played in a process of its own: the
// benchmark program starts itself again with `--scene NAME DATA ARG` and
// reads what the scene reports, so that every scene starts from a fresh
// process as the game does, whatever ran before it.
//
// A scene writes lines to file descriptor 3:
//   time SECONDS     one measured iteration
//   counter NAME V   a figure beside the times
//   ready            (the start-up scenes) the moment being timed is reached
//   error TEXT       the scene could not be played
#include <string>
#include <vector>

namespace velqara::bench {

inline constexpr int kSceneReportFd = 3;

// Plays scene `name` on the data directory `data` (with `arg` iterations
// where it takes them); the process's exit code.
int RunScene(const std::string& name, const std::string& data, const std::string& arg);

}  // namespace velqara::bench
