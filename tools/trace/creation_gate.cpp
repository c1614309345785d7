/*
 * Makes every thread except the one that closed the gate wait, for about 50 ms at the longest,
 * until Open is called.
 */
#include "tools/trace/creation_gate.h"

#include <chrono>

namespace tools {
namespace {

constexpr std::chrono::milliseconds kLongestGateHold{50};

}  // namespace

void CreationGate::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  host_ = std::this_thread::get_id();
}

void CreationGate::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = false;
  opened_.notify_all();
}

void CreationGate::PassIfAllowed() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The thread that closed the gate passes at once, since it could not open the gate while waiting
  // here.
  if (!closed_ || std::this_thread::get_id() == host_) return;
  opened_.wait_for(lock, kLongestGateHold, [this] { return !closed_; });
}

}  // namespace tools
