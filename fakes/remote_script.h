// What a fake driver's remote receiver reports to the plug-in's remote reads, on either road: a
// script of reports served in order, and whether the worker has finished with its last one.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace fakes {

// One report of the remote receiver: the result of the read, the key code, and how many bytes the
// driver says it returned. On the pin road the code is the second word of an 8-byte value, written
// only by a whole read, so a short one leaves the code as the buffer held it; on the filter road the
// code is the whole 4-byte reply, of which a short read writes the bytes it returns. A failed read
// writes nothing.
struct RemoteReport {
  HRESULT result;
  std::uint32_t code;
  ULONG returned = kWholeReport;

  static constexpr ULONG kWholeReport = 0xFFFFFFFF;  // the whole value of the road
};

class RemoteScript {
 public:
  // Starts the script anew.
  void Set(const std::vector<RemoteReport>& reports) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.assign(reports.begin(), reports.end());
    scripted_ = true;
    readsAfter_ = 0;
  }
  // The report this read answers, or none once the script is used up (or when there is none).
  std::optional<RemoteReport> Next() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!reports_.empty()) {
      const RemoteReport report = reports_.front();
      reports_.pop_front();
      return report;
    }
    if (scripted_) {
      ++readsAfter_;
      served_.notify_all();
    }
    return std::nullopt;
  }
  // Waits until the script is used up and one read more has come, which means that the worker has
  // finished with the last scripted report. False on time-out.
  bool WaitServed(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return served_.wait_for(lock, timeout, [this] { return ServedLocked(); });
  }
  // The same without waiting, for a test that lets simulated time run instead.
  bool Served() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ServedLocked();
  }

 private:
  bool ServedLocked() const { return scripted_ && reports_.empty() && readsAfter_ > 0; }

  mutable std::mutex mutex_;
  std::condition_variable served_;
  std::deque<RemoteReport> reports_;
  bool scripted_ = false;
  int readsAfter_ = 0;
};

}  // namespace fakes
