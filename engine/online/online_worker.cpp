/*
 * Runs a backend's answering function on one thread, between a queue of requests and a list of
 * finished answers that share one mutex. The answering itself happens outside the lock, so submit
 * never waits for it.
 */
#include "engine/online/online_worker.h"

#include <exception>

namespace tf {

OnlineWorker::OnlineWorker(Answerer answer, bool answerInNextFrame)
    : answer_(std::move(answer)), answerInNextFrame_(answerInNextFrame), thread_([this] { run(); }) {}

OnlineWorker::~OnlineWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void OnlineWorker::submit(const OnlineRequest& request) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(request);
  }
  wake_.notify_one();
}

void OnlineWorker::collect(std::vector<OnlineAnswer>& out) {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the worker may still be answering the request it took last,
  // which busy_ shows.
  if (answerInNextFrame_) idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  for (OnlineAnswer& a : done_) out.push_back(std::move(a));
  done_.clear();
}

void OnlineWorker::run() {
  for (;;) {
    OnlineRequest request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to answer
      request = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    OnlineAnswer answer;
    try {
      answer = answer_(request);
    } catch (const std::exception& e) {
      answer = {};
      answer.error = e.what();
    }
    answer.ticket = request.ticket;
    // Storing the answer and clearing busy_ under one lock keeps a waiting collect from seeing an
    // idle worker without its answer.
    std::lock_guard lock(mutex_);
    done_.push_back(std::move(answer));
    busy_ = false;
    idle_.notify_all();
  }
}

}  // namespace tf
