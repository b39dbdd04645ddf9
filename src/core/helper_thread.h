#pragma once
// A helper thread that its owner posts work to, for a run that would otherwise
// wait on the disk with nothing to do. Owned and passed on explicitly: nothing
// finds a helper by itself.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace quintrel {

// One thread that takes the work posted to it in order; it finishes what it was
// given before the object goes.
class HelperThread {
public:
  HelperThread();
  ~HelperThread();
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  void Post(std::function<void()> task);

private:
  void Serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

// Runs work on helper, or at once on the caller's thread when helper is nullptr.
template <class F>
auto RunOn(HelperThread* helper, F work) -> std::future<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
  std::future<R> result = task->get_future();
  if (helper != nullptr)
    helper->Post([task] { (*task)(); });
  else
    (*task)();
  return result;
}

} // namespace quintrel
