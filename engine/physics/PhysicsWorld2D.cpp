/*
 * Mirrors the registered colliders and rigidbodies in a Box2D world. Registering only lists a
 * component; Reconcile later gives it a body or fixture and carries changed settings across. A
 * step pushes entity poses into the bodies, runs Box2D, puts held bodies back, pulls the results
 * into the entities and reports contacts last, because callbacks may destroy bodies. Queries
 * reconcile and push poses too, but do not advance the simulation. Each Body2D ties a b2Body to
 * the entity that gives its pose, and remembers the last synced pose so that a move made by other
 * code can be told from the simulation's own.
 */
#include "engine/physics/PhysicsWorld2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/CollisionListener.h"
#include "engine/physics/ContactLedger.h"
#include "engine/physics/ListenerDispatch.h"
#include "engine/physics/Physics2D.h"

namespace engine {

namespace {

// Made by the first Get and deleted by Reset.
PhysicsWorld2D* instance = nullptr;

// Brings an angle into [-pi, pi). fmod keeps the sign of its input, so a negative remainder needs
// another full turn. For 3.5: 3.5 + pi is 6.642, the remainder is 0.358, and the result is -2.783.
float WrapPi(float a) {
    constexpr float pi = std::numbers::pi_v<float>;
    a = std::fmod(a + pi, 2 * pi);
    if (a < 0) a += 2 * pi;
    return a - pi;
}

// The tolerance grows with the size of a once a coordinate passes 1, because floats get coarser
// there: 0.00001 near the origin, 0.01 at x = 1000.
bool Near(Vector2 a, Vector2 b) {
    Vector2 d = glm::abs(a - b);
    float scale = std::max({1.0f, std::abs(a.x), std::abs(a.y)});
    return std::max(d.x, d.y) <= 1e-5f * scale;
}
// Wrapping the difference makes angles just either side of pi count as near, not as a full turn
// apart.
bool NearAngle(float a, float b) {
    return std::abs(WrapPi(a - b)) <= 1e-5f;
}

// An out-of-range layer becomes 0, not the nearest valid one, so the result can always be used as
// a bit index in a layer mask.
int ClampLayer(int layer) {
    return layer >= 0 && layer < Physics::kLayerCount ? layer : 0;
}

// An entity's pose in the plane: position x, y and the turn of its x axis about z.
void PlanePose(const Entity& e, Vector2& position, float& angle) {
    Vector3 p = e.transform().position();
    position = {p.x, p.y};
    Quaternion q = e.transform().rotation();
    Vector3 x = q * Vector3(1, 0, 0);
    // When the x axis points almost straight along z, its shadow in the plane has no usable
    // direction, so the y axis is used instead.
    if (x.x * x.x + x.y * x.y > 1e-8f) {
        angle = std::atan2(x.y, x.x);
    } else {
        Vector3 y = q * Vector3(0, 1, 0);
        // A turn by t takes the y axis to (-sin t, cos t), so negating x gives atan2 the sine and
        // cosine of the same angle.
        angle = std::atan2(-y.x, y.y);
    }
}

// A pose to create a body at: a broken one (not a number) is replaced by the origin.
void StartPose(const Entity& e, Vector2& position, float& angle) {
    PlanePose(e, position, angle);
    // The origin also becomes the synced pose, so PushPose moves the body as soon as the entity
    // has a finite pose elsewhere.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(angle)) {
        position = {0, 0};
        angle = 0;
    }
}

bool Finite(const Outline2D& o) {
    bool ok = std::isfinite(o.center.x) && std::isfinite(o.center.y) && std::isfinite(o.radius);
    for (const Vector2& p : o.points) ok = ok && std::isfinite(p.x) && std::isfinite(p.y);
    return ok;
}

// Undoes the body's shift, then its turn. With origin (1, 0) and a quarter turn, world point (1,
// 2) is (0, 2) away and comes out as (2, 0), along the body's own x axis.
Vector2 ToLocal(Vector2 world, Vector2 origin, float angle) {
    Vector2 d = world - origin;
    float c = std::cos(angle), s = std::sin(angle);
    return {c * d.x + s * d.y, -s * d.x + c * d.y};
}

// Corners are compared in order, so the same polygon listed from another corner counts as changed
// and gets a new fixture.
bool NearOutline(const Outline2D& a, const Outline2D& b) {
    if (a.circle != b.circle || a.points.size() != b.points.size()) return false;
    if (a.circle)
        return Near(a.center, b.center) && std::abs(a.radius - b.radius) <= 1e-5f * std::max(1.0f, a.radius);
    for (size_t i = 0; i < a.points.size(); ++i)
        if (!Near(a.points[i], b.points[i])) return false;
    return true;
}

// Signed area by the shoelace sum: a unit square gives 1 counter-clockwise and -1 clockwise.
// Callers that only care about size must take the absolute value.
float Area(const std::vector<Vector2>& p) {
    float area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        area += u.x * v.y - v.x * u.y;
    }
    return 0.5f * area;
}

// Box2D leaves a sleeping body where it is when its support moves or goes: wake what touches b.
void WakeNeighbours(b2Body* b) {
    for (b2ContactEdge* edge = b->GetContactList(); edge; edge = edge->next) edge->other->SetAwake(true);
}

// Reads back the pointer that CheckFixture stores. The cast is only right for fixtures made there;
// callers test for null.
Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
        default:
            return b2_dynamicBody;
    }
}

}  // namespace

// Replaces Box2D's own category and mask test with the layer matrix. It reads the cached layer_,
// not the entity's current layer, so a new layer or matrix takes effect on existing contacts only
// after Refilter.
struct PhysicsWorld2D::LayerFilter : b2ContactFilter {
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b) return false;
        return (Physics2D::CollisionMaskOf(a->layer_) & (1u << b->layer_)) != 0;
    }
};

// Looks on the collider's own entity first, then up through the parents. Unregistered bodies are
// passed over, so the collider goes to the next registered one above, or to none.
Rigidbody2D* PhysicsWorld2D::NearestBody(const Collider2D* c) {
    for (Entity* e = &c->entity(); e; e = e->parent())
        for (auto& comp : e->components())
            if (auto* r = dynamic_cast<Rigidbody2D*>(comp.get()); r && r->registered_) return r;
    return nullptr;
}

PhysicsWorld2D::PhysicsWorld2D() {
    world_ = std::make_unique<b2World>(b2Vec2(Physics2D::gravity.x, Physics2D::gravity.y));
    filter_ = std::make_unique<LayerFilter>();
    // Box2D keeps only the raw pointer; filter_ must hold the object for as long as the world is
    // stepped.
    world_->SetContactFilter(filter_.get());
    matrixVersion_ = Physics2D::matrixVersion();
}

PhysicsWorld2D::~PhysicsWorld2D() = default;  // the b2World frees its bodies

PhysicsWorld2D& PhysicsWorld2D::Get() {
    if (!instance) instance = new PhysicsWorld2D();
    return *instance;
}

PhysicsWorld2D* PhysicsWorld2D::IfExists() {
    return instance;
}

// Components can outlive the world, so each is unhooked before the delete. Otherwise their
// pointers would dangle, and a registered_ flag left set would make the next Register return
// early.
void PhysicsWorld2D::Reset() {
    if (!instance) return;
    for (Collider2D* c : instance->colliders_) {
        c->registered_ = false;
        c->home_ = nullptr;
        c->fixture_ = nullptr;
        c->built_ = {};
    }
    for (Rigidbody2D* r : instance->bodies_) {
        r->registered_ = false;
        r->body_ = nullptr;
    }
    delete instance;
    instance = nullptr;
}

void PhysicsWorld2D::Register(Collider2D* c) {
    if (c->registered_) return;
    c->registered_ = true;
    // The serial breaks ties between hits at equal distance. Registering again gives a new, higher
    // serial and a place at the end of the list.
    c->serial_ = nextSerial_++;
    c->home_ = nullptr;
    c->fixture_ = nullptr;
    c->built_ = {};
    colliders_.push_back(c);
}

void PhysicsWorld2D::Register(Rigidbody2D* r) {
    if (r->registered_) return;
    r->registered_ = true;
    // A null body_ on a listed rigidbody is what tells Reconcile to create one.
    r->body_ = nullptr;
    bodies_.push_back(r);
}

void PhysicsWorld2D::Unregister(Collider2D* c) {
    if (!c->registered_) return;
    c->registered_ = false;
    // registered_ is true only while c is in the list, so find cannot return end here, which erase
    // would not accept.
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), c));
    // The fixture goes before the ledger is told, so code reached through the sink finds the
    // collider already out of the world.
    Detach(c);
    Sink sink{this, nullptr};
    ledger_.Forget(c, sink);
}

void PhysicsWorld2D::Unregister(Rigidbody2D* r) {
    if (!r->registered_) return;
    r->registered_ = false;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), r));
    if (r->body_) {
        r->pendingVelocity_ = {0, 0};
        // The colliders stay registered but lose their home; the next Reconcile gives them to a
        // body further up or makes them static bodies of their own.
        DestroyBody(r->body_);
    }
    r->body_ = nullptr;
}

void PhysicsWorld2D::DestroyFixture(Collider2D* c) {
    if (c->fixture_ && c->home_ && c->home_->body) {
        // Must come first: destroying the fixture also destroys the contacts that lead to the
        // neighbours.
        WakeNeighbours(c->home_->body);
        c->home_->body->DestroyFixture(c->fixture_);
    }
    c->fixture_ = nullptr;
    // With no fixture and an empty outline, the comparison in CheckFixture fails, which forces a
    // rebuild.
    c->built_ = {};
}

void PhysicsWorld2D::Detach(Collider2D* c) {
    Body2D* h = c->home_;
    if (!h) return;
    DestroyFixture(c);
    c->home_ = nullptr;
    std::erase(h->colliders, c);
    h->massDirty = true;
    // A static body made for this collider alone has no other use. DestroyBody frees h, so this
    // has to be the last step.
    if (h->own == c) DestroyBody(h);
}

void PhysicsWorld2D::DestroyBody(Body2D* o) {
    for (Collider2D* c : o->colliders) {
        c->fixture_ = nullptr;  // the body takes its fixtures with it
        c->home_ = nullptr;
        c->built_ = {};
    }
    if (o->body) {
        WakeNeighbours(o->body);
        world_->DestroyBody(o->body);
    }
    o->body = nullptr;
    // Leaves a rigidbody that is still registered ready to be given a new body by Reconcile.
    if (o->rigidbody && o->rigidbody->body_ == o) o->rigidbody->body_ = nullptr;
    auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
    // Erasing frees o itself, so o must not be used after this. It also changes objects_, so
    // DestroyBody must not be called from a loop over that list.
    if (it != objects_.end()) objects_.erase(it);
}

// Keeps the collider on the right body. When a rigidbody is found its body_ must already exist,
// which is why Reconcile creates bodies before it places colliders.
void PhysicsWorld2D::PlaceCollider(Collider2D* c) {
    Rigidbody2D* r = NearestBody(c);
    if (Body2D* h = c->home_) {
        // A body of its own is right only while no rigidbody is above; a shared one only while it
        // belongs to the nearest rigidbody. Reparenting, or enabling a body in between, fails this
        // test and moves the collider.
        bool ok = h->own == c ? r == nullptr : r && h == r->body_;
        if (ok) return;
        Detach(c);
    }
    if (r) {
        r->body_->colliders.push_back(c);
        r->body_->massDirty = true;
        c->home_ = r->body_;
        return;
    }
    auto o = std::make_unique<Body2D>();
    o->own = c;
    o->poseSource = &c->entity();
    o->colliders = {c};
    b2BodyDef def;
    def.type = b2_staticBody;
    StartPose(c->entity(), o->syncedPosition, o->syncedAngle);
    def.position.Set(o->syncedPosition.x, o->syncedPosition.y);
    def.angle = o->syncedAngle;
    def.userData.pointer = reinterpret_cast<uintptr_t>(o.get());
    o->body = world_->CreateBody(&def);
    c->home_ = o.get();
    // Moving the unique_ptr does not move the Body2D, so the addresses in home_ and the user data
    // stay valid as the list grows.
    objects_.push_back(std::move(o));
}

// Compares each setting with the copy last applied and calls Box2D only for differences, since
// some setters wake the body or drop its contacts. The first call applies everything, as the
// stored defaults need not match the new body.
void PhysicsWorld2D::ApplySettings(Body2D& o) {
    Rigidbody2D& r = *o.rigidbody;
    b2Body* b = o.body;
    bool all = !o.applied;
    o.applied = true;
    if (all || r.bodyType != o.type) {
        b->SetType(ToB2(r.bodyType));
        o.type = r.bodyType;
        // Changing the type makes Box2D work the mass out again from density, so the rigidbody's
        // mass must be put back by UpdateMass. The same goes for fixed rotation below.
        o.massDirty = true;
    }
    if (all || r.mass != o.mass) {
        o.mass = r.mass;
        o.massDirty = true;
    }
    if (all || r.drag != o.drag) b->SetLinearDamping(o.drag = r.drag);
    if (all || r.angularDrag != o.angularDrag) b->SetAngularDamping(o.angularDrag = r.angularDrag);
    if (all || r.gravityScale != o.gravityScale) b->SetGravityScale(o.gravityScale = r.gravityScale);
    if (all || r.constraints != o.constraints) {
        o.constraints = r.constraints;
        b->SetFixedRotation(HasFlag(r.constraints, RigidbodyConstraints2D::FreezeRotation));
        o.massDirty = true;
    }
    if (all || r.simulated != o.simulated) b->SetEnabled(o.simulated = r.simulated);
}

// Rebuilds the fixture only when its shape or material has changed. The outline is compared in the
// body's own frame, so moving body and collider together changes nothing, while moving or scaling
// a child collider does.
void PhysicsWorld2D::CheckFixture(Body2D& o, Collider2D* c) {
    int layer = ClampLayer(c->entity().layer);
    Outline2D world = c->WorldOutline();
    Outline2D local = world;
    Vector2 origin;
    float angle;
    PlanePose(*o.poseSource, origin, angle);
    if (local.circle)
        local.center = ToLocal(world.center, origin, angle);
    else
        for (auto& p : local.points) p = ToLocal(p, origin, angle);

    // The last condition tells an outline never tried from one tried and refused. A flat polygon
    // stays in built_ without a fixture, so it is not tried, and warned about, again on every
    // step.
    bool same = c->home_ == &o && NearOutline(local, c->built_) && c->builtTrigger_ == c->isTrigger &&
                c->builtFriction_ == c->friction && c->builtBounciness_ == c->bounciness &&
                (c->fixture_ || !c->built_.points.empty() || c->built_.circle);
    if (same) {
        // A new layer needs no new shape. layer_ is set before Refilter because the filter reads
        // it.
        if (layer != c->layer_) {
            c->layer_ = layer;
            if (c->fixture_) c->fixture_->Refilter();
        }
        return;
    }
    DestroyFixture(c);
    c->layer_ = layer;
    // Stored after DestroyFixture, which clears built_, and before the checks below, so that a
    // refused outline is remembered too.
    c->built_ = local;
    c->builtTrigger_ = c->isTrigger;
    c->builtFriction_ = c->friction;
    c->builtBounciness_ = c->bounciness;
    o.massDirty = true;

    b2PolygonShape polygon;
    b2CircleShape circle;
    b2FixtureDef def;
    if (local.circle && !Finite(local)) {
        Log::Warning("Collider2D on " + c->entity().name() +
                     ": its outline is not a number; it takes no part in 2D physics");
        return;
    }
    if (local.circle) {
        circle.m_p.Set(local.center.x, local.center.y);
        // A zero or negative radius is raised to 0.001, so the circle still gets a fixture.
        circle.m_radius = std::max(local.radius, 1e-3f);
        def.shape = &circle;
    } else {
        // Either winding is accepted, since only the size of the area counts: a 0.003 by 0.003 box
        // has 0.000009 and is refused.
        bool usable = Finite(local) && local.points.size() >= 3 &&
                      local.points.size() <= b2_maxPolygonVertices && std::abs(Area(local.points)) > 1e-5f;
        // Box2D merges corners closer than half its linear slop: a sliver would collapse.
        for (size_t i = 0; usable && i < local.points.size(); ++i)
            for (size_t j = i + 1; j < local.points.size(); ++j)
                if (glm::length(local.points[i] - local.points[j]) < b2_linearSlop) usable = false;
        if (!usable) {
            Log::Warning(
                "Collider2D on " + c->entity().name() +
                ": its outline is too small or flat in the x-y plane; it takes no part in 2D physics");
            return;
        }
        // The array cannot overflow: usable has already limited the corner count to
        // b2_maxPolygonVertices.
        b2Vec2 pts[b2_maxPolygonVertices];
        for (size_t i = 0; i < local.points.size(); ++i) pts[i].Set(local.points[i].x, local.points[i].y);
        polygon.Set(pts, static_cast<int32>(local.points.size()));
        def.shape = &polygon;
    }
    // Density 1 only shares the mass out by area; on a dynamic body UpdateMass scales the total to
    // the rigidbody's mass.
    def.density = 1.0f;
    def.friction = c->friction;
    def.restitution = c->bounciness;
    def.isSensor = c->isTrigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    // Box2D copies the shape, so the local polygon and circle may go out of scope.
    c->fixture_ = o.body->CreateFixture(&def);
}

void PhysicsWorld2D::UpdateMass(Body2D& o) {
    o.massDirty = false;
    if (!o.rigidbody || o.body->GetType() != b2_dynamicBody) return;
    // Starts again from the fixtures at density 1; scaling the previous result would keep the
    // shape of fixtures that have since gone.
    o.body->ResetMassData();
    b2MassData md;
    o.body->GetMassData(&md);
    // Box2D takes a mass of zero or less as 1, so such values are raised to a very small mass
    // instead.
    float mass = std::max(o.rigidbody->mass, 1e-4f);
    if (md.mass > 0) {
        // Box2D's inertia is about the body origin; both scale with the density.
        md.I *= mass / md.mass;
        // Set after the inertia, whose factor needs the old mass. A 2 by 1 box weighs 2 at density
        // 1, so a mass of 10 multiplies the inertia by 5.
        md.mass = mass;
    } else {
        md.mass = mass;
        // Without fixtures there is no shape to spread the mass over: forces still move the body,
        // but torque does not turn it.
        md.I = 0;
    }
    o.body->SetMassData(&md);
}

// The order matters: bodies first, because colliders are placed on them; then settings and
// placement; then fixtures; and mass last, because all of these can mark it dirty.
void PhysicsWorld2D::Reconcile() {
    b2Vec2 g(Physics2D::gravity.x, Physics2D::gravity.y);
    if (!(world_->GetGravity() == g)) world_->SetGravity(g);
    // Box2D does not see matrix changes, so a new version number makes every fixture refilter
    // once.
    bool refilterAll = matrixVersion_ != Physics2D::matrixVersion();
    matrixVersion_ = Physics2D::matrixVersion();

    for (Rigidbody2D* r : bodies_) {
        if (r->body_) continue;
        auto o = std::make_unique<Body2D>();
        o->rigidbody = r;
        o->poseSource = &r->entity();
        b2BodyDef def;
        def.type = ToB2(r->bodyType);
        StartPose(r->entity(), o->syncedPosition, o->syncedAngle);
        def.position.Set(o->syncedPosition.x, o->syncedPosition.y);
        def.angle = o->syncedAngle;
        // Velocities kept while there was no body are handed over once, then cleared.
        def.linearVelocity.Set(r->pendingVelocity_.x, r->pendingVelocity_.y);
        def.angularVelocity = r->pendingAngularVelocity_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(o.get());
        r->pendingVelocity_ = {0, 0};
        r->pendingAngularVelocity_ = 0;
        o->type = r->bodyType;
        o->body = world_->CreateBody(&def);
        r->body_ = o.get();
        objects_.push_back(std::move(o));
    }
    for (auto& o : objects_)
        if (o->rigidbody) ApplySettings(*o);
    // Runs over colliders_, since placing one can add to objects_ or erase from it.
    for (Collider2D* c : colliders_) PlaceCollider(c);
    for (auto& o : objects_) {
        for (Collider2D* c : o->colliders) CheckFixture(*o, c);
        if (refilterAll)
            for (Collider2D* c : o->colliders)
                if (c->fixture_) c->fixture_->Refilter();
        if (o->massDirty) UpdateMass(*o);
    }
}

// With dt 0, as queries call it, only the pose is synced; move targets and forces wait for a real
// step.
void PhysicsWorld2D::PushPose(Body2D& o, float dt) {
    bool stepping = dt > 0;
    b2Body* b = o.body;
    Vector2 p;
    float angle;
    PlanePose(*o.poseSource, p, angle);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(angle)) {
        // Box2D cannot take a broken pose: keep the last good one.
        if (!o.warnedBadPose)
            Log::Warning("Physics2D: " + o.poseSource->name() +
                         " has a position or rotation that is not a number; " +
                         "its collider stays where it was");
        o.warnedBadPose = true;
        return;
    }
    Rigidbody2D* r = o.rigidbody;
    if (stepping && r && (r->hasMovePosition_ || r->hasMoveRotation_)) {
        // A part that was not asked for keeps its current value, so a position move alone does not
        // turn the body.
        Vector2 target = r->hasMovePosition_ ? r->movePosition_ : p;
        float targetAngle = r->hasMoveRotation_ ? glm::radians(r->moveRotation_) : angle;
        if (r->bodyType == RigidbodyType2D::Kinematic) {
            // Travel there within the step, so that what is in the way gets pushed.
            o.userVelocity = {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
            // Moving 0.1 in a step of 0.02 gives a velocity of 5. The wrapped angle below takes
            // the short way: from 170 to -170 degrees is a turn of 20, not -340.
            b->SetLinearVelocity(b2Vec2((target.x - p.x) / dt, (target.y - p.y) / dt));
            b->SetAngularVelocity(WrapPi(targetAngle - angle) / dt);
            o.moving = true;
        } else {
            Transform& t = o.poseSource->transform();
            Vector3 pos = t.position();
            t.SetPosition({target.x, target.y, pos.z});
            // Adds only the turn about z, in world space, so any tilt of the entity out of the
            // plane is kept.
            t.SetRotation(glm::angleAxis(WrapPi(targetAngle - angle), Vector3(0, 0, 1)) * t.rotation());
            // Read again so that the comparison below sees the new pose and moves the body to it.
            PlanePose(*o.poseSource, p, angle);
        }
        r->hasMovePosition_ = r->hasMoveRotation_ = false;
    }
    // A difference means something other than the last step moved the entity. Setting the
    // transform every time would wake resting bodies and end their sleep.
    if (!Near(p, o.syncedPosition) || !NearAngle(angle, o.syncedAngle)) {
        b->SetTransform(b2Vec2(p.x, p.y), angle);
        b->SetAwake(true);
        // The old contacts are still listed here, because Box2D drops them only during the next
        // step.
        WakeNeighbours(b);
        o.syncedPosition = p;
        o.syncedAngle = angle;
    }
    if (!stepping || !r || b->GetType() != b2_dynamicBody) return;
    // Applying even a zero force with the wake flag set would keep the body awake.
    if (r->pendingForce_ != Vector2(0) || r->pendingTorque_ != 0) {
        b->ApplyForceToCenter(b2Vec2(r->pendingForce_.x, r->pendingForce_.y), true);
        b->ApplyTorque(r->pendingTorque_, true);
        r->pendingForce_ = {0, 0};
        r->pendingTorque_ = 0;
    }
    bool fx = HasFlag(r->constraints, RigidbodyConstraints2D::FreezePositionX);
    bool fy = HasFlag(r->constraints, RigidbodyConstraints2D::FreezePositionY);
    if (!fx && !fy) return;  // (setting any non-zero velocity would keep the body awake)
    // Gravity and contacts still act on a frozen axis inside the step, so PullPose needs this
    // position to go back to.
    o.preStepPosition = {b->GetPosition().x, b->GetPosition().y};
    b2Vec2 v = b->GetLinearVelocity();
    if (fx) v.x = 0;
    if (fy) v.y = 0;
    b->SetLinearVelocity(v);
}

void PhysicsWorld2D::PullPose(Body2D& o) {
    Rigidbody2D* r = o.rigidbody;
    b2Body* b = o.body;
    if (!r || b->GetType() == b2_staticBody) return;
    if (o.moving) {
        // The travel velocity was only a means of reaching the target; the velocity set by the
        // user returns.
        b->SetLinearVelocity(b2Vec2(o.userVelocity.x, o.userVelocity.y));
        b->SetAngularVelocity(0);
        o.moving = false;
    }
    if (b->GetType() == b2_dynamicBody) {
        bool fx = HasFlag(r->constraints, RigidbodyConstraints2D::FreezePositionX);
        bool fy = HasFlag(r->constraints, RigidbodyConstraints2D::FreezePositionY);
        if (fx || fy) {
            // Contacts can still shift a frozen axis a little: put it back.
            b2Vec2 pos = b->GetPosition();
            b2Vec2 v = b->GetLinearVelocity();
            if (fx) pos.x = o.preStepPosition.x, v.x = 0;
            if (fy) pos.y = o.preStepPosition.y, v.y = 0;
            b->SetTransform(pos, b->GetAngle());
            b->SetLinearVelocity(v);
        }
    }
    // From here on only awake, enabled bodies write to their entities, so resting ones leave their
    // transforms alone.
    if (!b->IsAwake() || !b->IsEnabled()) return;
    Vector2 bp{b->GetPosition().x, b->GetPosition().y};
    float ba = b->GetAngle();
    Vector2 p;
    float angle;
    PlanePose(*o.poseSource, p, angle);
    Transform& t = o.poseSource->transform();
    if (!Near(bp, p)) {
        Vector3 pos = t.position();
        t.SetPosition({bp.x, bp.y, pos.z});
    }
    // Only the missing turn is applied, which keeps any tilt out of the plane.
    float turn = WrapPi(ba - angle);
    if (std::abs(turn) > 1e-6f) t.SetRotation(glm::angleAxis(turn, Vector3(0, 0, 1)) * t.rotation());
    // Read back from the entity, not copied from the body, so rounding in the transform is not
    // taken for an outside move on the next step.
    PlanePose(*o.poseSource, o.syncedPosition, o.syncedAngle);
}

// Lets a query find colliders enabled or moved since the last step at their present place.
void PhysicsWorld2D::Prepare() {
    Reconcile();
    for (auto& o : objects_) PushPose(*o, 0);
}

void PhysicsWorld2D::Step(float dt) {
    if (stepping_ || dt <= 0) return;
    Reconcile();
    for (auto& o : objects_) {
        PushPose(*o, dt);
        b2Body* b = o->body;
        b2Vec2 v = b->GetLinearVelocity();
        // Read after PushPose, so a kinematic move counts with its travel velocity, and before
        // Box2D resolves contacts, which would take away the approach speed.
        o->velocityBeforeStep = {v.x, v.y};
        if (o->rigidbody && o->poseSource && IsTimeHeld(*o->poseSource))
            held_.push_back({b, b->GetTransform(), v, b->GetAngularVelocity(), b->IsAwake()});
    }
    stepping_ = true;
    world_->Step(dt, Physics2D::velocityIterations, Physics2D::positionIterations);
    stepping_ = false;
    // Done before PullPose, so the entities never receive the undone motion.
    for (const HeldBody& h : held_) {
        h.body->SetTransform(h.pose.p, h.pose.q.GetAngle());
        h.body->SetAwake(h.awake);
        // Putting a body to sleep already zeroes its velocities in Box2D.
        if (!h.awake) continue;
        h.body->SetLinearVelocity(h.linear);
        h.body->SetAngularVelocity(h.angular);
    }
    // The raw body pointers are dropped before callbacks run, as those may destroy the bodies.
    held_.clear();
    for (auto& o : objects_) PullPose(*o);
    CollectAndDispatch();
}

Vector2 PhysicsWorld2D::VelocityOf(Collider2D* c, bool beforeStep) {
    Rigidbody2D* r = c->attachedRigidbody();
    if (!r) return {0, 0};
    if (beforeStep && r->body_) return r->body_->velocityBeforeStep;
    return r->velocity();
}

// Builds the event as self sees it. Without a touch it has no contact points and uses current
// velocities. A body falling at (0, -5) onto static ground gets a relative velocity of (0, 5).
Collision2D PhysicsWorld2D::MakeCollision(const Touch* touch, Collider2D* self, Collider2D* other) const {
    Collision2D c;
    c.collider = other;
    c.rigidbody = other->attachedRigidbody();
    c.entity = &other->entity();
    c.thisCollider = self;
    c.relativeVelocity = VelocityOf(other, touch != nullptr) - VelocityOf(self, touch != nullptr);
    if (touch) {
        bool selfIsA = touch->a == self;
        for (ContactPoint2D cp : touch->contacts) {
            // Contacts are stored as seen from a, so the other side gets each normal reversed, on
            // a copy.
            if (!selfIsA) cp.normal = -cp.normal;
            c.contacts.push_back(cp);
        }
    }
    return c;
}

void PhysicsWorld2D::CollectAndDispatch() {
    // Which collider pairs touch now (Box2D keeps one contact per fixture pair); details only for new pairs,
    // read before any callback can destroy a body and its contacts.
    ledger_.BeginStep();
    for (b2Contact* contact = world_->GetContactList(); contact; contact = contact->GetNext()) {
        // Box2D also keeps contacts for pairs whose bounding boxes overlap without the shapes
        // touching.
        if (!contact->IsTouching()) continue;
        Collider2D* ca = ColliderOf(contact->GetFixtureA());
        Collider2D* cb = ColliderOf(contact->GetFixtureB());
        if (!ca || !cb) continue;
        bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        ledger_.Note(ca, cb, trigger, true, contact);
    }
    Ledger::Changes changes = ledger_.Update();
    if (changes.empty()) return;
    // details[i] belongs to changes.begun[i]; the two must keep the same order and length.
    std::vector<Touch> details(changes.begun.size());
    for (size_t i = 0; i < changes.begun.size(); ++i) {
        const Ledger::Touching& seen = changes.begun[i];
        Touch& t = details[i];
        t.a = seen.a;
        t.b = seen.b;
        t.trigger = seen.trigger;
        if (t.trigger) continue;
        // This is the contact handed to Note above, still alive because nothing has been destroyed
        // since the list was walked.
        auto* contact = static_cast<b2Contact*>(const_cast<void*>(seen.source));
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        // Only the first pointCount entries of the world manifold are filled in.
        int count = contact->GetManifold()->pointCount;
        // Box2D's normal points from A to B; seen from t.a it must point from the other side towards t.a.
        Vector2 normalTowardsA{-wm.normal.x, -wm.normal.y};
        for (int k = 0; k < count; ++k) {
            ContactPoint2D cp;
            cp.point = {wm.points[k].x, wm.points[k].y};
            // swapped means t.a is Box2D's B. For a box (B) on a floor (A), Box2D's normal is (0,
            // 1); with the box as t.a the result is again (0, 1), towards the box.
            cp.normal = seen.swapped ? -normalTowardsA : normalTowardsA;
            cp.separation = wm.separations[k];
            t.contacts.push_back(cp);
        }
    }
    Sink sink{this, &details};
    ledger_.Deliver(changes, sink);
}

// Decides whether a query may return a collider. It uses the entity's current layer: a mask of 5
// takes layers 0 and 2.
bool PhysicsWorld2D::Accepts(const Collider2D* c, int layerMask, bool hitTriggers) {
    if (!c || !c->registered_ || !c->fixture_ || !c->fixture_->GetBody()->IsEnabled()) return false;
    if ((layerMask & (1 << ClampLayer(c->entity().layer))) == 0) return false;
    return !c->isTrigger || hitTriggers;
}

namespace {

// Nearest first; equal distances fall back to the serial, so the result does not depend on the
// order in which Box2D reports hits.
void Sort(std::vector<std::pair<uint64_t, RaycastHit2D>>& hits) {
    std::sort(hits.begin(), hits.end(), [](auto& x, auto& y) {
        if (x.second.distance != y.second.distance) return x.second.distance < y.second.distance;
        return x.first < y.first;
    });
}
}  // namespace

std::vector<RaycastHit2D> PhysicsWorld2D::Raycast(Vector2 origin, Vector2 direction, float distance,
                                                  int layerMask, bool nearest) {
    std::vector<RaycastHit2D> out;
    float len = glm::length(direction);
    // Written as negated tests so that a length or distance that is not a number is refused too.
    if (!(len > 0) || !(distance > 0)) return out;
    Prepare();
    Vector2 d = direction / len;
    // Box2D needs a finite end point, so an infinite distance is cut to 1,000,000. Fractions are
    // of this reach: 0.25 of a reach of 20 is a distance of 5.
    float reach = std::min(distance, 1e6f);
    Vector2 end = origin + d * reach;

    struct Collect : b2RayCastCallback {
        std::vector<std::pair<uint64_t, RaycastHit2D>> hits;
        int mask = -1;
        float reach = 1;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            Collider2D* c = ColliderOf(f);
            if (!Accepts(c, mask, Physics2D::queriesHitTriggers)) return -1;  // look through it
            RaycastHit2D h;
            h.point = {point.x, point.y};
            h.normal = {normal.x, normal.y};
            h.fraction = fraction;
            h.distance = fraction * reach;
            h.collider = c;
            h.rigidbody = c->attachedRigidbody();
            h.entity = &c->entity();
            hits.emplace_back(c->serial_, h);
            return 1;  // keep going: all hits, sorted below
        }
    } collect;
    collect.mask = layerMask;
    collect.reach = reach;
    world_->RayCast(&collect, b2Vec2(origin.x, origin.y), b2Vec2(end.x, end.y));
    Sort(collect.hits);
    for (auto& h : collect.hits) {
        out.push_back(h.second);
        if (nearest) break;
    }
    return out;
}

std::vector<RaycastHit2D> PhysicsWorld2D::RayIntersection(const Ray& ray, float distance, int layerMask,
                                                          bool nearest, bool hitTriggers) {
    std::vector<RaycastHit2D> out;
    // A ray parallel to the collider planes never crosses them, and the division by its z below
    // would blow up.
    if (!(distance > 0) || std::abs(ray.direction.z) < 1e-8f) return out;
    Prepare();
    std::vector<std::pair<uint64_t, RaycastHit2D>> hits;
    for (Collider2D* c : colliders_) {
        if (!Accepts(c, layerMask, hitTriggers)) continue;
        float z = c->entity().transform().position().z;
        // A ray from z = -10 with direction (0, 0, 1) meets a collider at z = 0 at t = 10. A
        // negative t lies behind the origin.
        float t = (z - ray.origin.z) / ray.direction.z;
        if (t < 0 || t > distance) continue;
        Vector3 p = ray.GetPoint(t);
        if (!c->fixture_->TestPoint(b2Vec2(p.x, p.y))) continue;
        RaycastHit2D h;
        h.point = {p.x, p.y};
        h.distance = t;
        h.fraction = std::isinf(distance) ? 0 : t / distance;
        h.collider = c;
        h.rigidbody = c->attachedRigidbody();
        h.entity = &c->entity();
        hits.emplace_back(c->serial_, h);
    }
    Sort(hits);
    for (auto& h : hits) {
        out.push_back(h.second);
        if (nearest) break;
    }
    return out;
}

Collider2D* PhysicsWorld2D::OverlapPoint(Vector2 point, int layerMask) {
    Prepare();
    // The list is in order of registration, so where colliders overlap, the one registered
    // earliest is returned.
    for (Collider2D* c : colliders_)
        if (Accepts(c, layerMask, Physics2D::queriesHitTriggers) &&
            c->fixture_->TestPoint(b2Vec2(point.x, point.y)))
            return c;
    return nullptr;
}

}  // namespace engine
