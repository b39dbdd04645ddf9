/*
 * Keeps the innermost open BackgroundWork in one static pointer. Each constructor saves the
 * previous one in outer_ and takes its place. Each destructor puts the previous one back before
 * stopping its own helper thread.
 */
#include "core/background_work.h"

namespace quintrel {
namespace {

BackgroundWork*& OpenWork() {
  static BackgroundWork* open = nullptr;
  return open;
}

} // namespace

// thread_ is declared last, so Serve starts only after the mutex, condition variable and queue
// exist.
BackgroundWork::BackgroundWork() : outer_(OpenWork()), thread_([this] { Serve(); }) { OpenWork() = this; }

BackgroundWork::~BackgroundWork() {
  OpenWork() = outer_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

BackgroundWork* BackgroundWork::Open() { return OpenWork(); }

void BackgroundWork::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void BackgroundWork::Serve() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Returns only once the queue is empty, so tasks posted before destruction still run after
      // stopping_ is set.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

} // namespace quintrel
