#pragma once
// Overlay drawing for an authoring view: components draw markers (spheres) into a canvas that
// the view owns and renders. The running application never draws them.

#include <vector>

#include "platform/core/Math.h"

namespace Platform
{

class GizmoCanvas
{
public:
    struct Sphere
    {
        Vec3 centre{0.0f};
        float radius = 0.0f;
        Colour colour;
    };

    // The colour the next shape is drawn in; white at first.
    const Colour& GetColour() const { return m_Colour; }
    void SetColour(const Colour& colour) { m_Colour = colour; }

    // A solid sphere in the current colour.
    void DrawSphere(const Vec3& centre, float radius) { m_Spheres.push_back({centre, radius, m_Colour}); }

    const std::vector<Sphere>& GetSpheres() const { return m_Spheres; }
    // Forgets the shapes of the last redraw; the colour stays.
    void Clear() { m_Spheres.clear(); }

private:
    Colour m_Colour;
    std::vector<Sphere> m_Spheres;
};

} // namespace Platform
