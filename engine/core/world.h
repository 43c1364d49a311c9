#pragma once
// The world: every scene object and component, the frame loop, delayed routines, time, scenes,
// the random generator, the log and the application's state. One thread runs it; nothing locks.
//
// One frame (step()), in this order:
//   1. systems: platform events (input, headset, online results)
//   2. systems: physics (bodies move, contact handlers run)
//   3. beforeFirstFrame of components that have not had it yet (also those made in steps 1-2;
//      one told of a contact in step 2 before its first frame has it then, just before the contact)
//   4. everyFrame, in creation order (components made during this step wait for the next frame)
//   5. delayed routines whose wait has passed (started in an earlier frame)
//   6. systems: animation
//   7. afterEveryFrame, in creation order
//   8. deferred removals; a requested scene load replaces the open scenes
//   9. systems: present (render and audio backends read the scene)
// Cost: each step walks its list once; steady frames allocate nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/events.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object_desc.h"
#include "engine/core/random.h"
#include "engine/core/scene_error.h"
#include "engine/core/system.h"
#include "engine/core/template_pool.h"
#include "engine/core/time.h"

namespace tf {

class Camera;

struct WorldOptions {
  uint64_t seed = 1;
  std::string dataDir;  // the persistent data folder; empty: the user's data directory
  bool logToStderr = true;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Log& log() { return log_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Assets& assets() { return assets_; }
  const Assets& assets() const { return assets_; }
  Events& events() { return events_; }
  const std::string& dataDir() const { return dataDir_; }

  // Objects.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  GameObject* find(std::string_view name) const;      // the first active object of that name
  GameObject* findPath(std::string_view path) const;  // "/Root/Child", active or not
  GameObject* mainCamera() const;
  const std::vector<GameObject*>& roots() const { return roots_; }

  // Removal takes the object and everything beneath it; its components' routines are dropped.
  void removeNow(GameObject& object);           // gone at once: references read as none
  void removeAtEndOfFrame(GameObject& object);  // gone in step 8 of this frame
  void removeComponent(Component& component);   // at once
  void keepAcrossLoads(GameObject& object);     // its root survives scene loads

  // Templates. A clone comes from its template's pool (template_pool.h): a scene's pools are
  // made when it loads, `count` copies of each template its data names (SceneDesc::pools), and
  // a template of no pool gets one at its first clone. A pool with no copy ready builds one,
  // which allocates: freshClones() counts those since the scene loaded, with the clones of
  // templates that cannot be pooled (built afresh every time, as a component type whose state
  // cannot be copied makes them).
  GameObject& clone(const Template& source, Vec3 position, Quat rotation);
  GameObject& clone(const Template& source, Vec3 position);  // with the template's own rotation
  // A clone put under `parent` at once, keeping the world pose it was made at. Its "cloned" event
  // names the path it ends up at beside the one it was made at.
  GameObject& clone(const Template& source, Vec3 position, Quat rotation, Transform& parent);
  void makePool(const Template& source, int count);  // adds `count` ready copies
  int readyCopies(const Template& source) const;     // in its pool, not in the scene
  int pooledCopies(const Template& source) const;    // ready or in the scene
  int freshClones() const { return freshClones_; }
  // Builds a described tree (at `pose` in the world, else at its described local pose);
  // references resolve against the description's own paths.
  struct Pose {
    Vec3 position;
    Quat rotation;
  };
  GameObject& build(const ObjectDesc& desc, Transform* parent, std::string_view fileName, const Pose* pose = nullptr);
  // Several roots of one file at once, so that their references may cross between them.
  std::vector<GameObject*> build(std::span<const ObjectDesc> descs, Transform* parent, std::string_view fileName,
                                 const Pose* pose = nullptr);

  // Scenes: the build list, index 0 the menu, 1 the game.
  void setBuildList(std::vector<std::shared_ptr<const SceneDesc>> scenes);
  int buildListSize() const { return static_cast<int>(buildList_.size()); }
  const SceneDesc* scene(int index) const;
  int sceneIndex(std::string_view name) const;  // -1 when no scene of the build list has that name
  void loadScene(int buildIndex);               // replaces the open scenes at the end of this frame
  bool loadScene(std::string_view name);        // false (and a log line) for a name not in the build list
  void openScene(int buildIndex);               // replaces the open scenes now (start-up)
  int activeScene() const { return activeScene_; }

  // The frame.
  void step(float realDeltaSeconds);

  // Delayed routines; see Component::startRoutine.
  void startRoutine(Component& owner, const char* name, float waitSeconds, std::function<void()> action);
  size_t pendingRoutines() const { return routines_.size(); }

  // Application.
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void notifyPause(bool paused);
  void notifyQuit();

  // Systems, run at their frame steps in the order added.
  template <class S>
  S& addSystem(std::unique_ptr<S> system) {
    S& ref = *system;
    systems_.push_back({typeNumberOf<S>(), std::move(system)});
    return ref;
  }
  template <class S>
  S* system() const {
    const int type = typeNumberOf<S>();
    for (auto& s : systems_)
      if (s.type == type) return static_cast<S*>(s.system.get());
    return nullptr;
  }

  // Every component, in creation order; removed ones stay flagged removed() until step 8.
  const std::vector<Component*>& components() const { return components_; }
  template <class T>
  int countActive() const {
    int n = 0;
    for (Component* c : components_)
      if (c->isActiveAndEnabled() && dynamic_cast<T*>(c)) ++n;
    return n;
  }
  // countActive<T>() > n, answered from the newest component back and stopping at the answer:
  // each of many copies arriving in one scene decides in a step or two.
  template <class T>
  bool activeMoreThan(int n) const {
    for (auto it = components_.rbegin(); it != components_.rend(); ++it)
      if ((*it)->isActiveAndEnabled() && dynamic_cast<T*>(*it) && --n < 0) return true;
    return false;
  }

  // Runs `fn` as handler `what` of `component`. A SceneError is logged with the component and its
  // object and ends just this handler. Any other exception is a programming error (check.h): it
  // stops the run in a debug build and under the tests, and is logged as one in a release build.
  template <class F>
  void guarded(Component& component, const char* what, F&& fn) {
    try {
      fn();
    } catch (const SceneError& e) {
      reportSceneError(component, what, e.what());
    } catch (const std::exception& e) {
      reportProgrammingError(component, what, e);
    }
  }
  void reportSceneError(Component& component, const char* what, const char* message);
  void reportProgrammingError(Component& component, const char* what, const std::exception& error);
  // Runs the component's beforeFirstFrame now if it is due and has not run: a handler that an
  // engine module calls outside the frame's own order (a contact) never finds it unprepared.
  void ensureStarted(Component& component);
  int sceneErrors() const { return sceneErrors_; }

  // Keeps the list behind mainCamera(): a camera tells the world when it goes live and when not.
  void cameraLive(Camera& camera, bool live);

  // Calls `watcher(component, live)` whenever a component starts (true) or stops (false) being
  // active and enabled: made, shown, hidden, removed. What follows a few kinds of component (the
  // autoplay player's targets) keeps its own list from these calls instead of walking every
  // component each frame. `owner` names the watcher for unwatchLive; the calls cost nothing in
  // frames where nothing is made, shown, hidden or removed.
  using LiveWatcher = std::function<void(Component&, bool live)>;
  void watchLive(const void* owner, LiveWatcher watcher);
  void unwatchLive(const void* owner);

  // Once followMoves() has been called, every object whose transform changes (pose, parent, layer)
  // and that has followers on it or beneath it (Transform::addFollowers) goes on a list, once, and
  // takeMoved(fn) calls fn(object) for each still there and empties it: what follows poses
  // (physics) looks at what moved instead of at everything. What lies beneath a moved object
  // moved with it and is not listed for that.
  void followMoves() { followMoves_ = true; }
  template <class F>
  void takeMoved(F&& fn) {
    for (size_t i = 0; i < moved_.size(); ++i)  // fn may move more: index loop
      if (auto* o = static_cast<GameObject*>(things_.find(moved_[i]))) {
        o->transform().moveNoted_ = false;
        fn(*o);
      }
    moved_.clear();
  }

 private:
  friend class GameObject;
  friend class Transform;
  void noteMoved(Transform& transform);
  friend class Component;

  struct Routine {
    Handle owner;
    const char* name;
    double wait;
    double elapsed;
    int64_t startFrame;
    std::function<void()> action;
  };

  Handle allocate(SceneThing& thing, std::unique_ptr<GameObject> owned);
  void release(Handle handle);
  void registerComponent(Component& component);
  void noteRemoved(const Component& component);  // components_ drops it at the end of the frame
  void attachRoot(GameObject& object);
  void detachRoot(GameObject& object);
  void removeTree(GameObject& object);
  GameObject& makeClone(const Template& source, const Pose& pose);
  TemplatePool* findPool(const Template& source) const;  // nullptr until it has one
  TemplatePool& poolOf(const Template& source);          // made at its first use
  PooledCopy& buildCopy(TemplatePool& pool);
  void revive(PooledCopy& copy);
  void unlistRemoved(Component& component);
  bool intact(const PooledCopy& copy) const;
  void handBack(PooledCopy& copy);  // its objects become ordinary ones of the world
  void dropPools();
  GameObject& buildObjects(const ObjectDesc& desc, Transform* parent, const std::string& parentPath,
                           std::vector<std::pair<std::string, GameObject*>>& built,
                           std::vector<std::pair<const ComponentDesc*, Component*>>& made);
  void readFields(const std::vector<std::pair<std::string, GameObject*>>& built,
                  const std::vector<std::pair<const ComponentDesc*, Component*>>& made, std::string_view fileName);
  void tell(Component& component);  // runs onCreate / onEnabled / onDisabled as its state changed
  void tellTree(GameObject& object);
  void tellCloned(const Template& source, const std::string& madeAt, const GameObject& clone, const Pose& pose);
  void runStarts();
  void runEveryFrame(bool after);
  void runRoutines();
  void endOfFrame();
  void replaceScenes(int buildIndex);

  WorldOptions options_;
  std::string dataDir_;
  Log log_;
  Time time_;
  Random random_;
  Assets assets_;
  Events events_;

  ThingTable things_;
  std::vector<std::unique_ptr<GameObject>> owned_;  // by handle index: the world owns its objects
  std::vector<uint32_t> freeSlots_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;
  // The live components that may have an everyFrame / afterEveryFrame handler, in creation
  // order: one joins when it becomes active and enabled, leaves when it stops being so, and
  // leaves for good once found to have no such handler. What is hidden costs a frame nothing.
  std::vector<Component*> everyFrameList_;
  std::vector<Component*> afterEveryFrameList_;
  std::vector<Camera*> cameras_;  // the live ones, in creation order
  std::vector<std::pair<const void*, LiveWatcher>> liveWatchers_;
  bool followMoves_ = false;
  std::vector<Handle> moved_;  // objects whose transform changed since takeMoved
  uint64_t nextCreationOrder_ = 0;
  std::vector<Component*> pendingStarts_;
  std::vector<Handle> pendingRemovals_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<GameObject*> objectsWithRemovedComponents_;
  bool componentsToCompact_ = false;
  uint64_t firstRemoved_ = UINT64_MAX;  // the earliest creation order among them
  std::vector<Routine> routines_;
  std::vector<std::unique_ptr<TemplatePool>> pools_;  // of the open scene
  int freshClones_ = 0;

  struct SystemEntry {
    int type;  // typeNumberOf the system's class
    std::unique_ptr<System> system;
  };
  std::vector<SystemEntry> systems_;

  std::vector<std::shared_ptr<const SceneDesc>> buildList_;
  int pendingScene_ = -1;
  int activeScene_ = -1;

  bool stepping_ = false;  // inside step()
  bool quitRequested_ = false;
  int sceneErrors_ = 0;
};

std::string defaultDataDir();

}  // namespace tf
