#include "framework/debug/BasicGizmo.h"

#include "platform/scene/SceneObject.h"

void BasicGizmo::OnDrawGizmos(Platform::GizmoCanvas& canvas) const
{
    if (!m_Show)
    {
        return;
    }
    const Platform::Colour previous = canvas.GetColour();
    canvas.SetColour(m_Colour);
    canvas.DrawSphere(GetObject().GetPosition(), m_Radius);
    canvas.SetColour(previous);
}
