#pragma once
// Components that want physics callbacks also derive from CollisionListener and override what they need:
//
//   struct Human : Component, CollisionListener {
//       void OnTriggerEnter(Collider* other) override { ... }
//   };
//
// Each begin and each end of a contact reaches every active, enabled listener on the collider's entity (and
// on its body's entity, when the collider sits on a child) exactly once, after the physics step that saw it.
// When a collider leaves the simulation while touching something (disabled, deactivated, destroyed, or its
// scene unloaded), the other side gets its exit callback at once, with the leaving collider still valid; the
// leaving side itself gets no exit call. Re-enabling inside a volume begins a new contact.
namespace engine {

class Collider;
class Collider2D;
struct Collision;
struct Collision2D;

class CollisionListener {
public:
    virtual ~CollisionListener() = default;

    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}

    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnTriggerExit2D(Collider2D*) {}
};

}  // namespace engine
