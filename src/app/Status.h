#pragma once
// The exit statuses of a run.

namespace veskar {

constexpr int kStatusDone = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusCheckFailed = 3;  // a limit of /CHECK does not hold
constexpr int kStatusWriteFailed = 255;

}  // namespace veskar
