#pragma once
// The root of a user-interface tree and the pieces that route pointer and keyboard input to
// it: a canvas, a ray-caster that finds the widgets under a pointer on that canvas, and the
// event dispatcher with its input module.

#include <cstdint>

#include "platform/scene/SceneComponent.h"

namespace Platform
{

enum class CanvasRenderMode : std::int32_t
{
    ScreenSpaceOverlay,
    ScreenSpaceCamera,
    WorldSpace,
};

class Canvas final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    CanvasRenderMode m_RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
    std::int32_t m_SortingOrder = 0; // higher draws on top
};

// Finds the widgets of its object's canvas under a pointer.
class GraphicRaycaster final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    bool m_IgnoreReversedGraphics = true;
};

// Routes input to the widgets. The most recently enabled dispatcher is the current one.
class EventSystem final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    // The current dispatcher; null when none is enabled.
    static EventSystem* GetCurrent() { return s_Current.Get(); }

protected:
    void OnEnable() override { s_Current = this; }
    void OnDisable() override
    {
        if (s_Current.Get() == this)
        {
            s_Current.Reset();
        }
    }

private:
    static inline Ref<EventSystem> s_Current;
};

// The standard pointer-and-keyboard input module of an event dispatcher.
class StandaloneInputModule final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    float m_InputActionsPerSecond = 10.0f;
    float m_RepeatDelay = 0.5f;
};

} // namespace Platform
