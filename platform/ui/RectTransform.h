#pragma once
// The rectangle of a user-interface element: a size around its object's position. The pivot
// says where in the rectangle the object's position lies (0.5, 0.5: the centre).

#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"

namespace Platform
{

class RectTransform final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    Vec2 m_SizeDelta{100.0f, 100.0f}; // width and height
    Vec2 m_Pivot{0.5f, 0.5f};

    // The rectangle relative to the object's position: (-pivot * size, size).
    Rect GetRect() const
    {
        return {-m_Pivot.x * m_SizeDelta.x, -m_Pivot.y * m_SizeDelta.y, m_SizeDelta.x, m_SizeDelta.y};
    }
};

} // namespace Platform
