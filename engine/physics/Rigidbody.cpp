/*
 * Puts a component interface over a Bullet body that the physics world creates. While there is no
 * body, getters and setters use pending values or the entity's transform; once body_ is set, they
 * go to Bullet. Continuous forces and move targets are stored even when a body exists and wait for
 * a physics step, while impulses change the velocity at once. OnEnable registers with the world,
 * and OnDisable and the destructor unregister.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld3D.h"

namespace engine {

ZP_COMPONENT(Rigidbody, "Rigidbody") {
    type.Field("mass", &Rigidbody::mass);
    type.Field("drag", &Rigidbody::drag);
    type.Field("angularDrag", &Rigidbody::angularDrag);
    type.Field("useGravity", &Rigidbody::useGravity);
    type.Field("isKinematic", &Rigidbody::isKinematic);
    type.Field("constraints", &Rigidbody::constraints);
    type.Method("SetKinematic", &Rigidbody::SetKinematic);
    type.Method("WakeUp", &Rigidbody::WakeUp);
    type.Method("Sleep", &Rigidbody::Sleep);
}

namespace {
Vector3 V(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btVector3 B(Vector3 v) {
    return {v.x, v.y, v.z};
}
// Rejects infinities as well as NaN, because one such component would spread through Bullet's
// solver into the pose. The caller then returns with its old state untouched.
bool Usable(Vector3 v, const Rigidbody& r, const char* what) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
    Log::Warning(std::string("Rigidbody on ") + r.entity().name() + ": " + what +
                 " is not a number; ignored");
    return false;
}
}  // namespace

Rigidbody::~Rigidbody() {
    // IfExists may give null, so a component destroyed without a physics world has nothing to
    // unregister from.
    if (auto* w = PhysicsWorld3D::IfExists()) w->Unregister(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld3D::Get().Register(this);
}

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld3D::IfExists()) w->Unregister(this);
}

Vector3 Rigidbody::velocity() const {
    if (body_ && body_->rigid()) return V(body_->rigid()->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!Usable(v, *this, "velocity")) return;
    if (body_ && body_->rigid() && !isKinematic) {
        btRigidBody* rb = body_->rigid();
        // The linear factor scales each axis, so one with factor 0 gets no velocity: (3, 4, 0)
        // with factor (1, 0, 1) becomes (3, 0, 0).
        rb->setLinearVelocity(B(v) * rb->getLinearFactor());
        // Bullet does not wake a body when its velocity is set; a sleeping one would stay where it
        // is.
        rb->activate(true);
    } else {
        pendingVelocity_ = v;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (body_ && body_->rigid()) return V(body_->rigid()->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!Usable(w, *this, "angular velocity")) return;
    if (body_ && body_->rigid() && !isKinematic) {
        btRigidBody* rb = body_->rigid();
        rb->setAngularVelocity(B(w) * rb->getAngularFactor());
        rb->activate(true);
    } else {
        pendingAngularVelocity_ = w;
    }
}

Vector3 Rigidbody::position() const {
    // Reads the simulated pose, which can differ from the entity's transform if that was moved
    // since the last step.
    if (body_ && body_->rigid()) return V(body_->rigid()->getWorldTransform().getOrigin());
    return entity().transform().position();
}

Quaternion Rigidbody::rotation() const {
    if (body_ && body_->rigid()) {
        btQuaternion q = body_->rigid()->getWorldTransform().getRotation();
        // Bullet orders its components x, y, z, w, while this constructor takes w first.
        return Quaternion(q.w(), q.x(), q.y(), q.z());
    }
    return entity().transform().rotation();
}

// Force and Acceleration add up over calls until a step takes them. Impulse and VelocityChange go
// through SetVelocity, so a following velocity() already includes them when a dynamic body exists.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic || !Usable(force, *this, "force")) return;
    // A zero or negative mass counts as 1, which keeps the division below finite.
    float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // Stored as a force, using the mass at the time of the call: 3 m/s² on mass 2 adds 6
            // N.
            pendingForce_ += force * m;
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // An impulse of 10 on mass 2 gives 5 m/s; a VelocityChange of 10 gives 10 m/s.
            Vector3 dv = mode == ForceMode::Impulse ? force / m : force;
            SetVelocity(velocity() + dv);
            break;
        }
    }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (isKinematic || !Usable(torque, *this, "torque")) return;
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            btRigidBody* rb = body_ ? body_->rigid() : nullptr;
            if (!rb) {
                // Without the body's inertia yet, treat the torque as a change of spin.
                pendingAngularVelocity_ += torque;
                break;
            }
            btVector3 t = B(torque);
            btVector3 dw;
            if (mode == ForceMode::Impulse)
                dw = rb->getInvInertiaTensorWorld() * t;
            else if (mode == ForceMode::VelocityChange)
                dw = t;
            else {
                // An angular acceleration: as torque, through the inertia the body has.
                btVector3 inv = rb->getInvInertiaDiagLocal();
                // Bullet stores inverse inertia, with 0 for an axis that cannot be turned. Such an
                // axis gets inertia 0 here, hence no torque, instead of a division by zero. An
                // inverse of 0.5 gives inertia 2, so an acceleration of 3 adds a torque of 6.
                btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0,
                                  inv.z() > 0 ? 1 / inv.z() : 0);
                pendingTorque_ += V(t * inertia);
                break;
            }
            SetAngularVelocity(angularVelocity() + V(dw));
            break;
        }
    }
}

void Rigidbody::MovePosition(Vector3 p) {
    if (!Usable(p, *this, "target position")) return;
    // A separate flag is needed because the origin is a valid target. Repeated calls before a step
    // overwrite each other.
    hasMovePosition_ = true;
    movePosition_ = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    hasMoveRotation_ = true;
    // Rotations must have unit length; glm turns a zero quaternion into the identity here.
    moveRotation_ = glm::normalize(q);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* rb = body_ ? body_->rigid() : nullptr;
    return rb && !isKinematic && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* rb = body_ ? body_->rigid() : nullptr) rb->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* rb = body_ ? body_->rigid() : nullptr;
    if (!rb || isKinematic) return;
    // Clearing both velocities keeps the body from resuming its old motion when it is woken later.
    // Pending forces are left as they are.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
}

}  // namespace engine
