#pragma once
// A 3D rigid body. Dynamic bodies move under gravity, forces and contacts and write their pose back to the
// entity after each step; kinematic bodies follow the entity (or MovePosition) and push dynamic ones. A
// collider without a body (on this entity or an ancestor) is static. Colliders on this entity and its
// children, up to the next body below, make up the body's shape.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct Body3D;
class PhysicsWorld3D;

// Freezing axes (flags; values as in level data).
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

enum class ForceMode : int32_t {
    Force = 0,           // newtons, spread over the next physics step
    Impulse = 1,         // newton-seconds, applied at once
    VelocityChange = 2,  // metres per second, applied at once whatever the mass
    Acceleration = 5,    // metres per second squared over the next step, whatever the mass
};

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    // Settings; changes take effect at the next physics step.
    float mass = 1.0f;
    float drag = 0.0f;          // linear damping: v *= 1 / (1 + dt * drag) each step
    float angularDrag = 0.05f;  // the same for the spin
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    void SetKinematic(bool value) { isKinematic = value; }

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 w);
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // Kinematic bodies travel there during the next step (pushing what is in the way); dynamic ones teleport.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld3D;

    // What waits for the next step, and the body in the physics scene.
    Body3D* body_ = nullptr;
    bool registered_ = false;
    Vector3 pendingForce_{0, 0, 0};  // newtons for the next step
    Vector3 pendingTorque_{0, 0, 0};
    Vector3 pendingVelocity_{0, 0, 0};  // velocity to start from when the body is created
    Vector3 pendingAngularVelocity_{0, 0, 0};
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vector3 movePosition_{0, 0, 0};
    Quaternion moveRotation_{1, 0, 0, 0};
};

}  // namespace engine
