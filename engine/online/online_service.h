#pragma once
// The online platform service of the headset's store: initialisation, the logged-in user and
// leaderboard reads and writes.
//
// Every request is asynchronous. The caller names one of its own operations to receive the
// result; the service calls it on the frame thread, in step 1 of a later frame, once per request
// and in the order the requests were made. A result whose receiver's object has been removed is
// dropped, like a delayed routine. The frame never waits for the backend.
//
// One service per world, added as a system: world.addSystem(std::make_unique<OnlineService>(...)).
// Components find it with world().system<OnlineService>().
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "engine/core/world.h"
#include "engine/online/online_backend.h"
#include "engine/online/online_results.h"
#include "engine/online/store_app_id.h"

namespace tf {

class OnlineService : public System {
 public:
  // `appId` is the identifier that the asynchronous initialisation uses.
  OnlineService(World& world, std::unique_ptr<OnlineBackend> backend, std::string appId = storeAppId());

  // Starts the service with its own identifier; `onReady` hears that it is ready, or why not.
  template <class T>
  void initializeAsync(T& owner, void (T::*onReady)(const OnlineResult&)) {
    submitInitialize(appId_, true, deliverTo(owner, onReady));
  }
  // Starts the service with `appId`; requests made after this call are answered once it is ready.
  void initialize(std::string_view appId) { submitInitialize(std::string(appId), false, nullptr); }

  template <class T>
  void requestLoggedInUser(T& owner, void (T::*onUser)(const UserResult&)) {
    OnlineRequest r;
    r.kind = OnlineRequestKind::LoggedInUser;
    submit(std::move(r), deliverTo(owner, onUser));
  }
  // At most `maxEntries` entries of every user, from the top.
  template <class T>
  void requestLeaderboardEntries(std::string_view leaderboard, int maxEntries, T& owner,
                                 void (T::*onEntries)(const EntriesResult&)) {
    OnlineRequest r;
    r.kind = OnlineRequestKind::ReadEntries;
    r.leaderboard = leaderboard;
    r.maxEntries = maxEntries;
    submit(std::move(r), deliverTo(owner, onEntries));
  }
  // Posts a score without extra data. With `forceUpdate` off the leaderboard keeps the better of
  // the stored and the new score. Nobody waits for the answer; a failure is logged as a warning.
  void writeLeaderboardEntry(std::string_view leaderboard, int64_t score, bool forceUpdate);

  bool ready() const { return ready_; }  // an initialisation has succeeded
  size_t pending() const { return pending_.size(); }

  void platformEvents(World& world) override;

 private:
  using Delivery = std::function<void(World&, OnlineAnswer&)>;
  struct Pending {
    uint64_t ticket = 0;
    OnlineRequestKind kind = OnlineRequestKind::Initialize;
    Delivery deliver;  // empty: nobody waits for this answer
    bool answered = false;
    OnlineAnswer answer;
  };

  static void take(OnlineAnswer& a, OnlineResult& r) {
    r.error = std::move(a.error);
    r.reported = a.reported;
  }
  static void take(OnlineAnswer& a, UserResult& r) {
    take(a, static_cast<OnlineResult&>(r));
    if (!r.error) r.user = std::move(a.user);
  }
  static void take(OnlineAnswer& a, EntriesResult& r) {
    take(a, static_cast<OnlineResult&>(r));
    if (!r.error) r.entries = std::move(a.entries);
  }
  template <class T, class R>
  static Delivery deliverTo(T& owner, void (T::*handler)(const R&)) {
    return [target = Ref<T>(&owner), handler](World& world, OnlineAnswer& answer) {
      T* receiver = target.get();
      if (!receiver) return;
      R result;
      take(answer, result);
      world.guarded(*receiver, "online result", [&] { (receiver->*handler)(result); });
    };
  }

  void submitInitialize(std::string appId, bool async, Delivery deliver);
  void submit(OnlineRequest request, Delivery deliver);
  void announce(const OnlineRequest& request, bool async) const;
  int64_t nextDeliveryFrame() const;

  World& world_;
  std::unique_ptr<OnlineBackend> backend_;
  std::string appId_;
  bool initializeSubmitted_ = false;
  bool ready_ = false;
  uint64_t nextTicket_ = 1;
  int64_t lastDeliveryFrame_ = -1;     // the frame of the latest step 1
  std::deque<Pending> pending_;        // in request order
  std::vector<OnlineAnswer> arrived_;  // this frame's answers, kept for its capacity
};

}  // namespace tf
