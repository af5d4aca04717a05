/*
 * Holds the pending screenshot request, builds timestamped screenshot file names, maps controller
 * buttons to mouse buttons or keys, and converts stick deflection into pointer steps with a
 * fractional carry.
 */
#include "platform/player_keys.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/messages.h"

namespace velqara::platform {

namespace {
std::optional<std::string> screenshotRequest;
}  // namespace

void RequestScreenshot(std::string path) { screenshotRequest = std::move(path); }

std::optional<std::string> TakeScreenshotRequest() {
  std::optional<std::string> r;
  // Swapping empties the slot, so each request is taken once.
  r.swap(screenshotRequest);
  return r;
}

std::filesystem::path ScreenshotPath(const std::filesystem::path& dir, std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "velqara-%Y%m%d-%H%M%S", &local);
  std::error_code ec;
  std::filesystem::path p = dir / (std::string(stamp) + ".png");
  // Tries "-2" up to "-999"; if all are taken the last candidate is returned. An error from exists
  // counts as the name being free.
  for (int n = 2; std::filesystem::exists(p, ec) && n < 1000; ++n) p = dir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return p;
}

PadAction PadActionFor(PadButton button) {
  switch (button) {
    case PadButton::A: return {PadAction::LeftButton, 0};
    case PadButton::B: return {PadAction::RightButton, 0};
    case PadButton::X: return {PadAction::Key, vk::kReturn};
    case PadButton::Y: return {PadAction::Key, vk::kSpace};
    case PadButton::Start: return {PadAction::Key, vk::kEscape};
    case PadButton::Up: return {PadAction::Key, vk::kUp};
    case PadButton::Down: return {PadAction::Key, vk::kDown};
    case PadButton::Left: return {PadAction::Key, vk::kLeft};
    case PadButton::Right: return {PadAction::Key, vk::kRight};
    // Back, Other and any unlisted button map to no action.
    default: return {};
  }
}

i32 PadPointerStep(i32 axis, u32 ms, float& carry) {
  const i32 magnitude = axis < 0 ? -static_cast<i32>(axis) : axis;
  if (magnitude <= kPadDeadZone) {
    // The carry is dropped inside the dead zone, so a leftover fraction does not move the pointer
    // after release.
    carry = 0.0f;
    return 0;
  }
  // 0 at the dead zone's edge, 1 at full lean; squared for fine aim.
  const float lean = std::min(1.0f, static_cast<float>(magnitude - kPadDeadZone) / static_cast<float>(32767 - kPadDeadZone));
  // Example: axis 20383 gives lean about 0.5, squared 0.25; over 16 ms that is 0.25 * 640 * 16 /
  // 1000 = 2.56 pixels, so the step is 2 and the carry 0.56.
  const float pixels = lean * lean * kPadPointerSpeed * static_cast<float>(ms) / 1000.0f + carry;
  const float whole = std::floor(pixels);
  carry = pixels - whole;
  const i32 step = static_cast<i32>(whole);
  return axis < 0 ? -step : step;
}

}  // namespace velqara::platform
