// FakeHost: the host's callback. It records every command name with the thread that delivered it and
// the times it came and returned, lets a test wait for a number of commands, and can react to a
// command from inside OnCommand as a host may (destroy the instance, send DiSEqC, block a while).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/host_interface.h"

namespace fakes {

struct HostCommand {
  std::string name;
  std::thread::id thread;
  std::chrono::steady_clock::time_point at;
  std::chrono::steady_clock::time_point returned;  // when OnCommand returned, the reaction done
};

class FakeHost : public bdaext::IBdaExtCallback {
 public:
  // Runs inside OnCommand after the command is recorded, with its place among the commands (0 for
  // the first). Set it before the instance is created.
  using Reaction = std::function<void(std::size_t index)>;
  void SetReaction(Reaction reaction) { reaction_ = std::move(reaction); }

  void OnCommand(const char* name) override {
    std::size_t index = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      index = commands_.size();
      commands_.push_back(HostCommand{name == nullptr ? std::string("<null>") : std::string(name),
                                      std::this_thread::get_id(),
                                      std::chrono::steady_clock::now(),
                                      {}});
      arrived_.notify_all();
    }
    if (reaction_) reaction_(index);
    std::lock_guard<std::mutex> lock(mutex_);
    commands_[index].returned = std::chrono::steady_clock::now();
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
  Reaction reaction_;
};

}  // namespace fakes
