#pragma once
// Small components that scenes combine with the platform's widgets: groups that switch many
// buttons, images or objects at once, an image colour helper, a matcher that mirrors a
// button's state sprite onto another image, a scroll view whose scrollbar handles keep a fixed
// size, an idle timer for sliders, components that size canvases and cameras to the screen,
// one-line scene utilities, and field annotations for the authoring tool.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/camera/CameraManager.h"
#include "framework/core/Hooks.h"
#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

class StaticColourData;

// --- Groups --------------------------------------------------------------------------------

class ButtonGroup final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Description; // a note for authors
    std::vector<Platform::Ref<Platform::Button>> m_Buttons;

    void SetEnabled(bool value);      // enables or disables each button component
    void SetInteractable(bool value); // sets each button's interactable flag
};

class ImageGroup final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Description;
    std::vector<Platform::Ref<Platform::Image>> m_Images;

    void SetEnabled(bool value);
    void SetRaycastTargets(bool value); // whether each image receives pointer hits
};

class SceneObjectGroup final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_Description;
    std::vector<Platform::Ref<Platform::SceneObject>> m_SceneObjects;

    void SetActive(bool value);
    // Destroys every object (at the end of the frame) and empties the group.
    void Destroy();
};

// --- Images and buttons --------------------------------------------------------------------

class ImageHelper final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Image> m_Image;

    // The image takes the asset's colour; nothing without an image or an asset.
    void SetColour(StaticColourData* theColour);
};

// A sprite the matcher looks for on the button and the sprite it then puts on its image.
struct SpriteMatcherState
{
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Sprite> m_SpriteToLookFor; // none matches a button showing no sprite
    Platform::Ref<Platform::Sprite> m_SpriteToApply;

    friend bool operator==(const SpriteMatcherState&, const SpriteMatcherState&) = default;
};

// After each frame's updates, every state whose sprite the button shows (its state sprite, or
// its image's own) puts its sprite on m_ImageToAffect: the last match wins, none leaves it.
class ButtonSpriteMatcher final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Button> m_ButtonToCheck;
    Platform::Ref<Platform::Image> m_ImageToAffect;
    std::vector<SpriteMatcherState> m_SpriteStates;

private:
    void OnAfterFrame() override;
};

// --- Scroll views --------------------------------------------------------------------------

// A scroll view whose scrollbar handles keep a fixed share of their bars, whatever the content.
class FixedHandleSizeScrollView final : public Platform::ScrollRect
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    float m_FixedHorizontalHandleSize = 0.5f;
    float m_FixedVerticalHandleSize = 0.5f;

    // Vertical normalised position + value, clamped to 0..1 (0 is the bottom).
    void AddToPosition(float value);
    void Rebuild() override;

protected:
    void OnAfterFrame() override;

private:
    void FixHandles();
};

// Copies its handle sizes into the FixedHandleSizeScrollView of its object when created.
class FixedScrollViewHelper final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    float m_FixedHorizontalHandleSize = 0.5f;
    float m_FixedVerticalHandleSize = 0.5f;

    void Refresh();

protected:
    void OnCreate() override { Refresh(); }
};

namespace Corvane
{

// Fires m_OnIdleTimeExceeded once when its slider has been left alone for
// m_IdleTimeBeforeFiring seconds (counted from its first press when m_WaitForFirstInteraction).
// Bind OnPointerDown and OnPointerUp to the slider's pointer reports (an EventTrigger).
class SliderListener final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Slider> m_SliderToListenTo;
    float m_IdleTimeBeforeFiring = 5.0f;
    bool m_WaitForFirstInteraction = true;
    Events::VoidEvent m_OnIdleTimeExceeded;
    float m_CurrentIdleTime = 0.0f; // run-time: a fraction of the idle time; 1 when it fired
    bool m_IsListening = false;     // run-time
    bool m_PointerIsDown = false;   // run-time

    void OnPointerDown(const Platform::PointerEventData& eventData);
    void OnPointerUp(const Platform::PointerEventData& eventData);
    // The same, for wiring that passes no event data.
    void OnPointerDown();
    void OnPointerUp();
    void RefreshCount() { m_CurrentIdleTime = 0.0f; }
    void SetIsListening(bool value) { m_IsListening = value; }

protected:
    void OnCreate() override { m_IsListening = !m_WaitForFirstInteraction; }

private:
    void OnFrame() override;
};

} // namespace Corvane

// --- Canvas and camera sizing --------------------------------------------------------------

// Keeps a canvas scaler scaling with the screen at a reference resolution, matching the height
// on screens at least as wide as the reference aspect and the width on narrower ones.
class CorvaneCanvasScaler final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::CanvasScaler> m_CanvasScaler;
    Platform::Vec2 m_ReferenceResolution{1920.0f, 1080.0f};

    void UpdateSettings();

protected:
    void OnCreate() override { UpdateSettings(); }

private:
    void OnFrame() override { UpdateSettings(); }
};

// Fits a screen-space canvas laid out for the whole screen into each eye of the stereo view:
// while the view is stereo (each eye draws the overlays over half the screen's width) its
// canvas scaler's reference width is m_StereoReferenceWidth, else m_ReferenceWidth. Twice the
// reference width makes the canvas's units cover one eye as they covered the screen; more keeps
// the canvas clear of the lens's edges. Set each frame, before the scaler applies after the
// frame's updates.
class StereoCanvasFit final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::CanvasScaler> m_CanvasScaler;
    float m_ReferenceWidth = 960.0f;
    float m_StereoReferenceWidth = 1920.0f;

    // Whether the view being drawn is the viewer's stereo view (false when nothing is drawn).
    static bool IsStereoView();

private:
    void OnFrame() override;
};

namespace Corvane
{

// On its first frame, gives the canvas on its object the real camera the camera manager holds
// for `m_CameraLayer` (none when the layer has no camera). Without a camera manager the call
// fails, and the canvas keeps its camera.
class AutoAssignCameraToCanvas final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    CameraLayerNames m_CameraLayer = CameraLayerNames::Background;

protected:
    void OnFirstFrame() override;
};

// Sizes a world-space canvas's rectangle at one unit per 100 screen pixels.
class AutomaticCanvasResizer final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<CameraResolutionObject> m_CameraResolution; // authored; not used
    Platform::Ref<Platform::RectTransform> m_RectTransform;
    Platform::Ref<Platform::Canvas> m_Canvas; // authored; not used

    void UpdateCanvasSize();

protected:
    void OnCreate() override { UpdateCanvasSize(); }
};

// Gives an orthographic camera half the screen's height at 100 pixels per unit, so that a canvas
// sized by AutomaticCanvasResizer fills its view.
class AutomaticOrthographicCameraResizer final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Camera> m_Camera;

    void UpdateCameraSize();

protected:
    void OnCreate() override { UpdateCameraSize(); }
};

} // namespace Corvane

// --- Scene utilities -----------------------------------------------------------------------

// Moves its object to the first place among its siblings every frame.
class ForceAsFirstSibling final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

private:
    void OnFrame() override;
};

// Deactivates its object when created and removes itself: authored visible, starts hidden.
class DisableOnAwake final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

protected:
    void OnCreate() override;
};

// Markers with no behaviour, kept so that scenes that place them load.
class InputFieldEvaluator final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);
};

class InputFieldListener final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);
};

// --- Field annotations for the authoring tool (no run-time behaviour) ----------------------

struct ReadOnlyAttribute
{
    static void Describe(Platform::TypeRegistry& registry);
    friend bool operator==(const ReadOnlyAttribute&, const ReadOnlyAttribute&) = default;
};

struct Uneditable
{
    static void Describe(Platform::TypeRegistry& registry);
    friend bool operator==(const Uneditable&, const Uneditable&) = default;
};

enum class EnumMaskLayout : std::int32_t
{
    Vertical = 0,
    Horizontal = 1,
};

struct EnumMaskAttribute
{
    static void Describe(Platform::TypeRegistry& registry);

    bool alwaysFoldOut = true;
    EnumMaskLayout layout = EnumMaskLayout::Vertical;

    friend bool operator==(const EnumMaskAttribute&, const EnumMaskAttribute&) = default;
};
