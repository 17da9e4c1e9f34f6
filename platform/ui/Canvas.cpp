#include "platform/ui/Canvas.h"

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

void Canvas::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "CanvasRenderMode", CanvasRenderMode, ScreenSpaceOverlay, ScreenSpaceCamera,
                 WorldSpace);
    auto type = registry.Component<Canvas>("Canvas").Base<SceneComponent>();
    REFLECT_FIELD(type, m_RenderMode);
    REFLECT_FIELD(type, m_SortingOrder);
}

void GraphicRaycaster::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<GraphicRaycaster>("GraphicRaycaster").Base<SceneComponent>();
    REFLECT_FIELD(type, m_IgnoreReversedGraphics);
}

void EventSystem::Describe(TypeRegistry& registry)
{
    registry.Component<EventSystem>("EventSystem").Base<SceneComponent>();
}

void StandaloneInputModule::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<StandaloneInputModule>("StandaloneInputModule").Base<SceneComponent>();
    REFLECT_FIELD(type, m_InputActionsPerSecond);
    REFLECT_FIELD(type, m_RepeatDelay);
}

} // namespace Platform
