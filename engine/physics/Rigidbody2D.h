#pragma once
// A 2D rigid body. Dynamic bodies move under gravity, forces and contacts and write their x, y and z-rotation
// back to the entity after each step; kinematic and static bodies follow the entity. Colliders on this entity
// and its children, up to the next body below, belong to it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/PlainData.h"

class b2Body;

namespace engine {

struct Body2D;
class PhysicsWorld2D;

enum class RigidbodyType2D : int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };

enum class RigidbodyConstraints2D : int32_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezeRotation = 4,
    FreezePosition = 3,
    FreezeAll = 7,
};
inline bool HasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

enum class ForceMode2D : int32_t { Force = 0, Impulse = 1 };

class Rigidbody2D : public Component {
public:
    ~Rigidbody2D() override;

    // Settings; changes take effect at the next physics step.
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1.0f;
    float drag = 0.0f;  // linear damping
    float angularDrag = 0.05f;
    float gravityScale = 1.0f;
    RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
    bool simulated = true;  // false: the body and its colliders leave the simulation (contacts end)

    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetSimulated(bool value) { simulated = value; }
    void SetBodyType(int type) { bodyType = static_cast<RigidbodyType2D>(type); }

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    Vector2 position() const;
    float rotation() const;  // degrees about z

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    // Kinematic bodies travel there during the next step (pushing what is in the way); others teleport.
    void MovePosition(Vector2 position);
    void MoveRotation(float degrees);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld2D;

    b2Body* b2body() const;  // null until the next step builds it

    Body2D* body_ = nullptr;
    bool registered_ = false;
    Vector2 pendingForce_{0, 0};
    float pendingTorque_ = 0;
    Vector2 pendingVelocity_{0, 0};
    float pendingAngularVelocity_ = 0;  // radians per second
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vector2 movePosition_{0, 0};
    float moveRotation_ = 0;  // degrees
};

}  // namespace engine

ZP_ENUM(engine::RigidbodyType2D, "RigidbodyType2D") {
    e.Value("Dynamic", engine::RigidbodyType2D::Dynamic);
    e.Value("Kinematic", engine::RigidbodyType2D::Kinematic);
    e.Value("Static", engine::RigidbodyType2D::Static);
}
