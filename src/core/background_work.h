#pragma once
// Work that runs on a helper thread beside the caller's, for a run that would
// otherwise wait on the disk with nothing to do.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace quintrel {

// While a BackgroundWork lives, RunBeside hands work to its one helper thread,
// which takes it in the order given; without one, the work runs at once on the
// caller's thread. The helper finishes what it was given before the object goes.
class BackgroundWork {
public:
  BackgroundWork();
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // The one that is open, or nullptr.
  static BackgroundWork* Open();
  void Post(std::function<void()> task);

private:
  void Serve();

  BackgroundWork* outer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

template <class F>
auto RunBeside(F work) -> std::future<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
  std::future<R> result = task->get_future();
  if (BackgroundWork* open = BackgroundWork::Open())
    open->Post([task] { (*task)(); });
  else
    (*task)();
  return result;
}

} // namespace quintrel
