// Holds back requests of other threads (the plug-in's worker) while the host is inside
// BdaExt_CreateInstance2, so that the trace shows the creation's result before the worker's first
// request, every time. A plug-in that waited for its worker during creation would only be slowed by
// the limit, not stopped.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tools {

class CreationGate {
 public:
  void Close();  // by the host thread, before it creates the instance
  void Open();
  // By every request, before it reaches the driver.
  void PassIfAllowed();

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool closed_ = false;
  std::thread::id host_;
};

}  // namespace tools
