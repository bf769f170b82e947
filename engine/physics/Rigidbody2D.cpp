/*
 * Wraps a Box2D body in a component, with b2body() deciding where a call goes: to Box2D if the
 * body exists, otherwise to pending values or the entity's transform. Continuous forces, torques
 * and move targets are stored in either case for a later step. Angles are degrees at the interface
 * and radians in Box2D, so the accessors convert between them.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace engine {

ZP_COMPONENT(Rigidbody2D, "Rigidbody2D") {
    type.Field("bodyType", &Rigidbody2D::bodyType);
    type.Field("mass", &Rigidbody2D::mass);
    type.Field("drag", &Rigidbody2D::drag);
    type.Field("angularDrag", &Rigidbody2D::angularDrag);
    type.Field("gravityScale", &Rigidbody2D::gravityScale);
    type.Field("constraints", &Rigidbody2D::constraints);
    type.Field("simulated", &Rigidbody2D::simulated);
    type.Method("SetSimulated", &Rigidbody2D::SetSimulated);
    // Takes a plain int: 0 is dynamic, 1 kinematic and 2 static.
    type.Method("SetBodyType", &Rigidbody2D::SetBodyType);
    type.Method("WakeUp", &Rigidbody2D::WakeUp);
}

// Callers must test the result on each use, since the body can be absent even for an enabled
// component.
b2Body* Rigidbody2D::b2body() const {
    return body_ ? body_->body : nullptr;
}

namespace {
// Scalars are checked here too, passed as x with a y of 0.
bool Usable(Vector2 v, const Rigidbody2D& r, const char* what) {
    if (std::isfinite(v.x) && std::isfinite(v.y)) return true;
    Log::Warning(std::string("Rigidbody2D on ") + r.entity().name() + ": " + what +
                 " is not a number; ignored");
    return false;
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
    if (auto* w = PhysicsWorld2D::IfExists()) w->Unregister(this);
}

void Rigidbody2D::OnEnable() {
    PhysicsWorld2D::Get().Register(this);
}

void Rigidbody2D::OnDisable() {
    if (auto* w = PhysicsWorld2D::IfExists()) w->Unregister(this);
}

Vector2 Rigidbody2D::velocity() const {
    if (b2Body* b = b2body()) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (!Usable(v, *this, "velocity")) return;
    if (b2Body* b = b2body()) {
        b->SetLinearVelocity(b2Vec2(v.x, v.y));
        // A zero velocity does not wake the body, so code that sets zero every frame lets it stay
        // asleep.
        if (v != Vector2(0)) b->SetAwake(true);
    } else {
        pendingVelocity_ = v;
    }
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = b2body()) return glm::degrees(b->GetAngularVelocity());
    // The pending spin is kept in radians, unlike moveRotation_, which stays in degrees: a set
    // value of 180 is stored as about 3.14 and read back as 180.
    return glm::degrees(pendingAngularVelocity_);
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!Usable({degreesPerSecond, 0}, *this, "angular velocity")) return;
    float w = glm::radians(degreesPerSecond);
    if (b2Body* b = b2body()) {
        b->SetAngularVelocity(w);
        if (w != 0) b->SetAwake(true);
    } else {
        pendingAngularVelocity_ = w;
    }
}

Vector2 Rigidbody2D::position() const {
    if (b2Body* b = b2body()) return {b->GetPosition().x, b->GetPosition().y};
    Vector3 p = entity().transform().position();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    // Box2D does not wrap its angle to one turn, so a body that has spun round twice can read 720.
    if (b2Body* b = b2body()) return glm::degrees(b->GetAngle());
    return entity().transform().eulerAngles().z;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    // Tests the bodyType setting, not the Box2D body, so a change of type counts here before a
    // step has applied it.
    if (bodyType != RigidbodyType2D::Dynamic || !Usable(force, *this, "force")) return;
    if (mode == ForceMode2D::Force) {
        pendingForce_ += force;
        return;
    }
    // Box2D divides the impulse by the body's own mass, and true wakes the body. Without a body
    // the division is done here: an impulse of 6 on mass 3 adds 2 to the starting velocity, and a
    // mass of 0 or less counts as 1.
    if (b2Body* b = b2body())
        b->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
    else
        pendingVelocity_ += force / (mass > 0 ? mass : 1.0f);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (bodyType != RigidbodyType2D::Dynamic || !Usable({torque, 0}, *this, "torque")) return;
    if (mode == ForceMode2D::Force) {
        pendingTorque_ += torque;
        return;
    }
    if (b2Body* b = b2body()) b->ApplyAngularImpulse(torque, true);
}

void Rigidbody2D::MovePosition(Vector2 p) {
    if (!Usable(p, *this, "target position")) return;
    // The flag marks a target as waiting, since (0, 0) is itself a valid position; a later call
    // replaces it.
    hasMovePosition_ = true;
    movePosition_ = p;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!Usable({degrees, 0}, *this, "target rotation")) return;
    hasMoveRotation_ = true;
    moveRotation_ = degrees;
}

bool Rigidbody2D::IsSleeping() const {
    b2Body* b = b2body();
    return b && !b->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = b2body()) b->SetAwake(true);
}

void Rigidbody2D::Sleep() {
    // Box2D also clears the velocities and accumulated forces of a body put to sleep, so nothing
    // is zeroed here first.
    if (b2Body* b = b2body()) b->SetAwake(false);
}

}  // namespace engine
