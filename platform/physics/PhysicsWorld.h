#pragma once
// The physics simulation of a world's fixed step, and the contacts it reports.
//
// Each fixed step (after the step's OnPhysicsStep calls):
//   1. every enabled, non-kinematic Rigidbody integrates: gravity, forces and drag change its
//      velocity (semi-implicit Euler), the velocity moves its object;
//   2. collisions: each solid (non-trigger) collider of a body that detects collisions is
//      pushed out of the solid colliders it overlaps, and loses the part of its velocity that
//      points into them (no bounce, no friction, no rotation);
//   3. trigger contacts (3D and 2D): a pair of colliders overlaps, at least one is a trigger,
//      and at least one belongs to a body that detects collisions;
//   4. the contact calls: exits, then enters, then stays, each in the order the pairs were
//      found (the order the colliders were enabled in), to every enabled ContactListener
//      component of both colliders' objects (and of the body's object, when that is another).
// A contact whose collider is disabled, destroyed or loses its body's detection ends with an
// exit call to the side that is still there (none when the other collider is destroyed).
// A collider's body is the Rigidbody on its object or on the nearest ancestor that has one.
// A steady step allocates nothing.

#include "platform/core/Math.h"

namespace Platform
{

class Collider;
class Collider2D;
class Rigidbody;
class SceneComponent;
class World;

// What a collision call receives, seen from the receiving side.
struct Collision
{
    Collider* collider = nullptr;   // the other collider
    Rigidbody* rigidbody = nullptr; // the other collider's body; null for a static one
    Vec3 point{0.0f};               // a point of the contact, in world space
    Vec3 normal{0.0f};              // from the other collider towards this one
    Vec3 relativeVelocity{0.0f};    // this body's velocity relative to the other's, before the push
    float depth = 0.0f;             // how far the two overlapped
};

// The contact calls, for components that mix this in beside SceneComponent.
class ContactListener
{
public:
    virtual ~ContactListener() = default;
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
    virtual void OnTriggerStay2D(Collider2D& other) { (void)other; }
    virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }
};

class PhysicsWorld
{
public:
    PhysicsWorld() = delete;

    // (0, -9.81, 0) unless set; shared by every world.
    static Vec3 GetGravity() { return s_Gravity; }
    static void SetGravity(const Vec3& gravity) { s_Gravity = gravity; }

    // One fixed step of `world` (registered with World::SetPhysicsStep).
    static void Step(World& world, float dt);

    // The body that moves `collider` (see above); null for a static collider.
    static Rigidbody* FindBody(const SceneComponent& collider);

private:
    static inline Vec3 s_Gravity{0.0f, -9.81f, 0.0f};
};

} // namespace Platform
