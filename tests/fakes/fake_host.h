// FakeHost: the host's callback. It records every command name with the thread that delivered it,
// and lets a test wait for a number of commands.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/host_interface.h"

namespace fakes {

struct HostCommand {
  std::string name;
  std::thread::id thread;
};

class FakeHost : public bdaext::IBdaExtCallback {
 public:
  void OnCommand(const char* name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(
        HostCommand{name == nullptr ? std::string("<null>") : std::string(name), std::this_thread::get_id()});
    arrived_.notify_all();
  }

  std::vector<HostCommand> commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  std::vector<std::string> names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> result;
    for (const HostCommand& command : commands_) result.push_back(command.name);
    return result;
  }
  bool WaitForCommands(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return commands_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<HostCommand> commands_;
};

}  // namespace fakes
