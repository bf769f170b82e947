/*
 * Stores an entity's local position, rotation and scale, and offers world-space reads and writes
 * computed from them through the parent chain. Callers may write the local fields directly: no
 * derived value is stored, so nothing needs refreshing afterwards.
 */
#pragma once
// Position, rotation and scale of an entity relative to its parent; world values are composed on demand.
#include "engine/core/Math.h"

namespace engine {

class Entity;

class Transform {
public:
    explicit Transform(Entity& owner) : owner_(owner) {}

    Vector3 localPosition{0, 0, 0};
    // The first number is w, so this is no rotation.
    Quaternion localRotation{1, 0, 0, 0};
    Vector3 localScale{1, 1, 1};

    Entity& entity() const { return owner_; }
    // Null for an entity without a parent, where local and world values are the same.
    Transform* parent() const;

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 degrees);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void SetForward(Vector3 direction);

    void LookAt(Vector3 worldTarget, Vector3 worldUp = {0, 1, 0});
    void Translate(Vector3 delta, bool worldSpace = false);
    void Rotate(Vector3 eulerDegrees, bool worldSpace = false);

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const;
    Vector3 InverseTransformDirection(Vector3 world) const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

private:
    // A reference, so a transform belongs to one entity for life and must not outlive it.
    Entity& owner_;
};

}  // namespace engine
