#pragma once
// Every entity and component is an Object with a slot in one registry. Others keep generation-checked handles
// (Ref<T>), so "destroyed" reads as absent instead of dangling.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never issued: a default id is null
    friend bool operator==(ObjectId, ObjectId) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId GetInstanceId() const { return id_; }

    // Looks up a live object; null when it was destroyed (or never existed).
    static Object* Resolve(ObjectId id);
    static size_t LiveCount();

protected:
    // Ends the object's life for everyone holding a handle while its memory lives on: the world frees
    // destroyed objects only once no callback of theirs can still be running. A retired object's id is null.
    void Retire();

private:
    ObjectId id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) id_ = object->GetInstanceId();
    }
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return id_ == other.id_; }
    bool operator==(const T* other) const { return Get() == other; }
    ObjectId Id() const { return id_; }

    // Checked cast to a related type; null when the object is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    ObjectId id_;
};

}  // namespace engine
