// The world's template pools (template_pool.h): building copies ahead, putting one back to its
// template's state for a clone, and taking it back at removal.
#include <algorithm>

#include "engine/core/world.h"

namespace tf {

namespace {

void listDescs(const ObjectDesc& d, int parent, TemplatePool& pool) {
  const int index = static_cast<int>(pool.descs.size());
  pool.descs.push_back(&d);
  pool.parents.push_back(parent);
  for (const ComponentDesc& c : d.components)
    if (!c.type->assign) pool.poolable = false;
  for (const ObjectDesc& child : d.children) listDescs(child, index, pool);
}

}  // namespace

TemplatePool* World::findPool(const Template& source) const {
  for (auto& p : pools_)
    if (p->source == &source) return p.get();
  return nullptr;
}

TemplatePool& World::poolOf(const Template& source) {
  if (TemplatePool* found = findPool(source)) return *found;
  auto& pool = *pools_.emplace_back(std::make_unique<TemplatePool>());
  pool.source = &source;
  listDescs(source.root, -1, pool);
  return pool;
}

void World::makePool(const Template& source, int count) {
  TemplatePool& pool = poolOf(source);
  if (!pool.poolable) return;
  pool.copies.reserve(pool.copies.size() + static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    PooledCopy& copy = buildCopy(pool);
    GameObject& root = *copy.objects.front();
    detachRoot(root);
    removeTree(root);  // never told it exists: no handler runs
    pool.ready.push_back(&copy);
  }
}

int World::readyCopies(const Template& source) const {
  const TemplatePool* pool = findPool(source);
  return pool ? static_cast<int>(pool->ready.size()) : 0;
}

int World::pooledCopies(const Template& source) const {
  const TemplatePool* pool = findPool(source);
  return pool ? static_cast<int>(pool->copies.size()) : 0;
}

// Built like any clone (live, but not yet told it exists), then kept by the pool.
PooledCopy& World::buildCopy(TemplatePool& pool) {
  std::vector<std::pair<std::string, GameObject*>> built;
  std::vector<std::pair<const ComponentDesc*, Component*>> made;
  buildObjects(pool.source->root, nullptr, "", built, made);
  readFields(built, made, pool.source->file);

  auto& copy = *pool.copies.emplace_back(std::make_unique<PooledCopy>());
  // The ready list holds every copy at most once: room for all of them now, so that returning
  // one never grows it.
  pool.ready.reserve(pool.copies.capacity());
  copy.pool = &pool;
  for (auto& [path, o] : built) {
    copy.objects.emplace_back(std::move(owned_[o->handle().index]));
    o->pooledIn_ = &copy;
    copy.things.push_back(o);
  }
  for (auto& [cd, c] : made) {
    copy.components.push_back(c);
    copy.things.push_back(c);
    std::unique_ptr<Component> state = cd->type->make();
    cd->type->assign(*state, *c);
    copy.built.push_back(std::move(state));
  }
  for (SceneThing* t : copy.things) copy.builtHandles.push_back(t->handle());
  return copy;
}

void World::revive(PooledCopy& copy) {
  const TemplatePool& pool = *copy.pool;
  for (size_t i = 0; i < copy.objects.size(); ++i) {
    GameObject& o = *copy.objects[i];
    const ObjectDesc& d = *pool.descs[i];
    allocate(o, nullptr);
    o.removed_ = o.removeAtEndOfFrame_ = o.survivesLoads_ = false;
    o.name = d.name;
    o.tag = d.tag;
    o.active_ = d.active;
    o.setLayer(d.layer);
    o.transform_.localPosition = d.position;
    o.transform_.localRotation = d.rotation;
    o.transform_.localScale = d.scale;
    // As a fresh object's: its colliders, all gone with it, count themselves again when enabled.
    o.transform_.moveNoted_ = false;
    o.transform_.followersBeneath_ = 0;
  }
  // Parts removed before the root are back in their places, in the template's order.
  for (auto& o : copy.objects) o->transform_.children_.clear();
  for (size_t i = 1; i < copy.objects.size(); ++i) {
    Transform& parent = copy.objects[static_cast<size_t>(pool.parents[i])]->transform_;
    parent.children_.push_back(&copy.objects[i]->transform_);
    copy.objects[i]->transform_.parent_ = &parent;
  }
  GameObject& root = *copy.objects.front();
  root.transform_.parent_ = nullptr;
  attachRoot(root);
  root.refreshActiveInHierarchy();

  size_t n = 0;
  for (auto& o : copy.objects)
    for (size_t k = 0; k < o->components_.size(); ++k, ++n) {
      Component& c = *o->components_[k];
      c.enabled_ = pool.descs[&o - copy.objects.data()]->components[k].enabled;
      c.removed_ = c.created_ = c.started_ = c.live_ = false;
      c.hasEveryFrame_ = c.hasAfterEveryFrame_ = true;
      unlistRemoved(c);
      registerComponent(c);
    }
  const HandleMoves moves{copy.builtHandles, copy.things};
  for (size_t i = 0; i < copy.components.size(); ++i) {
    Component& c = *copy.components[i];
    c.type_->assign(c, *copy.built[i]);
    for (const FieldInfo& f : c.type_->fields)
      if (f.moveReferences) f.moveReferences(c, moves);
  }
}

// A copy cloned again in the frame that removed it still has its components on the lists that
// drop removed ones at the end of the frame: they leave now, to come back under their new numbers.
void World::unlistRemoved(Component& c) {
  if (!componentsToCompact_ || c.creationOrder_ < firstRemoved_) return;
  listInCreationOrder(components_, c, false);
  listInCreationOrder(pendingStarts_, c, false);
}

// Whether the copy still has its template's shape: each object not removed on its own sits
// under its own parent, with no children or components other than the template's.
bool World::intact(const PooledCopy& copy) const {
  const TemplatePool& pool = *copy.pool;
  for (size_t i = 0; i < copy.objects.size(); ++i) {
    const GameObject& o = *copy.objects[i];
    if (o.removed_) continue;
    const ObjectDesc& d = *pool.descs[i];
    if (o.components_.size() != d.components.size()) return false;
    if (i > 0) {
      const GameObject& parent = *copy.objects[static_cast<size_t>(pool.parents[i])];
      if (parent.removed_ || o.transform_.parent_ != &parent.transform_) return false;
    }
    size_t liveChildren = 0;
    for (size_t j = i + 1; j < copy.objects.size(); ++j)
      if (pool.parents[j] == static_cast<int>(i) && !copy.objects[j]->removed_) ++liveChildren;
    if (o.transform_.children_.size() != liveChildren) return false;
  }
  return true;
}

void World::handBack(PooledCopy& copy) {
  TemplatePool& pool = *copy.pool;
  for (auto& o : copy.objects) {
    o->pooledIn_ = nullptr;
    if (o->removed_)
      graveyard_.push_back(std::move(o));
    else
      owned_[o->handle().index] = std::move(o);
  }
  std::erase(pool.ready, &copy);
  std::erase_if(pool.copies, [&](const std::unique_ptr<PooledCopy>& c) { return c.get() == &copy; });
}

void World::dropPools() {
  for (auto& pool : pools_)
    while (!pool->copies.empty()) handBack(*pool->copies.back());
  pools_.clear();
}

}  // namespace tf
