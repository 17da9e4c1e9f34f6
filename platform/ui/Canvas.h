#pragma once
// The root of a user-interface tree: a canvas, the ray-caster that lets pointers find its
// widgets, and the canvas scaler that sizes a screen-space canvas to the screen.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/EventSystem.h"

namespace Platform
{

enum class CanvasRenderMode : std::int32_t
{
    ScreenSpaceOverlay,
    ScreenSpaceCamera,
    WorldSpace,
};

// A screen-space canvas draws over the view in pixels from its centre; a world-space canvas
// draws its widgets in the scene, where the gaze ray reaches them.
class Canvas final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    ~Canvas() override { Unlist(); }

    CanvasRenderMode m_RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
    std::int32_t m_SortingOrder = 0;   // higher draws on top
    Ref<SceneComponent> m_WorldCamera; // the camera a screen-space-camera canvas belongs to

    bool IsScreenSpace() const { return m_RenderMode != CanvasRenderMode::WorldSpace; }
    void SetWorldCamera(SceneComponent* camera) { m_WorldCamera = camera; }
    SceneComponent* GetWorldCamera() const { return m_WorldCamera.Get(); }

    // The enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& GetEnabledCanvases() { return s_Enabled; }

protected:
    void OnEnable() override;
    void OnDisable() override { Unlist(); }

private:
    void Unlist();
    std::size_t m_EnabledIndex = SIZE_MAX;
    static inline std::vector<Canvas*> s_Enabled;
};

// Lets pointers find the widgets of its object's canvas (a canvas without one is not hit).
class GraphicRaycaster final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    bool m_IgnoreReversedGraphics = true; // world space: a widget seen from behind is not hit
};

enum class CanvasScaleMode : std::int32_t
{
    ConstantPixelSize,
    ScaleWithScreenSize,
    ConstantPhysicalSize,
};

enum class ScreenMatchMode : std::int32_t
{
    MatchWidthOrHeight,
    Expand,
    Shrink,
};

// Scales a screen-space canvas: its object's scale becomes the scale factor and the canvas's
// rectangle the screen size divided by it, every frame after the frame's updates.
class CanvasScaler final : public SceneComponent
{
public:
    static void Describe(TypeRegistry& registry);

    CanvasScaleMode m_UiScaleMode = CanvasScaleMode::ConstantPixelSize;
    float m_ScaleFactor = 1.0f;                 // ConstantPixelSize
    Vec2 m_ReferenceResolution{800.0f, 600.0f}; // ScaleWithScreenSize
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0.0f; // 0: match width, 1: match height
    float m_PhysicalDpi = 160.0f;      // ConstantPhysicalSize: the screen's density
    float m_ReferencePixelsPerUnit = 100.0f;

    void SetUiScaleMode(CanvasScaleMode mode) { m_UiScaleMode = mode; }
    void SetReferenceResolution(const Vec2& resolution) { m_ReferenceResolution = resolution; }
    void SetMatchWidthOrHeight(float match) { m_MatchWidthOrHeight = match; }
    const Vec2& GetReferenceResolution() const { return m_ReferenceResolution; }

    // The scale factor for a screen of `width` x `height` pixels. A reference resolution with
    // a side at or below 0 counts as the screen's (factor 1).
    float ComputeScaleFactor(float width, float height) const;
    // Applies the factor of the current screen to the object and its rectangle now.
    void Apply();

private:
    void OnFirstFrame() override { Apply(); }
    void OnAfterFrame() override { Apply(); }
};

} // namespace Platform
