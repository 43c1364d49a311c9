#pragma once
// One thread of a backend's own that answers its requests in order, so that the frame thread
// only hands requests over and picks up the answers and never waits on a disk or a network.
//
// Headless runs can ask for every answer in the frame after its request (`answerInNextFrame`):
// collect() then waits for the thread, so that a run replays exactly however slow the answers.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/online/online_backend.h"

namespace tf {

class OnlineWorker {
 public:
  // `answer` runs on the worker thread, one request at a time; what it throws becomes the
  // request's error.
  using Answerer = std::function<OnlineAnswer(const OnlineRequest&)>;
  OnlineWorker(Answerer answer, bool answerInNextFrame);
  // Answers every request already handed over (so that a last post is kept), then stops.
  ~OnlineWorker();
  OnlineWorker(const OnlineWorker&) = delete;
  OnlineWorker& operator=(const OnlineWorker&) = delete;

  void submit(const OnlineRequest& request);
  void collect(std::vector<OnlineAnswer>& out);

 private:
  void run();

  Answerer answer_;
  bool answerInNextFrame_;
  std::mutex mutex_;  // guards the five below; held only to move requests and answers
  std::condition_variable wake_;
  std::condition_variable idle_;  // the worker has answered everything handed to it
  std::deque<OnlineRequest> queue_;
  std::vector<OnlineAnswer> done_;
  bool busy_ = false;  // the worker holds a request
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the members above are made
};

}  // namespace tf
