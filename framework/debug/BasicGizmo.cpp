/*
 * Draws a sphere in an authored colour and radius at its object's position, unless m_Show is off.
 */
#include "framework/debug/BasicGizmo.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

void BasicGizmo::OnDrawGizmos(Platform::GizmoCanvas& canvas) const
{
    if (!m_Show)
    {
        return;
    }
    // Kept so that the canvas gets its colour back and later drawing does not inherit m_Colour.
    const Platform::Colour previous = canvas.GetColour();
    canvas.SetColour(m_Colour);
    canvas.DrawSphere(GetObject().GetPosition(), m_Radius);
    canvas.SetColour(previous);
}

void BasicGizmo::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<BasicGizmo>("BasicGizmo").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Colour);
    REFLECT_FIELD(type, m_Radius);
    REFLECT_FIELD(type, m_Show);
}
