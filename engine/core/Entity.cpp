/*
 * Builds, links, activates, copies and moves entities of the scene tree. Scenes own the entities
 * through unique_ptr, while parent_ and children_ are plain links, so moving to another scene
 * means Release from the old one, Adopt by the new one and an updated scene_ for each entity of
 * the subtree. RefreshActive is where activation turns into Awake, enabling and disabling;
 * creation, reparenting and copying call it last, once the links are in place. Those callbacks can
 * change the tree or the component list, so it walks by index and checks the state again.
 */
#include "engine/core/Entity.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

Entity::Entity(std::string_view name, Scene* scene) : name_(name), scene_(scene) {}

Entity::~Entity() = default;

Entity* Entity::Create(std::string_view name, Entity* parent) {
    Scene* scene = parent ? parent->scene_ : World::Get().scenes().GetActiveScene();
    if (!scene) scene = World::Get().scenes().persistentScene();
    Entity* e = scene->CreateEntity(name);
    if (parent)
        e->SetParent(parent, false);
    else
        e->RefreshActive(true);
    return e;
}

void Entity::Destroy(Entity* entity) {
    if (entity) World::Get().QueueDestroy(entity);
}
void Entity::Destroy(Component* component) {
    if (component) World::Get().QueueDestroy(component);
}
void Entity::DestroyImmediate(Entity* entity) {
    if (entity) World::DestroyEntityNow(entity);
}
void Entity::DestroyImmediate(Component* component) {
    if (component) World::DestroyComponentNow(component);
}

void Entity::DontDestroyOnLoad(Entity* entity) {
    if (!entity) return;
    if (entity->parent_) entity->SetParent(nullptr, true);
    Scene* target = World::Get().scenes().persistentScene();
    if (entity->scene_ == target) return;
    auto owned = entity->scene_->Release(entity);
    if (!owned) return;
    // The subtree's entities move with the root.
    std::vector<std::unique_ptr<Entity>> moved;
    moved.push_back(std::move(owned));
    // moved grows while it is walked, so the children appended here are visited in their turn.
    // Reallocation moves only the pointers, so the children_ list being read stays put.
    for (size_t i = 0; i < moved.size(); ++i)
        for (Entity* child : moved[i]->children_)
            if (auto c = child->scene_->Release(child)) moved.push_back(std::move(c));
    for (auto& m : moved) {
        m->scene_ = target;
        target->Adopt(std::move(m));
    }
    target->AddRoot(entity);
}

void Entity::Attach(std::unique_ptr<Component> c) {
    // The component is linked and stored before Awake, so Awake can reach its entity and be found
    // by GetComponent. awoken_ is set first as well: if Awake switches the component off and on,
    // SetEnabled has already enabled it, and the enabledCalled_ test prevents a second OnEnable.
    Component* raw = c.get();
    raw->entity_ = this;
    components_.push_back(std::move(c));
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        World::Get().Register(raw);
        raw->Awake();
        if (raw->enabled() && !raw->destroyed_ && activeInHierarchy_ && !raw->enabledCalled_)
            World::Get().Enable(raw);
    }
}

Component* Entity::AddComponentByName(std::string_view typeName) {
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info || !info->create) {
        Log::Error("AddComponent: unknown or abstract component type " + std::string(typeName));
        return nullptr;
    }
    auto c = info->create();
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

int Entity::SendMessage(std::string_view method, const MethodArg& arg) {
    int received = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->isActiveAndEnabled()) continue;
        const TypeInfo* info = c->GetTypeInfo();
        const MethodInfo* m = info ? info->FindMethod(method) : nullptr;
        if (!m) continue;
        // The call may destroy its own receiver; then the walk stops, but the receiver still
        // counts.
        Ref<Component> alive = c;
        m->invoke(*c, arg);
        ++received;
        if (!alive) break;
    }
    return received;
}

// Hands ownership to the caller; the pointer is moved out before erase so that erasing the slot
// does not delete the component. Null when c is not on this entity.
std::unique_ptr<Component> Entity::TakeComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end()) return nullptr;
    std::unique_ptr<Component> owned = std::move(*it);
    components_.erase(it);
    return owned;
}

void Entity::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && scene_ && scene_->isLive() && !pendingDestroy_;
    if (now == activeInHierarchy_) {
        // An inactive entity has nothing to pass down, as its children are inactive already.
        if (!now) return;
        // Already active; children may still need a refresh after a reparent.
        RefreshChildren(true);
        return;
    }
    activeInHierarchy_ = now;
    // Components may add components while they wake: walk by index over a growing list.
    if (now) {
        // Awake or OnEnable may deactivate this entity; the nested call has then disabled the
        // components, so the loop stops. awoken_ keeps Awake to a single run when the entity is
        // activated again.
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                World::Get().Register(c);
                c->Awake();
            }
            if (activeInHierarchy_ && c->enabled() && !c->enabledCalled_ && !c->destroyed_)
                World::Get().Enable(c);
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->enabledCalled_) World::Get().Disable(c);
            Routines::Get().StopOwnedBy(c);
        }
    }
    // The member is passed instead of now, because a callback may have changed it in the meantime.
    RefreshChildren(activeInHierarchy_);
}

void Entity::RefreshChildren(bool parentActive) {
    // A child that leaves this parent while it wakes (a persistent manager becoming a root) must not make the
    // walk skip the sibling that moves into its place.
    for (size_t i = 0; i < children_.size(); ++i) {
        Entity* child = children_[i];
        child->RefreshActive(parentActive);
        // With children A, B, C and A leaving at i = 0, slot 0 holds B: --i wraps around, ++i
        // brings it back to 0 and B is visited.
        if (i < children_.size() && children_[i] != child) --i;
    }
}

void Entity::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Leaves the entity in neither a child list nor the roots, so the caller has to link it again.
void Entity::DetachFromParentList() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    } else if (scene_) {
        scene_->RemoveRoot(this);
    }
}

void Entity::SetParent(Entity* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an entity to itself is refused as well.
    for (Entity* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: " + name_ + " cannot become a child of its own descendant");
            return;
        }
    // Read before detaching, since the world pose depends on the old parent.
    Vector3 worldPos = transform_.position();
    Quaternion worldRot = transform_.rotation();
    Vector3 worldScale = transform_.lossyScale();
    DetachFromParentList();
    Scene* target = newParent ? newParent->scene_ : scene_;
    if (target != scene_) {
        // Ownership follows the scene of the new parent.
        std::vector<Entity*> subtree;
        Walk([&](Entity& e) {
            subtree.push_back(&e);
            return false;
        });
        for (Entity* e : subtree) {
            auto owned = e->scene_->Release(e);
            if (owned) target->Adopt(std::move(owned));
            e->scene_ = target;
        }
    }
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(this);
    else
        scene_->AddRoot(this);
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        // With a parent scale of 2 and a world scale of 6 the local scale becomes 3; the lower
        // bound avoids dividing by a zero scale.
        Vector3 ps = newParent ? newParent->transform_.lossyScale() : Vector3(1);
        transform_.localScale = worldScale / glm::max(ps, Vector3(1e-6f));
    }
    RefreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

Entity* Entity::Find(std::string_view path) const {
    const Entity* cur = this;
    // For "Body/Head" the first round takes Body and leaves Head. The first child with a matching
    // name wins and there is no backtracking, so a second Body is not searched when the first
    // lacks Head. An empty path returns this entity.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Entity* next = nullptr;
        for (Entity* c : cur->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Entity*>(cur);
}

Entity* Entity::FindDeep(std::string_view n) {
    Entity* found = nullptr;
    Walk([&](Entity& e) {
        if (e.name_ == n) found = &e;
        return found != nullptr;
    });
    return found;
}

size_t Entity::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Entity*>{};
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<size_t>(it - list.begin());
}

void Entity::SetSiblingIndex(size_t index) {
    if (!parent_) return;
    // The index counts after removal: moving A to 1 in A, B, C first leaves B, C and then gives B,
    // A, C. Larger values are clamped to the end.
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), this);
}

void Entity::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->children_.size());
}

// Copies structure and component types but not the declared fields; those wait in pairs until the
// whole tree exists. ctx records which copy stands for which original entity or component.
Entity* Entity::CloneTree(const Entity& original, Scene& staging, Entity* parent, CloneContext& ctx,
                          std::vector<std::pair<const Component*, Component*>>& pairs) {
    Entity* copy = staging.CreateEntity(original.name());
    ctx.Map(&original, copy);
    copy->layer = original.layer;
    copy->tag = original.tag;
    copy->transform().localPosition = original.transform().localPosition;
    copy->transform().localRotation = original.transform().localRotation;
    copy->transform().localScale = original.transform().localScale;
    if (!original.activeSelf()) copy->SetActive(false);
    if (parent) copy->SetParent(parent, false);
    for (auto& c : original.components()) {
        if (c->isDestroyed()) continue;
        const TypeInfo* info = c->GetTypeInfo();
        if (!info || !info->create) {
            Log::Error("Instantiate: component of " + original.name() + " has no declared type; not copied");
            continue;
        }
        Component* cc = copy->AddComponentByName(info->name);
        if (!cc) continue;
        cc->SetEnabled(c->enabled());
        ctx.Map(c.get(), cc);
        pairs.emplace_back(c.get(), cc);
    }
    for (Entity* child : original.children()) CloneTree(*child, staging, copy, ctx, pairs);
    return copy;
}

Entity* Entity::InstantiateInto(const Entity& original, Scene& scene, Entity* parent) {
    // Built in the (never live) prefab scene so that no lifecycle runs before every field is copied.
    Scene& staging = *World::Get().scenes().prefabScene();
    CloneContext ctx;
    std::vector<std::pair<const Component*, Component*>> pairs;
    Entity* root = CloneTree(original, staging, nullptr, ctx, pairs);
    // By now the whole tree is recorded in ctx, so a reference to an entity later in the tree can
    // be resolved too. CloneTree pairs only components with type information, so GetTypeInfo is
    // not null here.
    for (auto& [src, dst] : pairs)
        for (const FieldInfo* f : src->GetTypeInfo()->AllFields()) f->copy(*src, *dst, ctx);
    // Move into place.
    staging.RemoveRoot(root);
    std::vector<Entity*> subtree;
    root->Walk([&](Entity& e) {
        subtree.push_back(&e);
        return false;
    });
    for (Entity* e : subtree) {
        auto owned = staging.Release(e);
        e->scene_ = &scene;
        scene.Adopt(std::move(owned));
    }
    // The links are set directly, so the local pose is kept, and RefreshActive comes last: in a
    // live scene it runs the first Awake, now with fields and parent in place.
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
        root->RefreshActive(parent->activeInHierarchy_);
    } else {
        scene.AddRoot(root);
        root->RefreshActive(true);
    }
    return root;
}

Entity* Entity::Instantiate(const Entity& original, Entity* parent) {
    Scene* scene = parent ? parent->scene_ : World::Get().scenes().GetActiveScene();
    if (!scene) scene = World::Get().scenes().persistentScene();
    return InstantiateInto(original, *scene, parent);
}

Entity* Entity::Instantiate(const Entity& original, Vector3 position, Quaternion rotation, Entity* parent) {
    // Place before activation so that Awake sees the final pose.
    Scene* scene = parent ? parent->scene_ : World::Get().scenes().GetActiveScene();
    if (!scene) scene = World::Get().scenes().persistentScene();
    // The prefab scene is not live, so the copy stays inactive while its pose is set.
    Entity* e = InstantiateInto(original, *World::Get().scenes().prefabScene(), nullptr);
    e->transform_.SetPosition(position);
    e->transform_.SetRotation(rotation);
    auto owned = std::vector<Entity*>{};
    e->Walk([&](Entity& x) {
        owned.push_back(&x);
        return false;
    });
    World::Get().scenes().prefabScene()->RemoveRoot(e);
    for (Entity* x : owned) {
        auto o = x->scene_->Release(x);
        x->scene_ = scene;
        scene->Adopt(std::move(o));
    }
    if (parent) {
        e->parent_ = parent;
        parent->children_.push_back(e);
        // Linking to the parent changes what the local values mean, so the pose is set again. With
        // an unrotated, unscaled parent at x = 10 and a wanted x of 12, local x goes from 12 to 2.
        e->transform_.SetPosition(position);
        e->transform_.SetRotation(rotation);
        e->RefreshActive(parent->activeInHierarchy_);
    } else {
        scene->AddRoot(e);
        e->RefreshActive(true);
    }
    return e;
}

}  // namespace engine
