#pragma once
// An entity: a named node of the scene tree with a transform and components. Entities belong to a scene (or
// to the scene that survives loads); destroy them through Entity::Destroy, never with delete.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Scene;

class Entity final : public Object {
public:
    ~Entity() override;

    // Creates an entity in the active scene (or under parent, in the parent's scene).
    static Entity* Create(std::string_view name = "Entity", Entity* parent = nullptr);
    // Destroys at the end of the frame (components get OnDisable/OnDestroy then).
    static void Destroy(Entity* entity);
    static void Destroy(Component* component);
    static void DestroyImmediate(Entity* entity);
    static void DestroyImmediate(Component* component);
    // Deep copy of the tree with its components; references inside the tree point into the copy.
    static Entity* Instantiate(const Entity& original, Entity* parent = nullptr);
    static Entity* Instantiate(const Entity& original, Vector3 position, Quaternion rotation,
                               Entity* parent = nullptr);
    // The same, into a given scene (which may not be live yet: loading builds scenes this way).
    static Entity* InstantiateInto(const Entity& original, Scene& scene, Entity* parent);
    // Keeps a root entity alive across scene loads.
    static void DontDestroyOnLoad(Entity* entity);

    const std::string& name() const { return name_; }
    void SetName(std::string_view n) { name_ = std::string(n); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Entity* parent() const { return parent_; }
    const std::vector<Entity*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Entity* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    void SetParent(Entity* newParent, bool worldPositionStays = true);
    // Finds a descendant by a "/"-separated path of names ("Body/Head").
    Entity* Find(std::string_view path) const;
    // Depth-first search of the subtree (self included) for a name.
    Entity* FindDeep(std::string_view name);
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Scene* scene() const { return scene_; }
    // Destruction has been carried out (or is under way).
    bool isDestroyed() const { return pendingDestroy_; }
    int layer = 0;
    std::string tag;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = Component::Make<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponentByName(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        Walk([&](Entity& e) {
            if (!includeInactive && !e.activeInHierarchy()) return false;
            found = e.GetComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        Walk([&](Entity& e) {
            if (!includeInactive && !e.activeInHierarchy()) return false;
            for (T* t : e.GetComponents<T>()) out.push_back(t);
            return false;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() {
        for (Entity* e = this; e; e = e->parent_)
            if (T* t = e->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the named operation on every active, enabled component of this entity that declares it; returns
    // how many received it. (Animation events and data bindings arrive this way.)
    int SendMessage(std::string_view method, const MethodArg& arg = {});

    // Pre-order walk of the subtree; the visitor returns true to stop. Inactive subtrees are still visited.
    template <class F>
    bool Walk(F&& visit) {
        if (visit(*this)) return true;
        for (size_t i = 0; i < children_.size(); ++i)
            if (children_[i]->Walk(visit)) return true;
        return false;
    }

private:
    friend class Scene;
    friend class World;
    explicit Entity(std::string_view name, Scene* scene);

    void Attach(std::unique_ptr<Component> c);
    std::unique_ptr<Component> TakeComponent(Component* c);
    void RefreshActive(bool parentActive);
    void RefreshChildren(bool parentActive);
    void DetachFromParentList();
    static Entity* CloneTree(const Entity& original, Scene& staging, Entity* parent, CloneContext& ctx,
                             std::vector<std::pair<const Component*, Component*>>& pairs);

    bool pendingDestroy_ = false;

    std::string name_;
    Transform transform_{*this};
    Entity* parent_ = nullptr;
    std::vector<Entity*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
};

template <class T>
T* Component::GetComponent() const {
    return entity_->GetComponent<T>();
}

}  // namespace engine
