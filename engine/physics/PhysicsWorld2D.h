#pragma once
// The Box2D side of the 2D physics (engine internal; game code uses Physics2D, Rigidbody2D and the
// colliders).
//
// Each Rigidbody2D owns a b2Body; its colliders are fixtures on it (triggers are sensor fixtures). A collider
// without a body gets a static b2Body of its own that follows its entity. After each step the world's
// touching contacts are compared with the previous step's set of collider pairs (ContactLedger, shared with
// 3D), so every begin and end is reported once. As in 3D, enabling registers and the next step (or query)
// builds; disabling acts at once.
#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/ContactLedger.h"
#include "engine/physics/ListenerDispatch.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

class Entity;

struct Body2D {
    Rigidbody2D* rigidbody = nullptr;  // null for a static collider's own body
    Collider2D* own = nullptr;
    Entity* poseSource = nullptr;
    b2Body* body = nullptr;
    std::vector<Collider2D*> colliders;
    bool massDirty = true;
    bool warnedBadPose = false;
    Vector2 syncedPosition{0, 0};      // the entity pose last pushed into or written from the body
    float syncedAngle = 0;             // radians
    Vector2 velocityBeforeStep{0, 0};  // what contacts that begin in the step report
    // Settings as last applied (none yet until applied is set).
    bool applied = false;
    RigidbodyType2D type = RigidbodyType2D::Static;
    float mass = 0, drag = -1, angularDrag = -1, gravityScale = 0;
    RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
    bool simulated = true;
    // Kept across a step for kinematic moves and frozen axes.
    Vector2 userVelocity{0, 0};
    bool moving = false;
    Vector2 preStepPosition{0, 0};
};

class PhysicsWorld2D {
    // A body of a scene whose time is held, as it was before a step: the step's changes are undone.
    struct HeldBody {
        b2Body* body;
        b2Transform pose;
        b2Vec2 linear;
        float angular;
        bool awake;
    };

public:
    static PhysicsWorld2D& Get();
    static PhysicsWorld2D* IfExists();
    static void Reset();

    void Register(Collider2D* c);
    void Unregister(Collider2D* c);
    void Register(Rigidbody2D* r);
    void Unregister(Rigidbody2D* r);

    void Prepare();
    void Step(float dt);
    std::vector<RaycastHit2D> Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask,
                                      bool nearest);
    std::vector<RaycastHit2D> RayIntersection(const Ray& ray, float distance, int layerMask, bool nearest,
                                              bool hitTriggers);
    Collider2D* OverlapPoint(Vector2 point, int layerMask);

    b2World& world() { return *world_; }

private:
    PhysicsWorld2D();
    ~PhysicsWorld2D();

    using Ledger = ContactLedger<Collider2D>;
    struct LayerFilter;
    struct Touch {
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        bool trigger = false;
        std::vector<ContactPoint2D> contacts;  // seen from a
    };
    using Sink = ListenerSink<PhysicsWorld2D, Touch>;
    friend Sink;

    void Reconcile();
    void PlaceCollider(Collider2D* c);
    void Detach(Collider2D* c);
    void DestroyFixture(Collider2D* c);
    void DestroyBody(Body2D* o);
    void ApplySettings(Body2D& o);
    void CheckFixture(Body2D& o, Collider2D* c);
    void UpdateMass(Body2D& o);
    void PushPose(Body2D& o, float dt);
    void PullPose(Body2D& o);
    void CollectAndDispatch();
    Collision2D MakeCollision(const Touch* touch, Collider2D* self, Collider2D* other) const;
    static Vector2 VelocityOf(Collider2D* c, bool beforeStep);
    static Rigidbody2D* NearestBody(const Collider2D* c);
    static bool Accepts(const Collider2D* c, int layerMask, bool hitTriggers);

    std::unique_ptr<b2World> world_;
    std::unique_ptr<b2ContactFilter> filter_;
    std::vector<Collider2D*> colliders_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<std::unique_ptr<Body2D>> objects_;
    Ledger ledger_;
    uint64_t nextSerial_ = 1;
    unsigned matrixVersion_ = 0;
    std::vector<HeldBody> held_;
    bool stepping_ = false;
};

}  // namespace engine
