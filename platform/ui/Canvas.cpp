/*
 * Keeps the list of enabled canvases and fits a canvas to the screen. Each Canvas remembers its
 * place in the shared s_Enabled list, so that it can leave without a search. CanvasScaler::Apply()
 * reads the screen size, gets a factor from ComputeScaleFactor(), and writes it to the object's
 * scale and the matching size to its RectTransform. The Describe() functions register the fields
 * and enums by name.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Screen.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace Platform
{

void Canvas::OnEnable()
{
    m_EnabledIndex = s_Enabled.size();
    s_Enabled.push_back(this);
}

// Does nothing for a canvas that is not listed, so it may be called repeatedly: the index is
// SIZE_MAX after the first call and fails the range test.
void Canvas::Unlist()
{
    if (m_EnabledIndex >= s_Enabled.size() || s_Enabled[m_EnabledIndex] != this)
    {
        return;
    }
    // Keeps the order of enabling: the later canvases move down one place.
    s_Enabled.erase(s_Enabled.begin() + static_cast<std::ptrdiff_t>(m_EnabledIndex));
    for (std::size_t i = m_EnabledIndex; i < s_Enabled.size(); ++i)
    {
        s_Enabled[i]->m_EnabledIndex = i;
    }
    m_EnabledIndex = SIZE_MAX;
}

// Returns the number of screen pixels per canvas unit. Only ScaleWithScreenSize uses the
// arguments; the other two modes answer from their own fields.
float CanvasScaler::ComputeScaleFactor(float width, float height) const
{
    switch (m_UiScaleMode)
    {
    case CanvasScaleMode::ConstantPixelSize:
        return m_ScaleFactor;
    case CanvasScaleMode::ConstantPhysicalSize:
        // Reference: 96 dots per inch is one canvas unit per pixel.
        return m_PhysicalDpi > 0.0f ? m_PhysicalDpi / 96.0f : 1.0f;
    case CanvasScaleMode::ScaleWithScreenSize:
        break;
    }
    // Sizes of zero or less would lead to a division by zero or a logarithm without a finite
    // value, so they give a neutral factor.
    if (m_ReferenceResolution.x <= 0.0f || m_ReferenceResolution.y <= 0.0f || width <= 0.0f || height <= 0.0f)
    {
        return 1.0f;
    }
    const float wide = width / m_ReferenceResolution.x;
    const float high = height / m_ReferenceResolution.y;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::Expand:
        // With a reference of 1920 x 1080 and a screen of 960 x 1080 the ratios are 0.5 and 1.
        // Expand takes 0.5, making the canvas 1920 x 2160 units, never smaller than the reference;
        // Shrink takes 1, making it 960 x 1080, never larger.
        return std::min(wide, high);
    case ScreenMatchMode::Shrink:
        return std::max(wide, high);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    // Blended in log space, so that a match of 0.5 treats doubling and halving alike.
    const float match = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
    // Ratios of 2 and 0.5 with a match of 0.5 give logarithms 1 and -1, which blend to 0 and a
    // factor of 1; a plain average would give 1.25.
    const float logScale = std::log2(wide) * (1.0f - match) + std::log2(high) * match;
    return std::exp2(logScale);
}

void CanvasScaler::Apply()
{
    const auto width = static_cast<float>(Screen::GetWidth());
    const auto height = static_cast<float>(Screen::GetHeight());
    const float factor = ComputeScaleFactor(width, height);
    // ConstantPixelSize returns m_ScaleFactor unchecked, and the size below is divided by the
    // factor.
    if (factor <= 0.0f)
    {
        return;
    }
    SceneObject& object = GetObject();
    const Vec3 scale = object.GetLocalScale();
    if (scale != Vec3(factor, factor, factor))
    {
        object.SetLocalScale({factor, factor, factor});
    }
    if (auto* rect = object.GetComponent<RectTransform>())
    {
        // Size times scale gives the screen again: 1920 pixels at a factor of 2 become 960 units.
        rect->m_SizeDelta = {width / factor, height / factor};
    }
}

void Canvas::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "CanvasRenderMode", CanvasRenderMode, ScreenSpaceOverlay, ScreenSpaceCamera,
                 WorldSpace);
    // m_EnabledIndex is not registered, as it is only a place in s_Enabled that OnEnable()
    // assigns.
    auto type = registry.Component<Canvas>("Canvas").Base<SceneComponent>();
    REFLECT_FIELD(type, m_RenderMode);
    REFLECT_FIELD(type, m_SortingOrder);
    REFLECT_FIELD(type, m_WorldCamera);
}

void GraphicRaycaster::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<GraphicRaycaster>("GraphicRaycaster").Base<SceneComponent>();
    REFLECT_FIELD(type, m_IgnoreReversedGraphics);
}

void CanvasScaler::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "CanvasScaleMode", CanvasScaleMode, ConstantPixelSize, ScaleWithScreenSize,
                 ConstantPhysicalSize);
    REFLECT_ENUM(registry, "ScreenMatchMode", ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink);
    auto type = registry.Component<CanvasScaler>("CanvasScaler").Base<SceneComponent>();
    REFLECT_FIELD(type, m_UiScaleMode);
    REFLECT_FIELD(type, m_ScaleFactor);
    REFLECT_FIELD(type, m_ReferenceResolution);
    REFLECT_FIELD(type, m_ScreenMatchMode);
    REFLECT_FIELD(type, m_MatchWidthOrHeight);
    REFLECT_FIELD(type, m_PhysicalDpi);
    // Registered like the others, though ComputeScaleFactor() and Apply() do not read it.
    REFLECT_FIELD(type, m_ReferencePixelsPerUnit);
}

} // namespace Platform
