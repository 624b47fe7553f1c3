// Work handed to threads of their own, for the reads and searches of
// catalog files that keep every core busy.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

// Work handed to other threads, at most a given number at once, their
// results taken in the order handed out. With one thread, or when no
// thread can be started, the work is done at once on the calling thread.
// Whatever is still at work when it goes is told to stop and waited for.
template <class Result>
class Workers {
 public:
  Workers(int threads, std::atomic<bool>& stop)
      : threads_(static_cast<std::size_t>(threads)), stop_(stop) {}
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    stop_ = true;
    for (std::future<Result>& f : busy_) {
      if (f.valid())
        f.wait();
    }
  }

  void Stop() { stop_ = true; }

  // Hands out work; done receives the results that had to be waited for
  // to make room, in order. While waiting, goOn (when given) is asked now
  // and then whether to go on: false stops the work, and the result.
  template <class Work, class Done>
  bool Add(Work work, Done&& done, const std::function<bool()>& goOn = {}) {
    auto shared = std::make_shared<Work>(std::move(work));
    if (threads_ > 1) {
      while (busy_.size() >= threads_) {
        if (!WaitOldest(goOn))
          return false;
        done(TakeOldest());
      }
      try {
        busy_.push_back(
            std::async(std::launch::async, [shared] { return (*shared)(); }));
        return true;
      } catch (const std::system_error&) {
        threads_ = 1;  // no thread to be had: the rest is done here
      }
    }
    while (!busy_.empty()) {
      if (!WaitOldest(goOn))
        return false;
      done(TakeOldest());
    }
    done((*shared)());
    return true;
  }

  // Every result still to come, in order; while waiting, goOn is asked now
  // and then whether to go on, and false stops the work.
  template <class Done>
  bool Finish(Done&& done, const std::function<bool()>& goOn) {
    while (!busy_.empty()) {
      if (!WaitOldest(goOn))
        return false;
      done(TakeOldest());
    }
    return true;
  }

 private:
  static constexpr std::chrono::milliseconds kWaitStep{20};

  // Waits for the oldest work to be done, asking goOn meanwhile; false,
  // and the work stopped, when it said stop.
  bool WaitOldest(const std::function<bool()>& goOn) {
    while (busy_.front().wait_for(kWaitStep) != std::future_status::ready) {
      if (goOn && !goOn()) {
        Stop();
        return false;
      }
    }
    return true;
  }

  Result TakeOldest() {
    std::future<Result> oldest = std::move(busy_.front());
    busy_.pop_front();
    return oldest.get();
  }

  std::size_t threads_;
  std::deque<std::future<Result>> busy_;
  std::atomic<bool>& stop_;
};

