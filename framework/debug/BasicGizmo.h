#pragma once
// A marker that shows its object's position as a coloured sphere in an authoring view.
// It draws nothing in the running application.

#include "platform/core/Math.h"
#include "platform/render/GizmoCanvas.h"
#include "platform/scene/SceneComponent.h"

class BasicGizmo final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Colour m_Colour{0.0f, 1.0f, 0.0f, 1.0f};
    float m_Radius = 0.2f; // scene units
    bool m_Show = true;

    // Called by the authoring view whenever it redraws: a solid sphere of m_Radius at the
    // object's world position in m_Colour, unless m_Show is off. The canvas colour is restored.
    void OnDrawGizmos(Platform::GizmoCanvas& canvas) const;
};
