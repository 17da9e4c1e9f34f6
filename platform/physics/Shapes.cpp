/*
 * Reduces colliders to world-space spheres and boxes and tests pairs of them for overlap.
 * MakeShape and MakeShape2D bake the object's transform into the shape, so the tests need no
 * matrices. Overlap and Overlap2D both go through Dispatch, which rejects distant pairs by their
 * bounding radii and then picks the test for the two kinds. The 2D path uses the same code with z
 * forced to 0 and two face axes per box.
 */
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/SceneObject.h"

namespace Platform::detail
{

namespace
{

// A transform's axis i, normalised, and its length (the scale along it).
Vec3 Axis(const glm::mat4& m, int i, float& length, bool flat)
{
    Vec3 axis(m[i]);
    if (flat)
    {
        axis.z = 0.0f;
    }
    length = glm::length(axis);
    // An axis scaled to nothing has no direction, so the unit axis of the same index stands in;
    // the length still reports the near-zero scale.
    return length > 1e-12f ? axis / length : Vec3(i == 0, i == 1, i == 2);
}

// A sphere cannot stretch, so the largest axis scale sets its radius: scales 1, 3 and 2 turn a
// radius of 0.5 into 1.5. When flat, the z axis is left out of that choice.
Shape SphereOf(const glm::mat4& m, const Vec3& centre, float radius, bool flat)
{
    Shape s;
    s.kind = Shape::Kind::Sphere;
    float scale = 0.0f;
    for (int i = 0; i < (flat ? 2 : 3); ++i)
    {
        float length = 0.0f;
        Axis(m, i, length, flat);
        scale = std::max(scale, length);
    }
    s.centre = Vec3(m * Vec4(centre, 1.0f));
    if (flat)
    {
        s.centre.z = 0.0f;
    }
    s.radius = std::abs(radius) * scale;
    return s;
}

Shape BoxOf(const glm::mat4& m, const Vec3& centre, const Vec3& size, bool flat)
{
    Shape s;
    s.kind = Shape::Kind::Box;
    for (int i = 0; i < 3; ++i)
    {
        float length = 0.0f;
        s.axes[i] = Axis(m, i, length, flat && i < 2);
        s.half[i] = std::abs(size[i]) * 0.5f * length;
    }
    if (flat)
    {
        // Whatever the object's rotation, a flat box faces along z and has no thickness.
        s.axes[2] = kForward;
        s.half.z = 0.0f;
    }
    s.centre = Vec3(m * Vec4(centre, 1.0f));
    if (flat)
    {
        s.centre.z = 0.0f;
    }
    // Half the diagonal, which reaches the corners; Dispatch uses it for its quick rejection.
    s.radius = glm::length(s.half);
    return s;
}

bool SphereSphere(const Shape& a, const Shape& b, ShapeContact& contact)
{
    const Vec3 d = b.centre - a.centre;
    const float distance = glm::length(d);
    const float depth = a.radius + b.radius - distance;
    if (depth < 0.0f)
    {
        return false;
    }
    // With the centres together there is no direction to take, so up is chosen.
    contact.normal = distance > 1e-6f ? d / distance : kUp;
    contact.depth = depth;
    // The middle of the overlap: radii 1 and 1 at distance 1.5 give depth 0.5 and a point 0.75
    // from a's centre.
    contact.point = a.centre + contact.normal * (a.radius - depth * 0.5f);
    return true;
}

// The contact of a box and a sphere, its normal from the box towards the sphere.
bool BoxSphere(const Shape& box, const Shape& sphere, ShapeContact& contact)
{
    const Vec3 d = sphere.centre - box.centre;
    Vec3 local;
    for (int i = 0; i < 3; ++i)
    {
        local[i] = glm::dot(d, box.axes[i]);
    }
    const Vec3 closest = glm::clamp(local, -box.half, box.half);
    // clamp returns a coordinate within the extents unchanged, so an exact comparison tells an
    // outside centre from an inside one.
    if (closest != local)
    {
        Vec3 closestWorld = box.centre;
        for (int i = 0; i < 3; ++i)
        {
            closestWorld += box.axes[i] * closest[i];
        }
        const Vec3 out = sphere.centre - closestWorld;
        const float distance = glm::length(out);
        if (distance > sphere.radius)
        {
            return false;
        }
        contact.normal = distance > 1e-6f ? out / distance : kUp;
        contact.depth = sphere.radius - distance;
        contact.point = closestWorld;
        return true;
    }
    // The centre is inside: out through the nearest face.
    int axis = 0;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i)
    {
        const float toFace = box.half[i] - std::abs(local[i]);
        if (toFace < best)
        {
            best = toFace;
            axis = i;
        }
    }
    const float sign = local[axis] < 0.0f ? -1.0f : 1.0f;
    contact.normal = box.axes[axis] * sign;
    // Separating needs the way from the centre to the face plus the whole radius: 0.2 and 0.5 give
    // 0.7.
    contact.depth = best + sphere.radius;
    contact.point = sphere.centre + contact.normal * best;
    return true;
}

// Separating axes of two oriented boxes: the face normals of both and the cross products of
// their edges (`axisCount` face axes each: 3 in space, 2 in the plane, where no edge crosses).
bool BoxBox(const Shape& a, const Shape& b, ShapeContact& contact, int axisCount)
{
    const Vec3 d = b.centre - a.centre;
    float bestDepth = std::numeric_limits<float>::max();
    Vec3 bestAxis = kUp;
    // Half the length of the box's shadow on the axis.
    auto project = [](const Shape& s, const Vec3& axis)
    {
        return s.half.x * std::abs(glm::dot(s.axes[0], axis)) +
               s.half.y * std::abs(glm::dot(s.axes[1], axis)) +
               s.half.z * std::abs(glm::dot(s.axes[2], axis));
    };
    auto test = [&](Vec3 axis) -> bool
    {
        const float length = glm::length(axis);
        if (length < 1e-6f)
        {
            return true; // parallel edges: the face axes cover them
        }
        axis /= length;
        const float distance = glm::dot(d, axis);
        // Positive where the two shadows overlap. One axis with a gap is enough to prove the boxes
        // apart.
        const float depth = project(a, axis) + project(b, axis) - std::abs(distance);
        if (depth < 0.0f)
        {
            return false;
        }
        if (depth < bestDepth)
        {
            bestDepth = depth;
            // Keeps the axis of least overlap, the shortest way out, turned to point from a
            // towards b.
            bestAxis = distance < 0.0f ? -axis : axis;
        }
        return true;
    };
    for (int i = 0; i < axisCount; ++i)
    {
        if (!test(a.axes[i]) || !test(b.axes[i]))
        {
            return false;
        }
    }
    if (axisCount == 3)
    {
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                if (!test(glm::cross(a.axes[i], b.axes[j])))
                {
                    return false;
                }
            }
        }
    }
    contact.normal = bestAxis;
    contact.depth = bestDepth;
    // The extent of b nearest to a along the axis, moved back into b by half the depth.
    contact.point = b.centre - bestAxis * (project(b, bestAxis) - bestDepth * 0.5f);
    return true;
}

bool Dispatch(const Shape& a, const Shape& b, ShapeContact& contact, int axisCount)
{
    if (a.kind == Shape::Kind::None || b.kind == Shape::Kind::None)
    {
        return false;
    }
    // Bounding spheres first: most pairs are far apart.
    const Vec3 d = b.centre - a.centre;
    const float reach = a.radius + b.radius;
    // Comparing squares avoids a root; strictly greater, so that touching shapes go on to the
    // exact test.
    if (glm::dot(d, d) > reach * reach)
    {
        return false;
    }
    if (a.kind == Shape::Kind::Sphere && b.kind == Shape::Kind::Sphere)
    {
        return SphereSphere(a, b, contact);
    }
    if (a.kind == Shape::Kind::Sphere)
    {
        // BoxSphere wants the box first, so the arguments are swapped and the normal is turned
        // round afterwards.
        if (!BoxSphere(b, a, contact))
        {
            return false;
        }
        contact.normal = -contact.normal; // from the sphere (a) towards the box
        return true;
    }
    if (b.kind == Shape::Kind::Sphere)
    {
        return BoxSphere(a, b, contact);
    }
    return BoxBox(a, b, contact, axisCount);
}

} // namespace

Shape MakeShape(const Collider& collider)
{
    const glm::mat4 m = collider.GetObject().GetLocalToWorld();
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider))
    {
        return SphereOf(m, collider.m_Center, sphere->m_Radius, false);
    }
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider))
    {
        return BoxOf(m, collider.m_Center, box->m_Size, false);
    }
    // Other collider kinds give Kind::None, which Dispatch never lets overlap.
    return {};
}

Shape MakeShape2D(const Collider2D& collider)
{
    const glm::mat4 m = collider.GetObject().GetLocalToWorld();
    const Vec3 offset(collider.m_Offset, 0.0f);
    if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&collider))
    {
        return SphereOf(m, offset, circle->m_Radius, true);
    }
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(&collider))
    {
        return BoxOf(m, offset, Vec3(box->m_Size, 0.0f), true);
    }
    return {};
}

bool Overlap(const Shape& a, const Shape& b, ShapeContact& contact)
{
    return Dispatch(a, b, contact, 3);
}

// Only the verdict is returned, as the contact means little here: for a circle centred inside a
// box, the z axis with its half extent of 0 can win the nearest-face search.
bool Overlap2D(const Shape& a, const Shape& b)
{
    ShapeContact contact;
    return Dispatch(a, b, contact, 2);
}

} // namespace Platform::detail
