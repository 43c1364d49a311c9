/*
 * Queues the game's requests, passes them to the backend and delivers the answers in request
 * order. Each request gets a rising ticket and a Pending record; platformEvents matches the
 * collected answers to the records by ticket, then delivers from the front of the queue until it
 * meets one still unanswered. Requests that fail without the backend take the same queue, so their
 * receivers are also called from platformEvents and never from inside the request.
 */
#include "engine/online/online_service.h"

#include <algorithm>

namespace tf {

namespace {
const char* requestName(OnlineRequestKind kind) {
  switch (kind) {
    case OnlineRequestKind::Initialize: return "initialize";
    case OnlineRequestKind::LoggedInUser: return "logged-in-user";
    case OnlineRequestKind::ReadEntries: return "leaderboard-read";
    case OnlineRequestKind::WriteEntry: return "leaderboard-write";
  }
  return "?";
}
}  // namespace

OnlineService::OnlineService(World& world, std::unique_ptr<OnlineBackend> backend, std::string appId)
    : world_(world), backend_(std::move(backend)), appId_(std::move(appId)) {
  arrived_.reserve(16);
}

void OnlineService::writeLeaderboardEntry(std::string_view leaderboard, int64_t score, bool forceUpdate) {
  OnlineRequest r;
  r.kind = OnlineRequestKind::WriteEntry;
  r.leaderboard = leaderboard;
  r.score = score;
  r.forceUpdate = forceUpdate;
  submit(std::move(r), nullptr);
}

void OnlineService::submitInitialize(std::string appId, bool async, Delivery deliver) {
  OnlineRequest r;
  r.ticket = nextTicket_++;
  r.kind = OnlineRequestKind::Initialize;
  r.appId = std::move(appId);
  announce(r, async);
  Pending& p = pending_.emplace_back();
  p.ticket = r.ticket;
  p.kind = r.kind;
  p.deliver = std::move(deliver);
  // Answered here without the backend. initializeSubmitted_ stays as it was, so if no other
  // initialisation was handed over, later requests fail too.
  if (r.appId.empty()) {
    p.answered = true;
    p.answer.error = "no application identifier";
    return;
  }
  initializeSubmitted_ = true;
  backend_->submit(r, nextDeliveryFrame());
}

void OnlineService::submit(OnlineRequest request, Delivery deliver) {
  request.ticket = nextTicket_++;
  announce(request, false);
  Pending& p = pending_.emplace_back();
  p.ticket = request.ticket;
  p.kind = request.kind;
  p.deliver = std::move(deliver);
  // Only the handing over of an initialisation is required, not its success, so requests may
  // follow it directly.
  if (!initializeSubmitted_) {
    p.answered = true;
    p.answer.error = "the online service has not been initialised";
    return;
  }
  backend_->submit(request, nextDeliveryFrame());
}

void OnlineService::announce(const OnlineRequest& r, bool async) const {
  if (!world_.events().on()) return;
  Json fields = {{"request", requestName(r.kind)}};
  switch (r.kind) {
    case OnlineRequestKind::Initialize:
      fields["appId"] = r.appId;
      fields["async"] = async;
      break;
    case OnlineRequestKind::LoggedInUser: break;
    case OnlineRequestKind::ReadEntries:
      fields["leaderboard"] = r.leaderboard;
      fields["maxEntries"] = r.maxEntries;
      break;
    case OnlineRequestKind::WriteEntry:
      fields["leaderboard"] = r.leaderboard;
      fields["score"] = r.score;
      fields["forceUpdate"] = r.forceUpdate;
      break;
  }
  world_.events().emit(world_.time().frame, "online", fields);
}

// If step 1 of this frame has already run, the next chance is the following frame: in frame 10 the
// result is 11 after step 1 and 10 before it.
int64_t OnlineService::nextDeliveryFrame() const {
  const int64_t frame = world_.time().frame;
  return lastDeliveryFrame_ == frame ? frame + 1 : frame;
}

void OnlineService::platformEvents(World& world) {
  // Set before the early return and before any receiver runs, so that a request made by a receiver
  // is aimed at the next frame.
  lastDeliveryFrame_ = world.time().frame;
  if (pending_.empty()) return;
  arrived_.clear();
  backend_->collect(world.time().frame, arrived_);
  for (OnlineAnswer& a : arrived_) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.ticket == a.ticket; });
    // An unknown ticket or a second answer to the same request is ignored.
    if (it == pending_.end() || it->answered) continue;
    it->answered = true;
    it->answer = std::move(a);
  }
  // Requests made by the receivers below wait for a later frame.
  const uint64_t lastBeforeDelivery = nextTicket_ - 1;
  // An unanswered request holds back the later ones: with 5 open and 6 answered, both wait. The
  // ticket limit stops a receiver whose new request fails at once from being called again in this
  // same loop.
  while (!pending_.empty() && pending_.front().answered && pending_.front().ticket <= lastBeforeDelivery) {
    // Taken off the queue before delivery, because the receiver may add requests and pending()
    // should no longer count this one.
    Pending done = std::move(pending_.front());
    pending_.pop_front();
    // Set ahead of the delivery, so ready() is already true inside the receiver.
    if (done.kind == OnlineRequestKind::Initialize && !done.answer.error) ready_ = true;
    if (done.deliver)
      done.deliver(world, done.answer);
    else if (done.answer.error && !done.answer.reported)
      world.log().warning(std::string("online ") + requestName(done.kind) + " failed: " + *done.answer.error);
  }
}

}  // namespace tf
