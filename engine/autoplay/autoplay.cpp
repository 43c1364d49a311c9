#include "engine/autoplay/autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/xr/tracked_rig.h"

namespace tf {

namespace {

constexpr float kAimRest = 0.3f;        // s the pointer rests on a button before clicking
constexpr float kPress = 0.15f;         // s the trigger is held for a click
constexpr float kClickCooldown = 3.0f;  // s: a click's scene change takes two seconds
constexpr int kForgetFrames = 30;       // frames after which an unseen target is forgotten

float angleBetween(Quat a, Quat b) {
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(d));
}

class AutoplayInput : public InputBackend {
 public:
  AutoplayInput(std::function<void()> think, const RawInput& input) : think_(std::move(think)), input_(input) {}
  void read(RawInput& now) override {
    think_();
    now = input_;
  }

 private:
  std::function<void()> think_;
  const RawInput& input_;
};

class AutoplayHeadset : public HeadsetBackend {
 public:
  explicit AutoplayHeadset(const HeadsetFrame& pose) : pose_(pose) {}
  void poll(HeadsetFrame& frame) override {
    frame.head = pose_.head;
    frame.leftHand = pose_.leftHand;
    frame.rightHand = pose_.rightHand;
  }
  void setFoveation(FoveationLevel, bool) override {}

 private:
  const HeadsetFrame& pose_;
};

// The first object named `name` in `t`'s subtree, shown or not.
GameObject* findAnyIn(Transform& t, const std::string& name) {
  if (t.object().name == name) return &t.object();
  for (Transform* child : t.children())
    if (GameObject* hit = findAnyIn(*child, name)) return hit;
  return nullptr;
}

}  // namespace

Autoplay::Autoplay(World& world, AutoplaySettings settings) : world_(world), settings_(std::move(settings)) {
  seen_.reserve(512);
  targets_.reserve(512);
  pose_.head = {true, settings_.head, Quat{1, 0, 0, 0}};
  pose_.leftHand = {true, settings_.leftHand, Quat{1, 0, 0, 0}};
  pose_.rightHand = {true, settings_.rightHand, Quat{1, 0, 0, 0}};
  for (Component* c : world_.components())
    if (c->isActiveAndEnabled()) noteLive(*c, true);
  world_.watchLive(this, [this](Component& c, bool live) { noteLive(c, live); });
}

Autoplay::~Autoplay() { world_.unwatchLive(this); }

void Autoplay::noteLive(Component& c, bool live) {
  if (c.object().tag != settings_.targetTag) return;
  auto* r = dynamic_cast<Renderer*>(&c);
  if (!r) return;
  listInCreationOrder(targets_, *r, live);
}

std::unique_ptr<InputBackend> Autoplay::makeInputBackend() {
  return std::make_unique<AutoplayInput>([this] { think(); }, input_);
}

std::unique_ptr<HeadsetBackend> Autoplay::makeHeadsetBackend() { return std::make_unique<AutoplayHeadset>(pose_); }

TrackedRig* Autoplay::rig() {
  if (TrackedRig* r = rig_.get()) return r;
  for (Component* c : world_.components())
    if (auto* r = dynamic_cast<TrackedRig*>(c); r && r->isActiveAndEnabled()) {
      rig_ = r;
      return r;
    }
  return nullptr;
}

void Autoplay::reportPoses() {
  const TrackedRig* r = rig_.get();
  const Quat undoRig = r ? glm::inverse(r->transform().rotation()) : Quat{1, 0, 0, 0};  // found once for all three
  auto tracked = [&](Quat world) { return r ? glm::normalize(undoRig * world) : world; };
  pose_.head.rotation = tracked(head_);
  pose_.leftHand.rotation = tracked(hands_[0]);
  pose_.rightHand.rotation = tracked(hands_[1]);
}

Quat Autoplay::turnTowards(Quat from, Quat to, float dt) const {
  const float angle = angleBetween(from, to);
  const float step = settings_.turnRate * dt;
  if (angle <= step || angle < 1e-3f) return to;
  return glm::normalize(glm::slerp(from, to, step / angle));
}

// A scene has one button of each name: found once, then asked each frame whether it is on show
// (as World::find would answer, without walking the scene).
GameObject* Autoplay::button(const std::string& name) {
  auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](const auto& b) { return b.first == name; });
  GameObject* found = it != buttons_.end() ? it->second.get() : nullptr;
  for (size_t i = 0; !found && i < world_.roots().size(); ++i) found = findAnyIn(world_.roots()[i]->transform(), name);
  if (!found) return nullptr;
  if (it == buttons_.end())
    buttons_.emplace_back(name, found);
  else
    it->second = found;
  return found->activeInHierarchy() ? found : nullptr;
}

GameObject* Autoplay::buttonToClick() {
  if (quitClicked_) return nullptr;  // the application is on its way out
  if (world_.activeScene() == 0)
    return button(matchesStarted_ < settings_.matches ? settings_.startButton : settings_.quitButton);
  return button(settings_.menuButton);
}

void Autoplay::clickButton(GameObject& button, float dt) {
  TrackedRig* r = rig();
  GameObject* hand = r ? r->rightHandAnchor.get() : nullptr;
  if (!hand) return;
  const Vec3 from = hand->transform().position();
  const Quat want = lookRotation(button.transform().position() - from);
  hands_[1] = turnTowards(hands_[1], want, dt);
  head_ = turnTowards(head_, want, dt);
  bool aimed = angleBetween(hands_[1], want) < 0.5f;
  // Either trigger clicks with both lasers. A match leaves the left hand wherever its last target
  // was, perhaps on another of the game-over panel's buttons, so at game over it points at the
  // floor before the right one clicks (and stays there on the menu after).
  if (world_.activeScene() != 0) {
    const Vec3 facing = r->transform().rotation() * kForward;
    const Quat lowered = lookRotation(Vec3{0, -1, 0} + 0.3f * facing);
    hands_[0] = turnTowards(hands_[0], lowered, dt);
    aimed = aimed && angleBetween(hands_[0], lowered) < 0.5f;
  }
  aimedFor_ = aimed ? aimedFor_ + dt : 0;
  if (pressFor_ > 0) {
    pressFor_ += dt;
    if (pressFor_ >= kPress) {  // release over the button: the click
      input_.indexTrigger[1] = 0;
      pressFor_ = 0;
      clickCooldown_ = kClickCooldown;
      if (button.name == settings_.startButton) ++matchesStarted_;
      if (button.name == settings_.quitButton) quitClicked_ = true;
    }
  } else if (aimedFor_ >= kAimRest && clickCooldown_ <= 0) {
    input_.indexTrigger[1] = 1;
    pressFor_ = dt;
  }
}

void Autoplay::watchTargets(float dt) {
  size_t next = 0;  // targets keep their order from frame to frame: where the last one's follower was, plus one
  for (Renderer* r : targets_) {
    const Vec3 p = r->transform().position();
    const Handle h = r->object().handle();
    auto it = next < seen_.size() && seen_[next].object == h
                  ? seen_.begin() + static_cast<std::ptrdiff_t>(next)
                  : std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.object == h; });
    next = static_cast<size_t>(it - seen_.begin()) + 1;
    if (it == seen_.end()) {
      seen_.push_back({h, p, Vec3{0, 0, 0}, frame_});
    } else {
      if (dt > 0) it->velocity = (p - it->position) / dt;
      it->position = p;
      it->lastFrame = frame_;
    }
  }
  std::erase_if(seen_, [&](const Seen& s) { return s.lastFrame != frame_ && frame_ - s.lastFrame > kForgetFrames; });
}

void Autoplay::fight(float dt) {
  TrackedRig* r = rig();
  if (!r) return;
  GameObject* handObjects[2] = {r->leftHandAnchor.get(), r->rightHandAnchor.get()};
  GameObject* headObject = r->centerEyeAnchor.get();
  const Vec3 eye = headObject ? headObject->transform().position() : r->transform().position();
  const Vec3 facing = r->transform().rotation() * kForward;

  // The two nearest targets in front of the player and in reach, seen this frame.
  const Seen* best[2] = {nullptr, nullptr};
  float bestDistance[2] = {0, 0};
  for (const Seen& s : seen_) {
    if (s.lastFrame != frame_) continue;
    const Vec3 to = s.position - eye;
    const float d = glm::length(to);
    if (d > settings_.range || glm::dot(to, facing) < -0.2f * d) continue;
    if (!best[0] || d < bestDistance[0]) {
      best[1] = best[0], bestDistance[1] = bestDistance[0];
      best[0] = &s, bestDistance[0] = d;
    } else if (!best[1] || d < bestDistance[1]) {
      best[1] = &s, bestDistance[1] = d;
    }
  }
  const Seen* goal[2] = {best[1] ? best[1] : best[0], best[0]};  // right hand takes the nearest
  for (int hand = 0; hand < 2; ++hand) {
    input_.indexTrigger[hand] = 0;
    if (!goal[hand] || !handObjects[hand]) continue;
    const Vec3 from = handObjects[hand]->transform().position();
    // Lead the target: where it will be when a bullet gets there (two refinements suffice).
    Vec3 aim = goal[hand]->position;
    for (int i = 0; i < 2; ++i)
      aim = goal[hand]->position + goal[hand]->velocity * (glm::length(aim - from) / settings_.bulletSpeed);
    const Quat want = lookRotation(aim - from);
    hands_[hand] = turnTowards(hands_[hand], want, dt);
    if (angleBetween(hands_[hand], want) < settings_.onTarget) input_.indexTrigger[hand] = 1;
  }
  if (goal[1]) head_ = turnTowards(head_, lookRotation(goal[1]->position - eye), dt);
}

void Autoplay::think() {
  ++frame_;
  const float dt = world_.time().realDelta;
  clickCooldown_ = std::max(0.0f, clickCooldown_ - dt);
  if (world_.activeScene() != lastScene_) {  // a new scene: forget what was seen and held
    lastScene_ = world_.activeScene();
    seen_.clear();
    buttons_.clear();
    rig_ = nullptr;
    input_.indexTrigger[0] = input_.indexTrigger[1] = 0;
    pressFor_ = aimedFor_ = 0;
  }
  if (!rig()) return;
  if (GameObject* button = buttonToClick()) {
    input_.indexTrigger[0] = 0;
    clickButton(*button, dt);
  } else {
    pressFor_ = aimedFor_ = 0;
    watchTargets(dt);
    fight(dt);
  }
  reportPoses();
}

}  // namespace tf
