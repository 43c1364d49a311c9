/*
 * Works out each answer completely at submit, stores it with the frame it is due, and releases it
 * from collect once that frame is reached.
 */
#include "engine/online/scripted_online_backend.h"

#include <algorithm>

namespace tf {

void ScriptedOnlineBackend::submit(const OnlineRequest& request, int64_t firstFrame) {
  OnlineAnswer answer;
  answer.ticket = request.ticket;
  int delay = script_.delayFrames;
  switch (request.kind) {
    case OnlineRequestKind::Initialize:
      // Only the first initialisation fixes the ready frame; a later one takes the general delay.
      if (!readyFrame_) {
        delay = script_.readyAfterFrames;
        readyFrame_ = firstFrame + delay;
      }
      answer.error = script_.initError;
      break;
    case OnlineRequestKind::LoggedInUser:
      if (script_.user)
        answer.user = *script_.user;
      else
        answer.error = "no logged-in user";
      break;
    case OnlineRequestKind::ReadEntries:
      if (!script_.reads.empty()) {
        // With two scripted reads, successive requests use index 0, 1, 1, 1.
        const ScriptedRead& read = script_.reads[std::min(readsAnswered_, script_.reads.size() - 1)];
        ++readsAnswered_;
        delay = read.delayFrames;
        answer.error = read.error;
        if (!read.error) {
          const size_t count = std::min(read.entries.size(), static_cast<size_t>(std::max(0, request.maxEntries)));
          answer.entries.assign(read.entries.begin(), read.entries.begin() + static_cast<ptrdiff_t>(count));
        }
      }
      break;
    case OnlineRequestKind::WriteEntry: break;
  }
  // A failed start overrides whatever was scripted for the other requests, writes included.
  if (script_.initError && request.kind != OnlineRequestKind::Initialize)
    answer.error = "the online service did not start";
  if (answer.error) {
    answer.user = {};
    answer.entries.clear();
  }
  // Nothing is due before the ready frame: with firstFrame 10, no delay and ready frame 13, the
  // answer waits until 13.
  waiting_.push_back({std::max(firstFrame + delay, readyFrame_.value_or(0)), std::move(answer)});
}

void ScriptedOnlineBackend::collect(int64_t frame, std::vector<OnlineAnswer>& out) {
  for (Waiting& w : waiting_)
    if (w.dueFrame <= frame) out.push_back(std::move(w.answer));
  // The same test as in the loop above, so exactly the answers moved out are removed.
  std::erase_if(waiting_, [frame](const Waiting& w) { return w.dueFrame <= frame; });
}

}  // namespace tf
