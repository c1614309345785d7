// A recorder reached from other threads (the plug-in's worker, the host's thread): calls come in
// through a lease, and closing the gate waits for the calls in progress, so that a recorder can end
// while a misbehaving plug-in still calls in.
#pragma once

#include <atomic>
#include <thread>

namespace probe_capture {

class Recorder;

class RecorderGate {
 public:
  class Lease {
   public:
    explicit Lease(RecorderGate* gate) : gate_(gate), recorder_(gate->recorder_.load()) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { gate_->inFlight_.fetch_sub(1); }
    Recorder* get() const { return recorder_; }

   private:
    RecorderGate* gate_;
    Recorder* recorder_;
  };

  // The count goes up before the recorder is read, so Close sees every lease that may hold it.
  Lease Enter() {
    inFlight_.fetch_add(1);
    return Lease(this);
  }
  void Open(Recorder* recorder) { recorder_.store(recorder); }
  void Close() {
    recorder_.store(nullptr);
    while (inFlight_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<Recorder*> recorder_{nullptr};
  std::atomic<int> inFlight_{0};
};

}  // namespace probe_capture
