#pragma once
// The Bullet side of the 3D physics (engine internal; game code uses Physics, Rigidbody and the colliders).
//
// Each Rigidbody owns one Bullet body whose compound shape holds its solid colliders. A trigger collider, or
// a collider without a body, gets a collision object of its own that follows its entity: triggers carry
// CF_NO_CONTACT_RESPONSE, and a trigger riding on a body is flagged kinematic so that it meets static
// colliders. Contacts are read from the dispatcher's manifolds after each step and compared with the previous
// step's set of touching collider pairs (ContactLedger, shared with 2D), so every begin and every end is
// reported exactly once.
//
// Structure is reconciled lazily: enabling a component only registers it, and the next step (or ray cast)
// builds or rebuilds what changed (a new collider, an edited size, a reparented child, a changed layer).
// Disabling acts at once, so that nothing in Bullet points at a dead component.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ContactLedger.h"
#include "engine/physics/ListenerDispatch.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class Entity;

enum class BodyKind { Dynamic, Kinematic, Static, Follower };

struct Body3D {
    BodyKind kind = BodyKind::Static;
    Rigidbody* rigidbody = nullptr;  // Dynamic/Kinematic: the owner; Follower: the body it rides on
    Collider* own = nullptr;         // Static/Follower: the one collider
    Entity* poseSource = nullptr;    // whose world pose the object takes
    std::vector<Collider*>
        colliders;  // compound children by index (a disabled child leaves a null until rebuilt)
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Dynamic/Kinematic
    bool trigger = false;
    bool inWorld = false;
    bool rebuild = true;
    bool warnedBadPose = false;
    int layer = 0;
    Vector3 syncedPosition{0, 0, 0};  // the entity pose last pushed into or written from the object
    Quaternion syncedRotation{1, 0, 0, 0};
    Vector3 velocityBeforeStep{0, 0, 0};  // what contacts that begin in the step report
    // Body settings as last applied.
    float mass = 0;
    bool kinematic = false;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    btRigidBody* rigid() const { return object ? btRigidBody::upcast(object.get()) : nullptr; }
    bool empty() const;  // no live collider: takes part in nothing
};

class PhysicsWorld3D {
    // A body of a scene whose time is held, as it was before a step: the step's changes are undone.
    struct HeldBody {
        btRigidBody* body;
        btTransform pose;
        btVector3 linear, angular;
    };

public:
    static PhysicsWorld3D& Get();
    static PhysicsWorld3D* IfExists();  // null until something used 3D physics
    static void Reset();                // drops everything without callbacks (World::Reset)

    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* r);
    void Unregister(Rigidbody* r);

    // Brings the Bullet scene up to date with the components and entity poses.
    void Prepare();
    void Step(float dt);
    std::vector<RaycastHit> Cast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers,
                                 bool nearestOnly, const Collider* only);

    Body3D* BodyOf(const Rigidbody* r) const { return r ? r->body_ : nullptr; }
    size_t objectCount() const { return objects_.size(); }

private:
    PhysicsWorld3D();
    ~PhysicsWorld3D();

    using Ledger = ContactLedger<Collider>;
    struct Touch {
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        std::vector<ContactPoint> contacts;  // seen from a
        Vector3 impulseOnA{0, 0, 0};
    };
    using Sink = ListenerSink<PhysicsWorld3D, Touch>;
    friend Sink;

    template <class F>
    void ForEachContactPoint(F&& visit);
    void Reconcile();
    void PlaceCollider(Collider* c);
    void Detach(Collider* c);
    void CheckObject(Body3D& o);
    void Rebuild(Body3D& o);
    void AddToWorld(Body3D& o);
    void RemoveFromWorld(Body3D& o);
    void PushPose(Body3D& o, float dt);
    void PullPose(Body3D& o);
    void DestroyObject(Body3D* o);
    void CollectAndDispatch();
    void WakeNeighbours(const Body3D& o);
    Collider* ColliderAt(const Body3D* o, int index) const;
    Collision MakeCollision(const Touch* touch, Collider* self, Collider* other) const;
    static Vector3 VelocityOf(Collider* c, bool beforeStep);
    static Rigidbody* NearestBody(const Collider* c);

    friend struct PhysicsFilter;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btSphereShape> placeholder_;  // the shape of a body without solid colliders

    std::vector<Collider*> colliders_;  // registered, in registration order
    std::vector<Rigidbody*> bodies_;
    std::vector<std::unique_ptr<Body3D>> objects_;  // in creation order (Bullet's order, for determinism)
    Ledger ledger_;
    uint64_t nextSerial_ = 1;
    unsigned matrixVersion_ = 0;
    Vector3 gravity_{0, 0, 0};
    std::vector<HeldBody> held_;
    bool stepping_ = false;
};

}  // namespace engine
