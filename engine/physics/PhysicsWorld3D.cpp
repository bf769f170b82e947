/*
 * Mirrors the scene's colliders and rigidbodies into a Bullet world, steps it, writes the
 * resulting poses back to the entities and reports contacts. Registering only records a component;
 * Reconcile later groups the recorded ones into Body3D objects and builds or rebuilds their Bullet
 * counterparts. A step then runs in a fixed order: reconcile, push entity poses and forces,
 * simulate, pull poses, dispatch contacts. Ray queries reconcile and push poses too, but without
 * advancing time. Each Bullet object carries a user pointer to its Body3D, which is how filters,
 * contacts and ray hits find their way back to a Collider.
 */
#include "engine/physics/PhysicsWorld3D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CollisionListener.h"
#include "engine/physics/ContactLedger.h"
#include "engine/physics/ListenerDispatch.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

// Null until the first Get() and again after Reset(), so IfExists() can be asked without creating
// a world.
PhysicsWorld3D* instance = nullptr;

// A solid contact begins once the surfaces are this close (Bullet keeps points up to its breaking threshold,
// 0.02, and a pair that has begun lasts while any point remains, so resting bodies never flicker). A trigger
// needs a real overlap.
constexpr float kCollisionEnterDistance = 0.005f;
// Given to every object built here. Bullet by default multiplies the frictions of a pair, so two
// such surfaces meet with 0.36.
constexpr float kDefaultFriction = 0.6f;

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// btQuaternion takes w last while the engine's constructor takes it first, so the two conversions
// must not copy components in the same order.
btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
btTransform Pose(Vector3 p, Quaternion q) {
    return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

// The tolerance grows with the coordinates of a, because float rounding does: at 1000 a difference
// of 0.01 still counts as equal, while below 1 the limit stays at 1e-5.
bool Near(Vector3 a, Vector3 b) {
    Vector3 d = glm::abs(a - b);
    float scale = std::max({1.0f, std::abs(a.x), std::abs(a.y), std::abs(a.z)});
    return std::max({d.x, d.y, d.z}) <= 1e-5f * scale;
}
// The absolute value is needed because q and -q are the same rotation. For unit quaternions the
// limit is a turn of roughly 0.05 degrees; smaller turns add up, since callers compare with the
// last synced pose and not with the last frame.
bool Near(Quaternion a, Quaternion b) {
    return std::abs(glm::dot(a, b)) >= 1.0f - 1e-7f;
}

// A rotation of nearly zero length is refused as well, because it has no direction to normalize.
bool Finite(Vector3 p, Quaternion q) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) &&
           std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) && glm::dot(q, q) > 1e-12f;
}

// An out-of-range layer counts as layer 0, so the bit shifts and mask lookups get a valid index.
int ClampLayer(int layer) {
    return layer >= 0 && layer < Physics::kLayerCount ? layer : 0;
}

// The collider entity's pose relative to the object's pose source (scale stays in the shape itself).
void Relative(Entity& source, Entity& child, Vector3& position, Quaternion& rotation) {
    // Exact zeros and identity, not computed ones: Rebuild compares the child transform with
    // identity exactly to decide whether a compound can be avoided.
    if (&source == &child) {
        position = {0, 0, 0};
        rotation = {1, 0, 0, 0};
        return;
    }
    // Undoes the source's turn. With the source at (1,0,0) turned 90 degrees about Y and the child
    // at (1,0,-2), the world offset (0,0,-2) becomes (2,0,0) in the source's frame.
    Quaternion inv = glm::inverse(source.transform().rotation());
    position = inv * (child.transform().position() - source.transform().position());
    rotation = glm::normalize(inv * child.transform().rotation());
}

// Builds the bare shape around its own origin; s.center is not applied here but in the child
// transform that Rebuild makes. Sizes have a floor of 1e-4, so zero or negative ones give a tiny
// shape and not a degenerate one.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
        case ColliderShape::Kind::Capsule: {
            float r = std::max(s.radius, 1e-4f);
            // Bullet's capsule height leaves out the two caps. Height 2 with radius 0.5 gives a
            // cylinder of 1; a height below the diameter gives 0, which is a sphere.
            float cylinder = std::max(0.0f, s.height - 2 * r);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case ColliderShape::Kind::Box:
        default: {
            // The absolute value turns mirrored (negative) extents into a valid box.
            Vector3 h = glm::max(glm::abs(s.halfExtents), Vector3(1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            // Bullet's margin sits inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
            return box;
        }
    }
}

}  // namespace

// Decides which pairs Bullet looks at: layers, and the rule that something must be able to move.
struct PhysicsFilter : btOverlapFilterCallback {
    // Bullet asks this when a pair starts to overlap and then keeps the pair, so a later change of
    // layer has no effect until the object is taken out of the world and added again.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* a = o0 ? static_cast<Body3D*>(o0->getUserPointer()) : nullptr;
        auto* b = o1 ? static_cast<Body3D*>(o1->getUserPointer()) : nullptr;
        // A body without colliders still has the placeholder sphere as its shape; this test keeps
        // that sphere from touching anything.
        if (!a || !b || a->empty() || b->empty()) return false;
        if (a->rigidbody && a->rigidbody == b->rigidbody) return false;  // parts of one body
        if ((Physics::CollisionMaskOf(a->layer) & (1u << b->layer)) == 0) return false;
        // Two solids need a dynamic side, since otherwise neither could be pushed. A pair with a
        // trigger needs only one side that is not static, so a kinematic body entering a static
        // trigger gets through.
        if (!a->trigger && !b->trigger) return a->kind == BodyKind::Dynamic || b->kind == BodyKind::Dynamic;
        return a->kind != BodyKind::Static || b->kind != BodyKind::Static;
    }
};

// Starts at the collider's own entity and climbs the parents. Unregistered rigidbodies are passed
// over, so a collider can end up on one further up, or on none.
Rigidbody* PhysicsWorld3D::NearestBody(const Collider* c) {
    for (Entity* e = &c->entity(); e; e = e->parent())
        for (auto& comp : e->components())
            if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->registered_) return r;
    return nullptr;
}

// Slots can be null between Detach and the next Rebuild, so the size of the vector does not answer
// this.
bool Body3D::empty() const {
    for (Collider* c : colliders)
        if (c) return false;
    return true;
}

// The Bullet world keeps plain pointers to the parts passed in and to the filter, so they must
// outlive it. The filter goes in before any object, so that no pair forms without it.
PhysicsWorld3D::PhysicsWorld3D() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<PhysicsFilter>();
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // A Bullet body needs a shape even when the rigidbody has no collider; it also supplies the
    // inertia for such a body.
    placeholder_ = std::make_unique<btSphereShape>(0.05f);
    gravity_ = Physics::gravity;
    world_->setGravity(ToBt(gravity_));
    matrixVersion_ = Physics::matrixVersion();
}

// Objects leave the world before they are freed, because Bullet would otherwise be left with
// pointers to them.
PhysicsWorld3D::~PhysicsWorld3D() {
    for (auto& o : objects_) RemoveFromWorld(*o);
    objects_.clear();
}

PhysicsWorld3D& PhysicsWorld3D::Get() {
    if (!instance) instance = new PhysicsWorld3D();
    return *instance;
}

PhysicsWorld3D* PhysicsWorld3D::IfExists() {
    return instance;
}

// The components can outlive the world, so their links into it are cleared first. With registered_
// false they can then register with a new world.
void PhysicsWorld3D::Reset() {
    if (!instance) return;
    for (Collider* c : instance->colliders_) {
        c->registered_ = false;
        c->home_ = nullptr;
    }
    for (Rigidbody* r : instance->bodies_) {
        r->registered_ = false;
        r->body_ = nullptr;
    }
    delete instance;
    instance = nullptr;
}

// Nothing is built here; the collider has no home until the next Reconcile. A second call without
// an Unregister in between does nothing.
void PhysicsWorld3D::Register(Collider* c) {
    if (c->registered_) return;
    c->registered_ = true;
    // Serials only grow and a collider gets a new one each time it registers. They give shapes and
    // equally distant ray hits a stable order.
    c->serial_ = nextSerial_++;
    c->home_ = nullptr;
    colliders_.push_back(c);
}

void PhysicsWorld3D::Register(Rigidbody* r) {
    if (r->registered_) return;
    r->registered_ = true;
    r->body_ = nullptr;
    bodies_.push_back(r);
}

// The early return also guarantees that find succeeds, as erase must not be given end(). The
// ledger gets a Sink without contact details, since no step result is at hand.
void PhysicsWorld3D::Unregister(Collider* c) {
    if (!c->registered_) return;
    c->registered_ = false;
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), c));
    Detach(c);
    Sink sink{this, nullptr};
    ledger_.Forget(c, sink);
}

void PhysicsWorld3D::Unregister(Rigidbody* r) {
    if (!r->registered_) return;
    // Cleared first so that NearestBody already skips this rigidbody.
    r->registered_ = false;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), r));
    // Gathered before destroying, because DestroyObject erases from objects_ and would break the
    // loop over it.
    std::vector<Body3D*> doomed;
    for (auto& o : objects_)
        if (o->rigidbody == r) doomed.push_back(o.get());  // the body itself and the triggers riding on it
    for (Body3D* o : doomed) DestroyObject(o);
    r->body_ = nullptr;
    // Its colliders are placed again (static, or on a body further up) by the next reconcile.
}

// An object made for this collider alone goes with it. In a shared body the slot is only set to
// null: erasing slot 0 of three would make Bullet's child 1 resolve to the third collider until
// the rebuild.
void PhysicsWorld3D::Detach(Collider* c) {
    Body3D* h = c->home_;
    c->home_ = nullptr;
    if (!h) return;
    if (h->own == c) {
        DestroyObject(h);
        return;
    }
    for (auto& slot : h->colliders)
        if (slot == c) slot = nullptr;
    h->rebuild = true;
}

// Frees o, so callers must not touch it afterwards. Links are cleared only where they still point
// at o, which leaves a component that has moved elsewhere alone.
void PhysicsWorld3D::DestroyObject(Body3D* o) {
    RemoveFromWorld(*o);
    for (Collider* c : o->colliders)
        if (c && c->home_ == o) c->home_ = nullptr;
    if (o->rigidbody && o->rigidbody->body_ == o) o->rigidbody->body_ = nullptr;
    auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
    if (it != objects_.end()) objects_.erase(it);
}

// The group 1 and mask -1 do not filter anything: with a filter callback installed, Bullet asks
// PhysicsFilter instead. inWorld makes repeated calls harmless.
void PhysicsWorld3D::AddToWorld(Body3D& o) {
    if (o.inWorld || !o.object) return;
    if (btRigidBody* rb = o.rigid())
        world_->addRigidBody(rb, 1, -1);
    else
        world_->addCollisionObject(o.object.get(), 1, -1);
    o.inWorld = true;
}

void PhysicsWorld3D::RemoveFromWorld(Body3D& o) {
    if (!o.inWorld) return;
    // Must come before the removal, which also drops the contact manifolds used to find the
    // neighbours.
    WakeNeighbours(o);
    if (btRigidBody* rb = o.rigid())
        world_->removeRigidBody(rb);
    else
        world_->removeCollisionObject(o.object.get());
    o.inWorld = false;
}

// A trigger gets its own object even below a rigidbody, a solid collider joins the nearest body,
// and a solid one without a body becomes static. Needs r->body_ to exist, which Reconcile ensures
// by creating the bodies first.
void PhysicsWorld3D::PlaceCollider(Collider* c) {
    Rigidbody* r = NearestBody(c);
    bool wantOwn = c->isTrigger || !r;
    if (Body3D* h = c->home_) {
        // Checks that the present home is still the right one. If isTrigger is switched on for a
        // collider inside a body, wantOwn becomes true while h->own is not c, so it is detached
        // and gets its own object.
        bool ok = h->own == c ? wantOwn && h->rigidbody == r && h->trigger == c->isTrigger
                              : !wantOwn && h == r->body_;
        if (ok) return;
        Detach(c);
    }
    if (wantOwn) {
        auto o = std::make_unique<Body3D>();
        o->kind = r ? BodyKind::Follower : BodyKind::Static;
        o->rigidbody = r;
        o->own = c;
        o->poseSource = &c->entity();
        o->trigger = c->isTrigger;
        o->colliders = {c};
        // The plain pointer stays valid when objects_ grows, because the vector moves the
        // unique_ptr and not the Body3D.
        c->home_ = o.get();
        objects_.push_back(std::move(o));
    } else {
        r->body_->colliders.push_back(c);
        r->body_->rebuild = true;
        c->home_ = r->body_;
    }
}

// Finds changes by comparing, so components need not announce them. The order matters: bodies
// first, then the colliders that join them, then the checks and rebuilds that rely on the final
// collider lists.
void PhysicsWorld3D::Reconcile() {
    if (gravity_ != Physics::gravity) {
        gravity_ = Physics::gravity;
        world_->setGravity(ToBt(gravity_));  // bodies that ignore gravity keep their own zero
    }
    bool refilterAll = matrixVersion_ != Physics::matrixVersion();
    matrixVersion_ = Physics::matrixVersion();
    for (Rigidbody* r : bodies_) {
        if (r->body_) continue;
        auto o = std::make_unique<Body3D>();
        o->kind = r->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
        o->rigidbody = r;
        o->poseSource = &r->entity();
        r->body_ = o.get();
        objects_.push_back(std::move(o));
    }
    for (Collider* c : colliders_) PlaceCollider(c);
    for (size_t i = 0; i < objects_.size(); ++i) {
        Body3D& o = *objects_[i];
        int layer = ClampLayer(o.poseSource->layer);
        bool refilter = refilterAll || layer != o.layer;
        // Set before any rebuild or re-adding, because adding an object can run the filter at once
        // and the filter reads the layer.
        o.layer = layer;
        CheckObject(o);
        if (o.rebuild)
            Rebuild(o);
        else if (refilter && o.inWorld) {
            // Leaving and entering again makes Bullet form the pairs anew and ask the filter with
            // the current layers.
            RemoveFromWorld(o);
            AddToWorld(o);
        }
    }
}

// Compares live values with those recorded by the last Rebuild and stops at the first difference.
// Drag is not among them because PushPose reads it at every step.
void PhysicsWorld3D::CheckObject(Body3D& o) {
    if (o.rebuild) return;
    if (Rigidbody* r = o.rigidbody; r && (o.kind == BodyKind::Dynamic || o.kind == BodyKind::Kinematic)) {
        BodyKind want = r->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
        if (want != o.kind || r->mass != o.mass || r->useGravity != o.useGravity ||
            r->constraints != o.constraints) {
            // Rebuild chooses what to create from o.kind, so the new kind must be in place before
            // it runs.
            o.kind = want;
            o.rebuild = true;
            return;
        }
    }
    Entity& source = *o.poseSource;
    for (Collider* c : o.colliders) {
        if (!c) {
            o.rebuild = true;
            return;
        }
        // The shape is computed from the world scale, so scaling a parent also leads to a rebuild.
        if (!(c->Shape(c->entity().transform().lossyScale()) == c->builtShape_)) {
            o.rebuild = true;
            return;
        }
        // Only the pose relative to the source counts. Moving the whole hierarchy keeps it
        // unchanged and costs a pose update, not a rebuild.
        if (&c->entity() != &source) {
            Vector3 p;
            Quaternion q;
            Relative(source, c->entity(), p, q);
            if (!Near(p, c->builtLocalPosition_) || !Near(q, c->builtLocalRotation_)) {
                o.rebuild = true;
                return;
            }
        }
    }
}

void PhysicsWorld3D::Rebuild(Body3D& o) {
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    bool hadBody = false;
    // A rebuild in mid-flight, for example after a change of mass, must not stop the body, so its
    // velocities are carried over.
    if (btRigidBody* old = o.rigid()) {
        linear = old->getLinearVelocity();
        angular = old->getAngularVelocity();
        hadBody = true;
    }
    // Freed from the outside in: the world points to the object, the object to the compound, and
    // the compound to the shapes.
    RemoveFromWorld(o);
    o.object.reset();
    o.compound.reset();
    o.shapes.clear();
    o.rebuild = false;

    // The old compound is gone, so its indices no longer matter and the empty slots can close.
    // Sorting by serial makes the child order independent of the order in which colliders were
    // attached.
    std::erase(o.colliders, nullptr);
    std::sort(o.colliders.begin(), o.colliders.end(),
              [](Collider* a, Collider* b) { return a->serial_ < b->serial_; });
    Entity& source = *o.poseSource;
    Vector3 position = source.transform().position();
    Quaternion rotation = source.transform().rotation();
    // A broken pose falls back to the last one that was synced.
    if (!Finite(position, rotation)) {
        position = o.syncedPosition;
        rotation = o.syncedRotation;
    }
    o.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(o.colliders.size()));
    for (size_t i = 0; i < o.colliders.size(); ++i) {
        Collider* c = o.colliders[i];
        ColliderShape s = c->Shape(c->entity().transform().lossyScale());
        Vector3 lp;
        Quaternion lq;
        Relative(source, c->entity(), lp, lq);
        auto shape = MakeShape(s);
        // The center is turned by the local rotation before the offset is added. A collider at
        // (2,0,0) turned 90 degrees about Z with center (1,0,0) puts its shape at (2,1,0).
        btTransform child = Pose(lp, lq) * btTransform(btQuaternion::getIdentity(), ToBt(s.center));
        // The compound stores only the pointer; o.shapes owns the shape and must keep it. Child i
        // belongs to o.colliders[i], and ColliderAt depends on that.
        o.compound->addChildShape(child, shape.get());
        o.shapes.push_back(std::move(shape));
        c->childIndex_ = static_cast<int>(i);
        c->builtShape_ = s;
        c->builtLocalPosition_ = lp;
        c->builtLocalRotation_ = lq;
    }
    btCollisionShape* shape = o.colliders.empty() ? static_cast<btCollisionShape*>(placeholder_.get())
                                                  : static_cast<btCollisionShape*>(o.compound.get());
    // One collider right at the origin needs no compound (Bullet's direct pair tests are much cheaper).
    if (o.colliders.size() == 1 && o.compound->getChildTransform(0) == btTransform::getIdentity())
        shape = o.shapes.front().get();
    btTransform start = Pose(position, rotation);

    if (o.kind == BodyKind::Dynamic || o.kind == BodyKind::Kinematic) {
        Rigidbody& r = *o.rigidbody;
        // The raw mass is recorded, not the clamped one. With a mass of 0 the body is built with
        // 1e-4, and storing that would make CheckObject see a change and rebuild each time.
        o.mass = r.mass;
        o.kinematic = r.isKinematic;
        o.useGravity = r.useGravity;
        o.constraints = r.constraints;
        bool kinematic = o.kind == BodyKind::Kinematic;
        // Bullet treats mass 0 as immovable, hence the floor for dynamic bodies.
        float mass = kinematic ? 0.0f : std::max(r.mass, 1e-4f);
        if (!kinematic && r.mass <= 0)
            Log::Warning("Rigidbody on " + source.name() + ": mass must be positive");
        btVector3 inertia(0, 0, 0);
        if (!kinematic) shape->calculateLocalInertia(mass, inertia);
        // No motion state is given, so poses are exchanged directly through the body's world
        // transform.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = start;
        info.m_friction = kDefaultFriction;
        info.m_restitution = 0;
        auto body = std::make_unique<btRigidBody>(info);
        if (kinematic) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet does not take up the moves of a sleeping kinematic body, so this one must
            // never sleep.
            body->setActivationState(DISABLE_DEACTIVATION);
        } else {
            // A factor of 0 stops the solver from moving the body along or about that axis.
            auto axis = [&](RigidbodyConstraints f) { return HasFlag(r.constraints, f) ? 0.0f : 1.0f; };
            body->setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                            axis(RigidbodyConstraints::FreezePositionY),
                                            axis(RigidbodyConstraints::FreezePositionZ)));
            body->setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                             axis(RigidbodyConstraints::FreezeRotationY),
                                             axis(RigidbodyConstraints::FreezeRotationZ)));
            // The flag stops Bullet from giving the world's gravity to this body, both when it is
            // added and when the world's gravity changes.
            if (!r.useGravity) {
                body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(btVector3(0, 0, 0));
            }
            // On a first build there is no old body to read, so the velocities waiting on the
            // Rigidbody are used.
            if (!hadBody) {
                linear = ToBt(r.pendingVelocity_);
                angular = ToBt(r.pendingAngularVelocity_);
            }
            // Frozen axes start without speed: (3,2,0) with Y frozen becomes (3,0,0).
            body->setLinearVelocity(linear * body->getLinearFactor());
            body->setAngularVelocity(angular * body->getAngularFactor());
        }
        r.pendingVelocity_ = {0, 0, 0};
        r.pendingAngularVelocity_ = {0, 0, 0};
        o.object = std::move(body);
    } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(start);
        object->setFriction(kDefaultFriction);
        int flags = o.kind == BodyKind::Follower ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                 : btCollisionObject::CF_STATIC_OBJECT;
        // Bullet still finds contacts for a trigger, which the ledger needs, but does not push
        // anything apart.
        if (o.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        // Static objects sleep, as Bullet's own static bodies do, so that resting pairs cost nothing; a
        // trigger riding on a body stays awake to meet sleeping and static colliders.
        object->setActivationState(o.kind == BodyKind::Follower ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        o.object = std::move(object);
    }
    // Must be set before AddToWorld, because the filter rejects an object without a Body3D.
    o.object->setUserPointer(&o);
    o.syncedPosition = position;
    o.syncedRotation = rotation;
    AddToWorld(o);
}

// With dt 0 only poses are passed on; forces and move targets stay pending until a real step.
void PhysicsWorld3D::PushPose(Body3D& o, float dt) {
    bool stepping = dt > 0;
    Transform& t = o.poseSource->transform();
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    if (!Finite(p, q)) {
        // Bullet cannot take a broken pose: keep the last good one.
        if (!o.warnedBadPose)
            Log::Warning("Physics: " + o.poseSource->name() +
                         " has a position or rotation that is not a number; " +
                         "its collider stays where it was");
        // Nothing here clears the flag, so each object warns once. Returning also leaves pending
        // forces and moves for a later step.
        o.warnedBadPose = true;
        return;
    }
    btRigidBody* rb = o.rigid();
    switch (o.kind) {
        case BodyKind::Dynamic: {
            Rigidbody& r = *o.rigidbody;
            bool moved = false;
            if (stepping && (r.hasMovePosition_ || r.hasMoveRotation_)) {
                // A dynamic body has nothing to push its way through with: it is placed there.
                if (r.hasMovePosition_) t.SetPosition(r.movePosition_);
                if (r.hasMoveRotation_) t.SetRotation(r.moveRotation_);
                r.hasMovePosition_ = r.hasMoveRotation_ = false;
                p = t.position();
                q = t.rotation();
                moved = true;
            }
            // PullPose records what the simulation wrote, so a difference from the synced pose
            // means that something else moved the entity.
            if (moved || !Near(p, o.syncedPosition) || !Near(q, o.syncedRotation)) {
                btTransform pose = Pose(p, q);
                rb->setWorldTransform(pose);
                // Both transforms are set so that Bullet does not take the jump for motion. Waking
                // the body is needed because a sleeping one would hang at its new place.
                rb->setInterpolationWorldTransform(pose);
                rb->activate(true);
                o.syncedPosition = p;
                o.syncedRotation = q;
            }
            if (!stepping) break;
            if (r.pendingForce_ != Vector3(0) || r.pendingTorque_ != Vector3(0)) {
                rb->applyCentralForce(ToBt(r.pendingForce_));
                rb->applyTorque(ToBt(r.pendingTorque_));
                rb->activate(true);
                r.pendingForce_ = r.pendingTorque_ = {0, 0, 0};
            }
            // Dividing cannot reverse the motion however large the drag. Speed 10 with drag 5 and
            // dt 0.02 becomes 10 / 1.1, about 9.09.
            if (r.drag > 0) rb->setLinearVelocity(rb->getLinearVelocity() * (1.0f / (1.0f + dt * r.drag)));
            if (r.angularDrag > 0)
                rb->setAngularVelocity(rb->getAngularVelocity() * (1.0f / (1.0f + dt * r.angularDrag)));
            break;
        }
        case BodyKind::Kinematic: {
            Rigidbody& r = *o.rigidbody;
            if (stepping) {
                // The target goes to Bullet only; the entity gets it after the step, when PullPose
                // also clears the flags.
                if (r.hasMovePosition_) p = r.movePosition_;
                if (r.hasMoveRotation_) q = r.moveRotation_;
                r.pendingForce_ = r.pendingTorque_ = {0, 0, 0};  // forces do not move kinematic bodies
            }
            if (!Near(p, o.syncedPosition) || !Near(q, o.syncedRotation)) {
                // Only the world transform: Bullet derives the body's velocity from the move.
                rb->setWorldTransform(Pose(p, q));
                o.syncedPosition = p;
                o.syncedRotation = q;
            }
            break;
        }
        case BodyKind::Static:
        case BodyKind::Follower:
            if (!Near(p, o.syncedPosition) || !Near(q, o.syncedRotation)) {
                o.object->setWorldTransform(Pose(p, q));
                o.syncedPosition = p;
                o.syncedRotation = q;
                // A Follower is a trigger and supports nothing, so only static objects wake what
                // may rest on them.
                if (o.kind == BodyKind::Static) WakeNeighbours(o);
            }
            break;
    }
}

// Static objects and followers have no rigid body and take their pose from the entity, so there is
// nothing to read back.
void PhysicsWorld3D::PullPose(Body3D& o) {
    btRigidBody* rb = o.rigid();
    if (!rb) return;
    Transform& t = o.poseSource->transform();
    if (o.kind == BodyKind::Dynamic) {
        // A sleeping body has not moved, so its transform is left alone.
        if (!rb->isActive()) return;
    } else {
        Rigidbody& r = *o.rigidbody;
        // Without a move target the entity itself is the source of a kinematic pose, and writing
        // back would only add rounding.
        if (!r.hasMovePosition_ && !r.hasMoveRotation_) return;
        r.hasMovePosition_ = r.hasMoveRotation_ = false;
    }
    const btTransform& pose = rb->getWorldTransform();
    t.SetPosition(FromBt(pose.getOrigin()));
    t.SetRotation(FromBt(pose.getRotation()));
    // Read back from the transform, not from Bullet, so that rounding on the way through it is not
    // taken for a move at the next push.
    o.syncedPosition = t.position();
    o.syncedRotation = t.rotation();
}

void PhysicsWorld3D::Prepare() {
    Reconcile();
    for (auto& o : objects_) PushPose(*o, 0);
}

void PhysicsWorld3D::Step(float dt) {
    // Listeners run while stepping_ is still true, so a Step called from one of them returns at
    // once.
    if (stepping_ || dt <= 0) return;
    Reconcile();
    for (auto& o : objects_) {
        PushPose(*o, dt);
        btRigidBody* rb = o->rigid();
        if (!rb) continue;
        // Read before the solver runs, since afterwards the speed of an impact is already gone.
        // MakeCollision uses it for contacts that begin.
        o->velocityBeforeStep = FromBt(rb->getLinearVelocity());
        // A held body still takes part in collisions; its pose and velocities are saved after the
        // push, so moves made through the entity still count.
        if (o->poseSource && IsTimeHeld(*o->poseSource))
            held_.push_back({rb, rb->getWorldTransform(), rb->getLinearVelocity(), rb->getAngularVelocity()});
    }
    stepping_ = true;
    // With 0 substeps Bullet advances once by exactly dt and does not interpolate.
    world_->stepSimulation(dt, 0, dt);
    // Restored before PullPose, so the entity never sees the motion. The interpolation values must
    // match, or Bullet would keep traces of the undone step.
    for (const HeldBody& h : held_) {
        h.body->setWorldTransform(h.pose);
        h.body->setInterpolationWorldTransform(h.pose);
        h.body->setLinearVelocity(h.linear);
        h.body->setAngularVelocity(h.angular);
        h.body->setInterpolationLinearVelocity(h.linear);
        h.body->setInterpolationAngularVelocity(h.angular);
    }
    held_.clear();
    for (auto& o : objects_) PullPose(*o);
    // Runs after all poses are pulled, so listeners see where every body ended up.
    CollectAndDispatch();
    stepping_ = false;
}

// Relies on manifolds from the latest collision pass. A manifold may hold no points, so a body
// that is merely close can be woken too.
void PhysicsWorld3D::WakeNeighbours(const Body3D& o) {
    // Bullet leaves a sleeping body where it is when its support moves or goes: wake what touches it.
    int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        // Picks the other side of the pair, or null when o is on neither.
        const btCollisionObject* other = m->getBody0() == o.object.get()   ? m->getBody1()
                                         : m->getBody1() == o.object.get() ? m->getBody0()
                                                                           : nullptr;
        if (!other || other->getActivationState() != ISLAND_SLEEPING) continue;
        if (auto* rb = const_cast<btRigidBody*>(btRigidBody::upcast(other))) rb->activate(true);
    }
}

// Can return null, for an unclear index or for a slot emptied by Detach, so callers must check.
Collider* PhysicsWorld3D::ColliderAt(const Body3D* o, int index) const {
    if (!o) return nullptr;
    if (o->own) return o->own;
    if (index >= 0 && index < static_cast<int>(o->colliders.size())) return o->colliders[index];
    // A lone collider may be used without a compound, and then Bullet has no child index to
    // report.
    if (o->colliders.size() == 1) return o->colliders[0];
    return nullptr;
}

// Before the step this is the linear velocity of the body as a whole; its spin is not included. A
// collider without a rigidbody counts as at rest.
Vector3 PhysicsWorld3D::VelocityOf(Collider* c, bool beforeStep) {
    Rigidbody* r = c->attachedRigidbody();
    if (!r) return {0, 0, 0};
    if (beforeStep && r->body_) return r->body_->velocityBeforeStep;
    return r->velocity();
}

// A Touch is stored once, from the side of a, and turned round when self is b: the normal (0,1,0)
// becomes (0,-1,0) and the impulse changes sign. Velocity is other minus self, so falling at
// (0,-5,0) onto a static floor gives (0,5,0). Without a touch there are no contacts and current
// velocities are used.
Collision PhysicsWorld3D::MakeCollision(const Touch* touch, Collider* self, Collider* other) const {
    Collision c;
    c.collider = other;
    c.rigidbody = other->attachedRigidbody();
    c.entity = &other->entity();
    c.thisCollider = self;
    // A contact that begins reports the approach before the solver stopped it.
    c.relativeVelocity = VelocityOf(other, touch != nullptr) - VelocityOf(self, touch != nullptr);
    if (touch) {
        bool selfIsA = touch->a == self;
        c.impulse = selfIsA ? touch->impulseOnA : -touch->impulseOnA;
        // Copied by value, so turning it round leaves the stored Touch intact for the other side.
        for (ContactPoint cp : touch->contacts) {
            if (!selfIsA) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
            c.contacts.push_back(cp);
        }
    }
    return c;
}

template <class F>
void PhysicsWorld3D::ForEachContactPoint(F&& visit) {
    int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        // Bullet can keep a manifold for a pair whose bounding boxes overlap while the shapes do
        // not touch.
        if (count == 0) continue;
        auto* A = static_cast<Body3D*>(m->getBody0()->getUserPointer());
        auto* B = static_cast<Body3D*>(m->getBody1()->getUserPointer());
        if (!A || !B) continue;
        bool trigger = A->trigger || B->trigger;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* ca = ColliderAt(A, pt.m_index0);
            Collider* cb = ColliderAt(B, pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            visit(ca, cb, trigger, pt);
        }
    }
}

// The ledger needs this order: begin, note each point, update, deliver.
void PhysicsWorld3D::CollectAndDispatch() {
    // Which collider pairs touch now; the contact details are only gathered for pairs that begin.
    ledger_.BeginStep();
    ForEachContactPoint([&](Collider* a, Collider* b, bool trigger, const btManifoldPoint& pt) {
        // The distance is negative when shapes overlap. At 0.003 apart a solid point is deep
        // enough to begin a contact, but a trigger point is not. Shallow points are noted too.
        bool deep = pt.getDistance() <= (trigger ? 0.0f : kCollisionEnterDistance);
        ledger_.Note(a, b, trigger, deep);
    });
    Ledger::Changes changes = ledger_.Update();
    if (changes.empty()) return;
    // Runs parallel to changes.begun, so an index found for a pair is valid in both.
    std::vector<Touch> details(changes.begun.size());
    for (size_t i = 0; i < changes.begun.size(); ++i) {
        details[i].a = changes.begun[i].a;
        details[i].b = changes.begun[i].b;
        details[i].trigger = changes.begun[i].trigger;
    }
    if (!changes.begun.empty())
        ForEachContactPoint([&](Collider* ca, Collider* cb, bool trigger, const btManifoldPoint& pt) {
            if (trigger) return;
            int index = Ledger::IndexOf(changes, Ledger::KeyOf(ca, cb));
            if (index < 0) return;
            Touch& t = details[index];
            // Bullet may list the pair the other way round than the ledger. Turning the normal
            // then keeps it pointing towards t.a for every point.
            bool swap = t.a != ca;
            ContactPoint cp;
            cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);  // from B towards A
            cp.normal = swap ? -normalOnB : normalOnB;
            cp.separation = pt.getDistance();
            cp.thisCollider = t.a;
            cp.otherCollider = t.b;
            t.contacts.push_back(cp);
            // Sums over the points: impulses of 3 and 2 along (0,1,0) give (0,5,0). Only the push
            // along the normal is counted, not friction.
            t.impulseOnA += cp.normal * pt.getAppliedImpulse();
        });
    Sink sink{this, &details};
    ledger_.Deliver(changes, sink);
}

std::vector<RaycastHit> PhysicsWorld3D::Cast(const Ray& ray, float maxDistance, int layerMask,
                                             bool hitTriggers, bool nearestOnly, const Collider* only) {
    std::vector<RaycastHit> out;
    // Written as a negation so that NaN fails as well. The direction is expected to have unit
    // length; the length test turns away a zero one.
    if (!(maxDistance > 0) || glm::length(ray.direction) < 0.5f || std::isnan(maxDistance)) return out;
    // Takes in changes made since the last step. The bounding boxes must follow, because the ray
    // test uses them to choose its candidates.
    Prepare();
    world_->updateAabbs();
    // An infinite distance is allowed and capped, because the end point must be finite.
    float length = std::min(maxDistance, 1e6f);
    btVector3 from = ToBt(ray.origin);
    btVector3 to = ToBt(ray.origin + ray.direction * length);

    struct RawHit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
    };
    struct Collect : btCollisionWorld::RayResultCallback {
        std::vector<RawHit> hits;
        // Layers are checked per collider further down, since a collider's layer can differ from
        // that of the body it is part of.
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // For a compound, Bullet reports the child index in the triangle field.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            hits.push_back({r.m_collisionObject, child, r.m_hitFraction, n});
            m_collisionObject = r.m_collisionObject;
            // Returning the unchanged fraction keeps the ray at full length; returning the hit's
            // own would cut off what lies behind it.
            return m_closestHitFraction;  // keep collecting
        }
    } collect;
    world_->rayTest(from, to, collect);

    std::vector<std::pair<uint64_t, RaycastHit>> found;
    for (const RawHit& h : collect.hits) {
        auto* o = static_cast<const Body3D*>(h.object->getUserPointer());
        Collider* c = ColliderAt(o, h.child);
        if (!c || !c->registered_) continue;
        if (only && c != only) continue;
        // When one collider is asked for, its layer and trigger state do not matter.
        if (!only) {
            if ((layerMask & (1 << ClampLayer(c->entity().layer))) == 0) continue;
            if (c->isTrigger && !hitTriggers) continue;
        }
        RaycastHit hit;
        // The fraction runs along the capped length: 0.2 of 50 is a distance of 10.
        hit.distance = h.fraction * length;
        hit.point = ray.origin + ray.direction * hit.distance;
        hit.normal = glm::length(FromBt(h.normal)) > 0 ? glm::normalize(FromBt(h.normal)) : Vector3(0);
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        hit.entity = &c->entity();
        found.emplace_back(c->serial_, hit);
    }
    // Bullet reports hits in no useful order. Equal distances fall back to the serial, so the same
    // scene gives the same nearest hit.
    std::sort(found.begin(), found.end(), [](auto& x, auto& y) {
        if (x.second.distance != y.second.distance) return x.second.distance < y.second.distance;
        return x.first < y.first;
    });
    for (auto& f : found) {
        out.push_back(f.second);
        if (nearestOnly) break;
    }
    return out;
}

}  // namespace engine
