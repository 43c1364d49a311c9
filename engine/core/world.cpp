/*
 * Holds the objects, components and scenes of a running game and carries them through frames. Each
 * thing sits in a slot with a generation, so a handle to something removed no longer matches.
 * Building creates the whole tree, reads its fields, prepares the components and only then tells
 * them they are live; tell also keeps the handler lists in step with that state. step runs
 * systems, starts, handlers and routines in a fixed order. Removal works at once, but memory is
 * freed in endOfFrame, so a handler can remove its own object and still return.
 */
#include "engine/core/world.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/camera.h"
#include "engine/core/check.h"

namespace tf {

namespace {
// Waits that are whole multiples of the frame time land on the expected frame despite rounding.
constexpr double kWaitTolerance = 1e-6;  // s
}  // namespace

// A variable that is set but empty counts as unset. The last resort is a path relative to the
// working directory.
std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tidefire";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/tidefire";
  return "tidefire-data";
}

// The later initialisers read options_ because the parameter has been moved from, so options_ has
// to be declared before dataDir_ and random_ in the class.
World::World(WorldOptions options)
    : options_(std::move(options)),
      dataDir_(options_.dataDir.empty() ? defaultDataDir() : options_.dataDir),
      random_(options_.seed) {
  log_.setToStderr(options_.logToStderr);
  // Room for a busy scene, so that steady frames never grow these lists.
  things_.entries.reserve(4096);
  owned_.reserve(4096);
  components_.reserve(4096);
  everyFrameList_.reserve(4096);
  afterEveryFrameList_.reserve(4096);
  pendingStarts_.reserve(256);
  pendingRemovals_.reserve(256);
  graveyard_.reserve(256);
  objectsWithRemovedComponents_.reserve(64);
  freeSlots_.reserve(4096);
  roots_.reserve(1024);
  routines_.reserve(512);
  moved_.reserve(4096);
}

World::~World() {
  // Objects go first so that components can still reach the systems while they are torn down.
  for (auto& object : owned_) object.reset();
  // Pools and the graveyard hold objects as well, so they are emptied before the systems too.
  pools_.clear();
  graveyard_.clear();
  systems_.clear();
}

// ---- Slots ----

Handle World::allocate(SceneThing& thing, std::unique_ptr<GameObject> owned) {
  // things_.entries and owned_ run in parallel and must grow together. `owned` is null for a thing
  // that something else owns, such as a component held by its object.
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(things_.entries.size());
    things_.entries.emplace_back();
    owned_.emplace_back();
  }
  // Taken only after the possible emplace_back, which may move the entries.
  ThingTable::Entry& entry = things_.entries[index];
  entry.thing = &thing;
  owned_[index] = std::move(owned);
  thing.world_ = this;
  thing.table_ = &things_;
  thing.handle_ = {index, entry.generation};
  return thing.handle_;
}

void World::release(Handle h) {
  ThingTable::Entry& entry = things_.entries[h.index];
  entry.thing = nullptr;
  // Slot 7 released at generation 3 is next handed out as {7, 4}, so an old {7, 3} no longer
  // matches. A counter that wraps goes to 1 and skips 0.
  if (++entry.generation == 0) entry.generation = 1;
  // The object may have a handler running right now, so its memory waits here until endOfFrame.
  // Components have no owned entry and stay in their object's list.
  if (owned_[h.index]) graveyard_.push_back(std::move(owned_[h.index]));
  freeSlots_.push_back(h.index);
}

// ---- Objects ----

GameObject& World::createObject(std::string name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>();
  GameObject& object = *owned;
  object.name = std::move(name);
  allocate(object, std::move(owned));
  object.transform_.parent_ = parent ? &parent->transform() : nullptr;
  // Only the parent's state counts here; buildObjects works it out again after setting the
  // object's own flag.
  object.activeInHierarchy_ = !parent || parent->activeInHierarchy_;
  if (parent)
    parent->transform().addChild(object.transform());
  else
    roots_.push_back(&object);
  return object;
}

void World::attachRoot(GameObject& object) { roots_.push_back(&object); }

// Erasing keeps the other roots in order, which is the order find and findPath search in. A root
// that is not listed is ignored.
void World::detachRoot(GameObject& object) {
  auto it = std::find(roots_.begin(), roots_.end(), &object);
  if (it != roots_.end()) roots_.erase(it);
}

namespace {
// Depth first, the object before its children. An inactive object ends the search of its branch,
// so active objects beneath it are not found either.
GameObject* findIn(const Transform& t, std::string_view name) {
  const GameObject& o = t.object();
  if (!o.activeSelf()) return nullptr;
  if (o.name == name) return const_cast<GameObject*>(&o);
  for (Transform* child : t.children())
    if (GameObject* hit = findIn(*child, name)) return hit;
  return nullptr;
}
}  // namespace

GameObject* World::find(std::string_view name) const {
  for (GameObject* root : roots_)
    if (GameObject* hit = findIn(root->transform(), name)) return hit;
  return nullptr;
}

// Unlike find, this also reaches inactive objects. For "/Arena/Gate" the first part spans
// positions 1 to 5 and the second 7 to 10; pos then becomes 12, past the size of 11, and the loop
// ends. Among siblings of one name only the first is followed, with no return to the others if the
// rest of the path fails there.
GameObject* World::findPath(std::string_view path) const {
  if (path.empty() || path.front() != '/') return nullptr;
  GameObject* current = nullptr;
  size_t pos = 1;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    GameObject* next = nullptr;
    if (!current) {
      for (GameObject* r : roots_)
        if (r->name == part) {
          next = r;
          break;
        }
    } else {
      for (Transform* t : current->transform().children())
        if (t->object().name == part) {
          next = &t->object();
          break;
        }
    }
    if (!next) return nullptr;
    current = next;
    pos = end + 1;
  }
  return current;
}

// The list is in creation order, so of several live main cameras the one created first answers.
GameObject* World::mainCamera() const {
  for (Camera* cam : cameras_)
    if (cam->mainCamera && cam->isActiveAndEnabled()) return &cam->object();
  return nullptr;
}

void World::cameraLive(Camera& camera, bool live) { listInCreationOrder(cameras_, camera, live); }

void World::noteMoved(Transform& t) {
  if (!followMoves_) return;  // nothing follows poses in this world
  t.moveNoted_ = true;
  // A handle and not a pointer, since the object may be removed before the list is read.
  moved_.push_back(t.object().handle());
}

// The owner is only a key for unwatchLive and is never dereferenced. A watcher must not add or
// drop watchers while it runs, because tell is looping over this list.
void World::watchLive(const void* owner, LiveWatcher watcher) { liveWatchers_.emplace_back(owner, std::move(watcher)); }

void World::unwatchLive(const void* owner) {
  std::erase_if(liveWatchers_, [owner](const auto& w) { return w.first == owner; });
}

void World::removeNow(GameObject& object) {
  if (object.removed_) return;
  // Reported before the object is unlinked, while its path still includes its parents.
  if (events_.on()) events_.emit(time_.frame, "removed", {{"object", object.path()}});
  // A pooled clone goes back to its pool when its root goes (parts removed before it come back
  // with it); one that code has changed in shape (objects moved in or out, components added)
  // leaves the pool for good.
  PooledCopy* copy = object.pooledIn_;
  if (copy && &object != copy->objects.front().get()) copy = nullptr;  // a part: the root brings it back
  if (copy && !intact(*copy)) {
    handBack(*copy);
    copy = nullptr;
  }
  if (Transform* parent = object.transform_.parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &object.transform_));
    // The parent's tally includes the followers in this branch, so a branch with 3 of them passes
    // -3 as it leaves.
    parent->addFollowers(-object.transform_.followersBeneath_);
    object.transform_.parent_ = nullptr;
  } else {
    detachRoot(object);
  }
  // The object is already unlinked here, so handlers that run during the removal find it without a
  // parent.
  removeTree(object);
  // Handed back only after the whole tree is removed; otherwise a handler that clones the same
  // template during the removal could be given this half-removed copy.
  if (copy) copy->pool->ready.push_back(copy);
}

void World::removeTree(GameObject& object) {
  object.removed_ = true;
  for (auto& c : object.components_) {
    // removeComponent has already released this one's slot. A second release would put the slot on
    // the free list twice, and two things would then share it.
    if (c->removed_) continue;
    c->removed_ = true;
    tell(*c);
    noteRemoved(*c);
    release(c->handle());
  }
  for (Transform* child : object.transform_.children_) removeTree(child->object());
  // Released last, so that the object's handle still resolves while the handlers of its components
  // and children run.
  release(object.handle());
}

// The flag keeps an object from being listed twice. The list holds handles, so one that removeNow
// takes earlier in the frame is simply not found later.
void World::removeAtEndOfFrame(GameObject& object) {
  if (object.removed_ || object.removeAtEndOfFrame_) return;
  object.removeAtEndOfFrame_ = true;
  pendingRemovals_.push_back(object.handle());
}

void World::removeComponent(Component& component) {
  if (component.removed_) return;
  // Set before tell, so a handler that removes the same component again returns at once.
  component.removed_ = true;
  tell(component);
  noteRemoved(component);
  release(component.handle());
  // A plain pointer will do: endOfFrame goes through this list before it clears the graveyard.
  objectsWithRemovedComponents_.push_back(&component.object());
}

void World::noteRemoved(const Component& component) {
  componentsToCompact_ = true;
  // Removing orders 90, 40 and 70 leaves 40, the point from which endOfFrame has to compact the
  // list.
  firstRemoved_ = std::min(firstRemoved_, component.creationOrder_);
}

void World::keepAcrossLoads(GameObject& object) {
  GameObject* root = &object;
  while (root->parent()) root = root->parent();
  // replaceScenes looks at roots only, so the mark goes on the root and the whole tree stays. It
  // is the root at the time of the call that is marked; moving the object elsewhere later does not
  // take the mark along.
  root->survivesLoads_ = true;
}

// ---- Components ----

void World::registerComponent(Component& c) {
  allocate(c, nullptr);
  if (c.typeNumber_ == 0) c.typeNumber_ = typeNumber(typeid(c));
  // Numbers only go up, so appending here keeps components_ sorted, which the binary search in
  // endOfFrame depends on.
  c.creationOrder_ = nextCreationOrder_++;
  components_.push_back(&c);
  pendingStarts_.push_back(&c);
}

// Brings a component up to date after anything that may have changed whether it is live. It
// compares the present state with the one last told, so calling it again without a change does
// nothing.
void World::tell(Component& c) {
  const bool live = c.isActiveAndEnabled();
  if (live == c.live_) return;
  // State and lists are settled before any handler runs, so a handler that shows, hides or removes
  // things causes nested calls that start from the right state.
  c.live_ = live;
  if (c.hasEveryFrame_) listInCreationOrder(everyFrameList_, c, live);
  if (c.hasAfterEveryFrame_) listInCreationOrder(afterEveryFrameList_, c, live);
  for (auto& [owner, watcher] : liveWatchers_) watcher(c, live);
  // Back on the list of starts it left while hidden, in creation order like the rest.
  if (live && !c.started_) listInCreationOrder(pendingStarts_, c, true);
  if (live) {
    // onCreate waits until the component is first live, so one built hidden gets it when it is
    // first shown. The flag goes up before the call, so a nested tell cannot create it again. A
    // component that never went live is not told that it was disabled.
    if (!c.created_) {
      c.created_ = true;
      guarded(c, "on create", [&] { c.onCreate(); });
      if (!c.isActiveAndEnabled()) return;  // onCreate removed or hid it
    }
    guarded(c, "on enabled", [&] { c.onEnabled(); });
  } else if (c.created_) {
    guarded(c, "on disabled", [&] { c.onDisabled(); });
  }
}

void World::tellTree(GameObject& object) {
  // Handlers may add components or children, which can move the vectors, so both loops go by index
  // and also reach what was added.
  for (size_t i = 0; i < object.components_.size(); ++i) tell(*object.components_[i]);
  for (size_t i = 0; i < object.transform_.children_.size(); ++i) tellTree(object.transform_.children_[i]->object());
}

// The error is counted and logged whether or not events are on, and the game goes on. A component
// not yet placed on an object is shown with "?" for a path.
void World::reportSceneError(Component& c, const char* what, const char* message) {
  ++sceneErrors_;
  const std::string objectPath = c.object_ ? c.object_->path() : std::string("?");
  log_.error("scene error: " + std::string(c.typeName()) + " on " + objectPath + " (" + what + "): " + message);
  if (events_.on())
    events_.emit(
        time_.frame, "scene-error",
        {{"component", std::string(c.typeName())}, {"object", objectPath}, {"handler", what}, {"message", message}});
}

void World::reportProgrammingError(Component& c, const char* what, const std::exception& error) {
  const std::string objectPath = c.object_ ? c.object_->path() : std::string("?");
  int status = 0;
  // The demangled name is allocated with malloc and has to be freed here; it is copied into `kind`
  // first. If demangling fails the raw name is used, and freeing null does nothing.
  char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  const std::string kind = status == 0 && demangled ? demangled : typeid(error).name();
  std::free(demangled);
  const std::string text =
      std::string(c.typeName()) + " on " + objectPath + " (" + what + "): " + kind + ": " + error.what();
  if (programmingErrorsStop()) {
    // abort runs no destructors, so the text goes straight to stderr beforehand.
    std::fprintf(stderr, "tidefire: programming error in %s\n", text.c_str());
    std::abort();
  }
  log_.error("programming error: " + text);
  if (events_.on())
    events_.emit(time_.frame, "programming-error",
                 {{"component", std::string(c.typeName())},
                  {"object", objectPath},
                  {"handler", what},
                  {"kind", kind},
                  {"message", error.what()}});
}

// ---- Building from descriptions ----

namespace {

// Resolves the paths of one description against the objects built from it. Paths, and each
// object's components by type, are indexed on first use, so that a reference costs the same
// however large the tree; of two objects with one path the first built answers, as ever.
class BuildResolver : public Resolver {
 public:
  BuildResolver(World& world, const std::vector<std::pair<std::string, GameObject*>>& built) : world_(world) {
    paths_.reserve(built.size());
    for (const auto& [path, object] : built) paths_.try_emplace(path, object);
  }
  bool object(std::string_view path, GameObject*& out) const override {
    auto it = paths_.find(path);
    if (it == paths_.end()) return false;
    out = it->second;
    return true;
  }
  bool component(std::string_view path, std::string_view type, int nth, Component*& out) const override {
    GameObject* o = nullptr;
    if (!object(path, o)) return false;
    // The index of an object is made once, at the first reference to it, and leaves out removed
    // components. Numbering runs within one type: on an object with Door, Light, Door, the path
    // ending in Door[1] means the third component. Names must match exactly, so a base class name
    // does not find a derived type.
    auto [it, fresh] = components_.try_emplace(o);
    if (fresh)
      for (const auto& c : o->components())
        if (!c->removed()) it->second[c->typeName()].push_back(c.get());
    auto ofType = it->second.find(type);
    if (ofType == it->second.end() || nth < 0 || static_cast<size_t>(nth) >= ofType->second.size()) return false;
    out = ofType->second[static_cast<size_t>(nth)];
    return true;
  }
  bool asset(std::type_index kind, std::string_view name, const void*& out) const override {
    out = world_.assets().find(kind, name);
    return out != nullptr;
  }

 private:
  // Lets the map be searched with a string_view without building a string for each lookup; the
  // standard gives both the same hash for the same text.
  struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  World& world_;
  std::unordered_map<std::string, GameObject*, PathHash, std::equal_to<>> paths_;
  // Mutable because the Resolver interface is const while the index fills on demand. The inner
  // keys only view the text of typeName(), which must outlast the resolver.
  mutable std::unordered_map<const GameObject*, std::unordered_map<std::string_view, std::vector<Component*>>>
      components_;
};

}  // namespace

// Creates parents before children and notes each object and component in that order, without
// reading fields or telling anyone. Paths start at the description and not at the world: a root
// Gate with a child Hinge gives "/Gate" and "/Gate/Hinge" even when built under a parent.
GameObject& World::buildObjects(const ObjectDesc& d, Transform* parent, const std::string& parentPath,
                                std::vector<std::pair<std::string, GameObject*>>& built,
                                std::vector<std::pair<const ComponentDesc*, Component*>>& made) {
  GameObject& o = createObject(d.name, parent ? &parent->object() : nullptr);
  o.active_ = d.active;
  o.refreshActiveInHierarchy();  // no children yet
  o.tag = d.tag;
  o.setLayer(d.layer);
  o.transform().localPosition = d.position;
  o.transform().localRotation = d.rotation;
  o.transform().localScale = d.scale;
  const std::string path = parentPath + "/" + d.name;
  built.emplace_back(path, &o);
  for (const ComponentDesc& cd : d.components) {
    std::unique_ptr<Component> c = cd.type->make();
    // Stays valid after the move below, as the list holds pointers and its growth does not move
    // the component itself.
    Component& ref = *c;
    ref.object_ = &o;
    ref.type_ = cd.type;
    ref.enabled_ = cd.enabled;
    o.components_.push_back(std::move(c));
    registerComponent(ref);
    made.emplace_back(&cd, &ref);
  }
  for (const ObjectDesc& child : d.children) buildObjects(child, &o.transform(), path, built, made);
  return o;
}

void World::readFields(const std::vector<std::pair<std::string, GameObject*>>& built,
                       const std::vector<std::pair<const ComponentDesc*, Component*>>& made,
                       std::string_view fileName) {
  // Every object of the description exists by now, so a field may refer to something that comes
  // later in the tree. A field that cannot be read is logged and the rest are still read.
  BuildResolver resolver(*this, built);
  for (auto& [cd, c] : made)
    for (const FieldDesc& f : cd->fields) {
      std::string error;
      if (!f.field->read(c, f.value, resolver, error))
        log_.error(std::string(fileName) + ": " + f.place + ": " + error);
    }
  // A separate pass, so prepare may rely on the fields of every other component in the build
  // having been read.
  for (auto& [cd, c] : made) c->prepare();
}

GameObject& World::build(const ObjectDesc& desc, Transform* parent, std::string_view fileName, const Pose* pose) {
  return *build(std::span<const ObjectDesc>(&desc, 1), parent, fileName, pose).front();
}

std::vector<GameObject*> World::build(std::span<const ObjectDesc> descs, Transform* parent, std::string_view fileName,
                                      const Pose* pose) {
  std::vector<std::pair<std::string, GameObject*>> built;
  std::vector<std::pair<const ComponentDesc*, Component*>> made;
  std::vector<GameObject*> roots;
  for (const ObjectDesc& d : descs) roots.push_back(&buildObjects(d, parent, "", built, made));
  // Placed before fields are read and handlers run, so components see the final position from the
  // start. The pose is in world space and replaces the position and rotation of each root's
  // description.
  if (pose)
    for (GameObject* r : roots) r->transform().setPositionAndRotation(pose->position, pose->rotation);
  readFields(built, made, fileName);
  // Components learn they exist only once the whole tree and its fields are in place.
  for (GameObject* r : roots)
    if (!r->removed_) tellTree(*r);
  // A root that a handler removed in the meantime is still returned; its memory lasts until
  // endOfFrame.
  return roots;
}

// A clone from the template's pool (or built afresh), at `pose` in the world, told it exists.
GameObject& World::makeClone(const Template& source, const Pose& pose) {
  TemplatePool& pool = poolOf(source);
  if (!pool.poolable) {
    ++freshClones_;
    return build(source.root, nullptr, source.file, &pose);
  }
  PooledCopy* copy = nullptr;
  if (!pool.ready.empty()) {
    copy = pool.ready.back();
    // Taken off the list before any handler runs, so a handler that clones the same template gets
    // another copy.
    pool.ready.pop_back();
    revive(*copy);
  } else {
    ++freshClones_;
    copy = &buildCopy(pool);
  }
  GameObject& made = *copy->objects.front();
  // Placed before tellTree, so onCreate and onEnabled already see the pose asked for.
  made.transform().setPositionAndRotation(pose.position, pose.rotation);
  tellTree(made);
  return made;
}

GameObject& World::clone(const Template& source, Vec3 position, Quat rotation) {
  const Pose pose{position, rotation};
  GameObject& o = makeClone(source, pose);
  // The event carries the pose that was asked for, even if the clone's own handlers have moved it
  // since.
  if (events_.on()) tellCloned(source, o.path(), o, pose);
  return o;
}

GameObject& World::clone(const Template& source, Vec3 position, Quat rotation, Transform& parent) {
  const Pose pose{position, rotation};
  GameObject& o = makeClone(source, pose);
  const std::string madeAt = events_.on() ? o.path() : std::string();
  // The clone's handlers have already run while it was a root. The pose given is a world pose and
  // not an offset from the parent, so it is kept across the move.
  o.transform().setParent(&parent, /*keepWorldPose=*/true);
  if (events_.on()) tellCloned(source, madeAt, o, pose);
  return o;
}

// "object" is where the clone was made (a root), "path" where it is once placed.
void World::tellCloned(const Template& source, const std::string& madeAt, const GameObject& clone, const Pose& pose) {
  events_.emit(time_.frame, "cloned",
               {{"template", source.name},
                {"object", madeAt},
                {"position", FieldCodec<Vec3>::write(pose.position)},
                {"rotation", FieldCodec<Vec3>::write(eulerDegreesFromQuat(pose.rotation))},
                {"path", clone.path()}});
}

GameObject& World::clone(const Template& source, Vec3 position) {
  return clone(source, position, source.root.rotation);
}

// ---- Scenes ----

void World::setBuildList(std::vector<std::shared_ptr<const SceneDesc>> scenes) { buildList_ = std::move(scenes); }

const SceneDesc* World::scene(int index) const {
  return index >= 0 && index < buildListSize() ? buildList_[static_cast<size_t>(index)].get() : nullptr;
}

int World::sceneIndex(std::string_view name) const {
  for (int i = 0; i < buildListSize(); ++i)
    if (buildList_[static_cast<size_t>(i)]->name == name) return i;
  return -1;
}

// Only notes the index; endOfFrame does the replacing, once the frame's handlers are done. Of
// several calls in one frame the last valid one counts.
void World::loadScene(int buildIndex) {
  if (!scene(buildIndex)) {
    log_.error("no scene at build index " + std::to_string(buildIndex));
    return;
  }
  pendingScene_ = buildIndex;
  if (events_.on())
    events_.emit(time_.frame, "scene-load", {{"index", buildIndex}, {"scene", scene(buildIndex)->name}});
}

bool World::loadScene(std::string_view name) {
  const int index = sceneIndex(name);
  if (index < 0) {
    log_.error("no scene named \"" + std::string(name) + "\" in the build list");
    return false;
  }
  loadScene(index);
  return true;
}

// Replaces the scene at once, where loadScene waits for the end of the frame.
void World::openScene(int buildIndex) {
  if (!scene(buildIndex)) {
    log_.error("no scene at build index " + std::to_string(buildIndex));
    return;
  }
  replaceScenes(buildIndex);
}

void World::replaceScenes(int buildIndex) {
  const SceneDesc& desc = *scene(buildIndex);
  // Collected first because removeNow erases from roots_. If a handler removes another of these
  // roots, the later removeNow sees its flag and returns.
  std::vector<GameObject*> leaving;
  for (GameObject* r : roots_)
    if (!r->survivesLoads_) leaving.push_back(r);
  for (GameObject* r : leaving) removeNow(*r);
  // Must follow the removals, which hand pooled copies back to their pools.
  dropPools();
  freshClones_ = 0;
  activeScene_ = buildIndex;
  // Pools are filled before the scene is built, so that handlers which clone during the build can
  // already draw on them.
  for (const PoolDesc& p : desc.pools) makePool(*p.source, p.count);
  build(desc.roots, nullptr, desc.file);
  if (events_.on()) events_.emit(time_.frame, "scene-replaced", {{"index", buildIndex}, {"scene", desc.name}});
}

// ---- Routines ----

void World::startRoutine(Component& owner, const char* name, float waitSeconds, std::function<void()> action) {
  // Started between frames (by a test or a tool), it counts from the next frame on.
  const int64_t startFrame = stepping_ ? time_.frame : time_.frame - 1;
  // Started in frame 10, a routine is passed over in that frame and gains its first time in frame
  // 11. Between frames the counter already reads 11, so 10 is stored and the effect is the same.
  routines_.push_back({owner.handle(), name, waitSeconds, 0.0, startFrame, std::move(action)});
}

void World::runRoutines() {
  const size_t count = routines_.size();  // routines started now wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    Routine& r = routines_[i];
    if (!r.action) continue;
    auto* owner = static_cast<Component*>(things_.find(r.owner));
    if (!owner) {
      r.action = nullptr;  // its object is gone: dropped without acting
      continue;
    }
    if (r.startFrame == time_.frame) continue;
    // Counts scaled time, so waits stand still while the time scale is 0.
    r.elapsed += time_.delta;
    // With a wait of 0.5, an elapsed time of 0.4999999 is let through, because adding the
    // tolerance takes it past 0.5.
    if (r.elapsed + kWaitTolerance < r.wait) continue;
    std::function<void()> action = std::move(r.action);
    // A moved-from function may hold anything, so it is cleared explicitly; the sweep below goes
    // by empty actions.
    r.action = nullptr;
    guarded(*owner, r.name, action);  // may start routines: `r` is not used after this
  }
  std::erase_if(routines_, [](const Routine& r) { return !r.action; });
}

// ---- The frame ----

void World::ensureStarted(Component& c) {
  // Starts one component ahead of its turn; runStarts then skips it. The flag is set before the
  // call, so two components that ask for each other's start do not go round in circles.
  if (c.started_ || c.removed_ || !c.isActiveAndEnabled()) return;
  c.started_ = true;
  guarded(c, "before the first frame", [&c] { c.beforeFirstFrame(); });
}

// A component appended by a start is started in this same pass. One inserted behind the index is
// not reached, but it stays listed and is started in the next pass.
void World::runStarts() {
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {  // starts may add components: index loop
    Component* c = pendingStarts_[i];
    if (c->removed_ || c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    guarded(*c, "before the first frame", [c] { c->beforeFirstFrame(); });
  }
  // A hidden one leaves too: it comes back when it is shown (tell), so that what stays hidden
  // costs nothing here.
  std::erase_if(pendingStarts_, [](Component* c) { return c->removed_ || c->started_ || !c->live_; });
}

void World::runEveryFrame(bool after) {
  std::vector<Component*>& list = after ? afterEveryFrameList_ : everyFrameList_;
  const uint64_t madeBefore = nextCreationOrder_;  // components made now wait for the next frame
  size_t i = 0;
  while (i < list.size()) {
    Component* c = list[i];
    if (c->creationOrder_ >= madeBefore) break;  // the list is in creation order: the rest are new
    // One that went live after runStarts is listed but not started; it is passed over so that
    // beforeFirstFrame always comes before its first handler.
    if (!c->started_ || !c->enabled_ || c->removed_ || !c->object_->activeInHierarchy()) {
      ++i;
      continue;
    }
    // With orders 3, 5, 8 listed, suppose the handler of 5 removes both 3 and 5. The list is then
    // just 8 and the old index points past its end; searching for the first order above 5 gives
    // index 0, so 8 still runs.
    const uint64_t order = c->creationOrder_;  // a handler that removes and clones may renumber it
    if (after) {
      guarded(*c, "after every frame", [c] { c->afterEveryFrame(); });
      if (!c->hasAfterEveryFrame_) listInCreationOrder(list, *c, false);  // never called again
    } else {
      guarded(*c, "every frame", [c] { c->everyFrame(); });
      if (!c->hasEveryFrame_) listInCreationOrder(list, *c, false);
    }
    // The handler may have shown, hidden or removed components, this one too: the next to run is
    // the first listed after it in creation order.
    if (i < list.size() && list[i] == c)
      ++i;
    else
      i = static_cast<size_t>(
          std::upper_bound(list.begin(), list.end(), order,
                           [](uint64_t order, const Component* o) { return order < o->creationOrder_; }) -
          list.begin());
  }
}

// The order matters: removals, then a scene change, then the lists drop what is gone, and memory
// last. The first loop goes by index because a handler may ask for more removals, which are
// carried out in the same pass.
void World::endOfFrame() {
  for (size_t i = 0; i < pendingRemovals_.size(); ++i)
    if (auto* o = static_cast<GameObject*>(things_.find(pendingRemovals_[i]))) removeNow(*o);
  pendingRemovals_.clear();

  if (pendingScene_ >= 0) {
    const int index = pendingScene_;
    // Cleared before the replacement, so that a loadScene call from the new scene's handlers is
    // kept for the next frame.
    pendingScene_ = -1;
    replaceScenes(index);
  }

  // The list of all components drops the removed ones before their memory goes, from the first
  // of them on: what a match removes is mostly recent, near the end. (The handler lists drop a
  // component as soon as it stops being live.)
  if (componentsToCompact_) {
    auto gone = [](Component* c) { return c->removed_; };
    // Creation order makes the binary search possible: with orders 1 to 1000 and 990 the first
    // removed, only the last eleven are looked at.
    auto from = std::lower_bound(components_.begin(), components_.end(), firstRemoved_,
                                 [](const Component* c, uint64_t order) { return c->creationOrder_ < order; });
    components_.erase(std::remove_if(from, components_.end(), gone), components_.end());
    // These are plain pointers as well, and must go before the components are freed below.
    std::erase_if(pendingStarts_, gone);
    componentsToCompact_ = false;
    firstRemoved_ = UINT64_MAX;
  }
  // A pooled object keeps its removed components for the copy's next use.
  for (GameObject* o : objectsWithRemovedComponents_)
    if (!o->removed_ && !o->pooledIn_)
      std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->removed_; });
  objectsWithRemovedComponents_.clear();
  // Last, because the steps above still read removed_ through pointers to objects and components
  // kept here.
  graveyard_.clear();
}

// Runs one frame. Game time follows the scale and real time does not, so a scale of 0 stops delta
// and clock while realClock runs on.
void World::step(float realDelta) {
  time_.realDelta = realDelta;
  time_.delta = realDelta * time_.scale;
  time_.clock += time_.delta;
  time_.realClock += realDelta;
  log_.setFrame(time_.frame);
  // Tells startRoutine that a call comes from inside the frame.
  stepping_ = true;

  for (auto& s : systems_) s.system->platformEvents(*this);
  for (auto& s : systems_) s.system->physics(*this);
  runStarts();
  runEveryFrame(false);
  runRoutines();
  for (auto& s : systems_) s.system->animate(*this);
  // Comes after routines and animation, so these handlers see what both did this frame.
  runEveryFrame(true);
  endOfFrame();
  // Follows endOfFrame, so the systems present a world in which this frame's removals and scene
  // change are already made. A scene that has just come in gets its beforeFirstFrame in the next
  // step.
  for (auto& s : systems_) s.system->present(*this);
  stepping_ = false;
  ++time_.frame;
  log_.setFrame(time_.frame);
}

// ---- Application ----

void World::notifyPause(bool paused) {
  // Components made by a handler are added past this count and are not told. Removed ones leave
  // the list only in endOfFrame, so the indices hold during the loop.
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i)
    if (Component* c = components_[i]; c && c->isActiveAndEnabled())
      guarded(*c, "application pause", [c, paused] { c->applicationPause(paused); });
  for (auto& s : systems_) s.system->applicationPause(*this, paused);
}

void World::notifyQuit() {
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i)
    if (Component* c = components_[i]; c && c->isActiveAndEnabled())
      guarded(*c, "application quit", [c] { c->applicationQuit(); });
  // Systems hear of it last, so components can still use them in their own quit handlers.
  for (auto& s : systems_) s.system->applicationQuit(*this);
}

}  // namespace tf
