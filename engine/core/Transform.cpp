/*
 * Works out world values by walking up the parents on each call, and turns world values given to
 * the setters back into local ones. Nothing is cached, so a parent's change shows at once, but
 * deep trees cost more per read. Points go through the full matrices; directions use rotation
 * alone and keep their length.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"

namespace engine {

Transform* Transform::parent() const {
    Entity* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

// Applied right to left: scale, rotate, move. With scale 2, no rotation and localPosition (5,0,0),
// the point (1,0,0) lands on (7,0,0) in the parent's space.
Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 local = glm::translate(Matrix4(1), localPosition) * glm::mat4_cast(localRotation) *
                    glm::scale(Matrix4(1), localScale);
    if (Transform* p = parent()) return p->localToWorldMatrix() * local;
    return local;
}

// Needs a non-zero scale on each axis all the way up, or the matrix has no inverse.
Matrix4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::position() const {
    if (Transform* p = parent()) return p->TransformPoint(localPosition);
    return localPosition;
}

void Transform::SetPosition(Vector3 world) {
    if (Transform* p = parent())
        localPosition = p->InverseTransformPoint(world);
    else
        localPosition = world;
}

Quaternion Transform::rotation() const {
    if (Transform* p = parent()) return p->rotation() * localRotation;
    return localRotation;
}

// Solves parent * local = world for local. Normalizing stops rounding errors from building up over
// repeated calls.
void Transform::SetRotation(Quaternion world) {
    if (Transform* p = parent())
        localRotation = glm::normalize(glm::inverse(p->rotation()) * world);
    else
        localRotation = glm::normalize(world);
}

// Multiplies axis by axis and ignores rotation, so it is only approximate under a rotated parent
// with uneven scale.
Vector3 Transform::lossyScale() const {
    if (Transform* p = parent()) return p->lossyScale() * localScale;
    return localScale;
}

Vector3 Transform::eulerAngles() const {
    return math::ToEuler(rotation());
}
void Transform::SetEulerAngles(Vector3 degrees) {
    SetRotation(math::Euler(degrees));
}
Vector3 Transform::localEulerAngles() const {
    return math::ToEuler(localRotation);
}
void Transform::SetLocalEulerAngles(Vector3 degrees) {
    localRotation = math::Euler(degrees);
}

Vector3 Transform::forward() const {
    return rotation() * math::forward;
}
Vector3 Transform::right() const {
    return rotation() * math::right;
}
Vector3 Transform::up() const {
    return rotation() * math::up;
}
void Transform::SetForward(Vector3 direction) {
    SetRotation(math::LookRotation(direction, math::up));
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 d = worldTarget - position();
    // A target at this position gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(math::LookRotation(d, worldUp));
}

// The local delta is rotated but not scaled: (0,0,1) moves one world unit even at scale 3.
void Transform::Translate(Vector3 delta, bool worldSpace) {
    if (worldSpace)
        SetPosition(position() + delta);
    else
        SetPosition(position() + TransformDirection(delta));
}

// Multiplying on the left turns about the world axes, on the right about the entity's own.
void Transform::Rotate(Vector3 eulerDegrees, bool worldSpace) {
    Quaternion q = math::Euler(eulerDegrees);
    if (worldSpace)
        SetRotation(q * rotation());
    else
        localRotation = glm::normalize(localRotation * q);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1));
}
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1));
}
Vector3 Transform::TransformDirection(Vector3 local) const {
    return rotation() * local;
}
Vector3 Transform::InverseTransformDirection(Vector3 world) const {
    return glm::inverse(rotation()) * world;
}

}  // namespace engine
