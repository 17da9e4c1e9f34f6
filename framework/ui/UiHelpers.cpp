/*
 * Small UI components that act on other objects through references, and skip the step when a
 * reference is null. The groups and the canvas and camera resizers act when one of their
 * operations is called; the sprite matcher, slider listener, stereo fit and sibling component do
 * their work every frame. FixedScrollViewHelper feeds handle sizes to a FixedHandleSizeScrollView
 * on the same object. The Describe methods publish the types, with their fields and operations, to
 * the type registry.
 */
#include "framework/ui/UiHelpers.h"

#include <algorithm>

#include "framework/ui/StaticDataAssets.h"
#include "platform/app/Screen.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderDevice.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

using namespace Platform;

// --- Groups --------------------------------------------------------------------------------

void ButtonGroup::SetEnabled(bool value)
{
    // A null entry is passed over, so an empty slot does not keep the rest of the group from
    // getting the value.
    for (const Ref<Button>& button : m_Buttons)
    {
        if (Button* b = button.Get())
        {
            b->SetEnabled(value);
        }
    }
}

void ButtonGroup::SetInteractable(bool value)
{
    for (const Ref<Button>& button : m_Buttons)
    {
        if (Button* b = button.Get())
        {
            b->SetInteractable(value);
        }
    }
}

void ImageGroup::SetEnabled(bool value)
{
    for (const Ref<Image>& image : m_Images)
    {
        if (Image* i = image.Get())
        {
            i->SetEnabled(value);
        }
    }
}

void ImageGroup::SetRaycastTargets(bool value)
{
    for (const Ref<Image>& image : m_Images)
    {
        if (Image* i = image.Get())
        {
            i->SetRaycastTarget(value);
        }
    }
}

void SceneObjectGroup::SetActive(bool value)
{
    for (const Ref<SceneObject>& object : m_SceneObjects)
    {
        if (SceneObject* o = object.Get())
        {
            o->SetActive(value);
        }
    }
}

// Destroys the objects that still resolve, then empties the list. A second call finds nothing to
// do, and SetActive no longer reaches these objects.
void SceneObjectGroup::Destroy()
{
    for (const Ref<SceneObject>& object : m_SceneObjects)
    {
        if (SceneObject* o = object.Get())
        {
            GetWorld().Destroy(o);
        }
    }
    m_SceneObjects = {};
}

void ButtonGroup::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<ButtonGroup>("ButtonGroup").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Description);
    REFLECT_FIELD(type, m_Buttons);
    REFLECT_OPERATION(type, SetEnabled);
    REFLECT_OPERATION(type, SetInteractable);
}

void ImageGroup::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<ImageGroup>("ImageGroup").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Description);
    REFLECT_FIELD(type, m_Images);
    REFLECT_OPERATION(type, SetEnabled);
    REFLECT_OPERATION(type, SetRaycastTargets);
}

void SceneObjectGroup::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<SceneObjectGroup>("SceneObjectGroup").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Description);
    REFLECT_FIELD(type, m_SceneObjects);
    REFLECT_OPERATION(type, SetActive);
    REFLECT_OPERATION(type, Destroy);
}

// --- Images and buttons --------------------------------------------------------------------

void ImageHelper::SetColour(StaticColourData* theColour)
{
    // Taking a colour asset, not a bare colour, lets an authored hook pass it as its argument.
    // Without an image or an asset nothing changes.
    if (Image* image = m_Image.Get(); image && theColour)
    {
        image->SetColour(theColour->m_Value);
    }
}

void ImageHelper::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<ImageHelper>("ImageHelper").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Image);
    REFLECT_OPERATION(type, SetColour);
}

void SpriteMatcherState::Describe(TypeRegistry& registry)
{
    auto type = registry.Record<SpriteMatcherState>("SpriteMatcherState");
    REFLECT_FIELD(type, m_SpriteToLookFor);
    REFLECT_FIELD(type, m_SpriteToApply);
}

// Mirrors the button's state on a second image: finds the sprite the button's graphic is showing
// and applies the one paired with it. When no state matches, the target keeps the sprite it has.
void ButtonSpriteMatcher::OnAfterFrame()
{
    const Button* button = m_ButtonToCheck.Get();
    Image* target = m_ImageToAffect.Get();
    if (!button || !target)
    {
        return;
    }
    // The button's own target graphic wins; the image on the button's object is only the fallback.
    const Image* shown =
        button->m_TargetGraphic ? button->m_TargetGraphic.Get() : button->GetObject().GetComponent<Image>();
    if (!shown)
    {
        return;
    }
    const Sprite* showing = shown->GetActiveSprite();
    for (const SpriteMatcherState& state : m_SpriteStates)
    {
        // The loop goes on after a match, so when two states look for the same sprite the later
        // one decides. A state with a null look-for sprite matches when the image has no active
        // sprite.
        if (state.m_SpriteToLookFor.Get() == showing)
        {
            target->SetSprite(state.m_SpriteToApply.Get());
        }
    }
}

void ButtonSpriteMatcher::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<ButtonSpriteMatcher>("ButtonSpriteMatcher").Base<SceneComponent>();
    REFLECT_FIELD(type, m_ButtonToCheck);
    REFLECT_FIELD(type, m_ImageToAffect);
    REFLECT_FIELD(type, m_SpriteStates);
}

// --- Scroll views --------------------------------------------------------------------------

void FixedHandleSizeScrollView::FixHandles()
{
    if (Scrollbar* bar = m_HorizontalScrollbar.Get())
    {
        bar->SetSize(m_FixedHorizontalHandleSize);
    }
    if (Scrollbar* bar = m_VerticalScrollbar.Get())
    {
        bar->SetSize(m_FixedVerticalHandleSize);
    }
}

void FixedHandleSizeScrollView::Rebuild()
{
    // The base goes first, since it may size the handles itself and would then undo sizes fixed
    // before it.
    ScrollRect::Rebuild();
    FixHandles();
}

void FixedHandleSizeScrollView::OnAfterFrame()
{
    // Fixing the handles again after each base update means that a size set in between, by the
    // base or by other code, does not last.
    ScrollRect::OnAfterFrame();
    FixHandles();
}

void FixedHandleSizeScrollView::AddToPosition(float value)
{
    // The sum is clamped, so adding 0.25 at 0.9 stops at 1 instead of 1.15. A negative value moves
    // the other way, down to 0.
    SetVerticalNormalizedPosition(std::clamp(GetVerticalNormalizedPosition() + value, 0.0f, 1.0f));
}

void FixedHandleSizeScrollView::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<FixedHandleSizeScrollView>("FixedHandleSizeScrollView").Base<ScrollRect>();
    REFLECT_FIELD(type, m_FixedHorizontalHandleSize);
    REFLECT_FIELD(type, m_FixedVerticalHandleSize);
    REFLECT_OPERATION(type, AddToPosition);
}

void FixedScrollViewHelper::Refresh()
{
    // Only the view's fields change here. The scrollbars take the new sizes when the view next
    // runs FixHandles, from its Rebuild or OnAfterFrame.
    if (auto* view = GetObject().GetComponent<FixedHandleSizeScrollView>())
    {
        view->m_FixedHorizontalHandleSize = m_FixedHorizontalHandleSize;
        view->m_FixedVerticalHandleSize = m_FixedVerticalHandleSize;
    }
}

void FixedScrollViewHelper::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<FixedScrollViewHelper>("FixedScrollViewHelper").Base<SceneComponent>();
    REFLECT_FIELD(type, m_FixedHorizontalHandleSize);
    REFLECT_FIELD(type, m_FixedVerticalHandleSize);
    REFLECT_OPERATION(type, Refresh);
}

// --- SliderListener ------------------------------------------------------------------------

namespace Corvane
{

void SliderListener::OnPointerDown(const PointerEventData& eventData)
{
    (void)eventData;
    // The event data is dropped, so pointer events and calls to the registered operation go
    // through the same code.
    OnPointerDown();
}

void SliderListener::OnPointerUp(const PointerEventData& eventData)
{
    (void)eventData;
    OnPointerUp();
}

void SliderListener::OnPointerDown()
{
    // A press counts only while the slider is interactable. It also starts the listening, which
    // goes on after the release so that OnFrame can measure the idle time.
    if (const Slider* slider = m_SliderToListenTo.Get(); slider && slider->m_Interactable)
    {
        m_IsListening = true;
        m_PointerIsDown = true;
    }
}

void SliderListener::OnPointerUp()
{
    // The slider is not checked here, so one that stops being interactable during a press cannot
    // leave the pointer flag set.
    m_PointerIsDown = false;
}

void SliderListener::OnFrame()
{
    const Slider* slider = m_SliderToListenTo.Get();
    // These cases pause the idle count without resetting it; it carries on from the same value
    // once they pass.
    if (!m_IsListening || !slider || !slider->m_Interactable)
    {
        return;
    }
    if (m_PointerIsDown)
    {
        // The count is held at zero during a press, so the wait begins at the release.
        m_CurrentIdleTime = 0.0f;
        return;
    }
    // At 1 the event has already fired for this idle spell. Returning here keeps it from firing
    // again each frame until the count drops, as it does on the next press.
    if (m_CurrentIdleTime >= 1.0f)
    {
        return;
    }
    // The count is a fraction of the wait, not seconds: with a wait of 2 s and frames of 0.5 s it
    // grows by 0.25 and fires on the fourth frame.
    m_CurrentIdleTime += GetWorld().Time().deltaTime / m_IdleTimeBeforeFiring;
    if (m_CurrentIdleTime >= 1.0f)
    {
        m_OnIdleTimeExceeded.Invoke();
    }
}

void SliderListener::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<SliderListener>("Corvane::SliderListener").Base<SceneComponent>();
    REFLECT_FIELD(type, m_SliderToListenTo);
    REFLECT_FIELD(type, m_IdleTimeBeforeFiring);
    REFLECT_FIELD(type, m_WaitForFirstInteraction);
    REFLECT_FIELD(type, m_OnIdleTimeExceeded);
    REFLECT_NOT_AUTHORED(type, m_CurrentIdleTime);
    REFLECT_NOT_AUTHORED(type, m_IsListening);
    REFLECT_NOT_AUTHORED(type, m_PointerIsDown);
    // OnPointerDown is overloaded, so the signature void() is needed to pick the version without
    // event data.
    REFLECT_OVERLOAD(type, OnPointerDown, void());
    REFLECT_OVERLOAD(type, OnPointerUp, void());
    REFLECT_OPERATION(type, RefreshCount);
    REFLECT_OPERATION(type, SetIsListening);
}

// --- Canvas and camera sizing --------------------------------------------------------------

void AutomaticCanvasResizer::UpdateCanvasSize()
{
    if (RectTransform* rect = m_RectTransform.Get())
    {
        // One canvas unit stands for 100 pixels: 1920 x 1080 gives 19.2 x 10.8.
        rect->SetSize({static_cast<float>(Screen::GetWidth()) * 0.01f,
                       static_cast<float>(Screen::GetHeight()) * 0.01f});
    }
}

void AutoAssignCameraToCanvas::OnFirstFrame()
{
    if (Canvas* canvas = GetObject().GetComponent<Canvas>())
    {
        // The camera is looked up once, on the first frame, so a later change of the layer's
        // camera or of m_CameraLayer is not followed here.
        canvas->SetWorldCamera(CameraManager::GetCamera(m_CameraLayer));
    }
}

void AutoAssignCameraToCanvas::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<AutoAssignCameraToCanvas>("Corvane::AutoAssignCameraToCanvas")
                    .Base<SceneComponent>();
    REFLECT_FIELD(type, m_CameraLayer);
}

void AutomaticCanvasResizer::Describe(TypeRegistry& registry)
{
    auto type =
        registry.Component<AutomaticCanvasResizer>("Corvane::AutomaticCanvasResizer").Base<SceneComponent>();
    REFLECT_FIELD(type, m_CameraResolution);
    REFLECT_FIELD(type, m_RectTransform);
    REFLECT_FIELD(type, m_Canvas);
    REFLECT_OPERATION(type, UpdateCanvasSize);
}

void AutomaticOrthographicCameraResizer::UpdateCameraSize()
{
    if (Camera* camera = m_Camera.Get())
    {
        // Half the factor of the canvas resizer, because an orthographic size is measured from the
        // centre of the view to its top: 1080 pixels give 5.4, where the canvas is 10.8 high.
        camera->m_OrthographicSize = static_cast<float>(Screen::GetHeight()) * 0.005f;
    }
}

void AutomaticOrthographicCameraResizer::Describe(TypeRegistry& registry)
{
    auto type =
        registry.Component<AutomaticOrthographicCameraResizer>("Corvane::AutomaticOrthographicCameraResizer")
            .Base<SceneComponent>();
    REFLECT_FIELD(type, m_Camera);
    REFLECT_OPERATION(type, UpdateCameraSize);
}

} // namespace Corvane

void CorvaneCanvasScaler::UpdateSettings()
{
    CanvasScaler* scaler = m_CanvasScaler.Get();
    if (!scaler)
    {
        return;
    }
    scaler->SetUiScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(m_ReferenceResolution);
    const float screenAspect =
        static_cast<float>(Screen::GetWidth()) / static_cast<float>(Screen::GetHeight());
    const float referenceAspect = m_ReferenceResolution.x / m_ReferenceResolution.y;
    // A screen at least as wide in proportion as the reference is matched by height, a narrower
    // one by width, so the reference area fits in both cases. For a reference of 1920 x 1080
    // (1.78), 2560 x 1080 (2.37) gives 1 and 1024 x 768 (1.33) gives 0.
    scaler->SetMatchWidthOrHeight(screenAspect >= referenceAspect ? 1.0f : 0.0f);
}

bool StereoCanvasFit::IsStereoView()
{
    const Platform::RenderDevice* device = Platform::RenderDevice::GetActive();
    // Without an active render device the view counts as not stereo, so OnFrame uses the ordinary
    // width.
    return device && device->View().m_Stereo;
}

void StereoCanvasFit::OnFrame()
{
    if (CanvasScaler* scaler = m_CanvasScaler.Get())
    {
        // Set every frame, so a switch in or out of stereo is followed without any notification.
        // Only x is written: the height stays, but a width that CorvaneCanvasScaler gave the same
        // scaler is replaced.
        scaler->m_ReferenceResolution.x = IsStereoView() ? m_StereoReferenceWidth : m_ReferenceWidth;
    }
}

void StereoCanvasFit::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<StereoCanvasFit>("StereoCanvasFit").Base<SceneComponent>();
    REFLECT_FIELD(type, m_CanvasScaler);
    REFLECT_FIELD(type, m_ReferenceWidth);
    REFLECT_FIELD(type, m_StereoReferenceWidth);
}

void CorvaneCanvasScaler::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<CorvaneCanvasScaler>("CorvaneCanvasScaler").Base<SceneComponent>();
    REFLECT_FIELD(type, m_CanvasScaler);
    REFLECT_FIELD(type, m_ReferenceResolution);
    REFLECT_OPERATION(type, UpdateSettings);
}

// --- Scene utilities -----------------------------------------------------------------------

void ForceAsFirstSibling::OnFrame()
{
    // Repeated each frame because other siblings can be added or moved in front later; the test
    // avoids a reorder when the object is already first.
    if (GetObject().GetSiblingIndex() != 0)
    {
        GetObject().SetAsFirstSibling();
    }
}

void ForceAsFirstSibling::Describe(TypeRegistry& registry)
{
    registry.Component<ForceAsFirstSibling>("ForceAsFirstSibling").Base<SceneComponent>();
}

void DisableOnAwake::OnCreate()
{
    GetObject().SetActive(false);
    // Destroys this component, not its object, which stays in the scene, inactive. It comes last
    // because the work is done and the component is not needed again.
    GetWorld().Destroy(this);
}

void DisableOnAwake::Describe(TypeRegistry& registry)
{
    registry.Component<DisableOnAwake>("DisableOnAwake").Base<SceneComponent>();
}

void InputFieldEvaluator::Describe(TypeRegistry& registry)
{
    // No fields or operations are published; the entry only makes the type known to the registry
    // by name.
    registry.Component<InputFieldEvaluator>("InputFieldEvaluator").Base<SceneComponent>();
}

void InputFieldListener::Describe(TypeRegistry& registry)
{
    registry.Component<InputFieldListener>("InputFieldListener").Base<SceneComponent>();
}

void ReadOnlyAttribute::Describe(TypeRegistry& registry)
{
    // Registered as a record, not a component, so it has no SceneComponent base.
    registry.Record<ReadOnlyAttribute>("ReadOnlyAttribute");
}

void Uneditable::Describe(TypeRegistry& registry)
{
    registry.Record<Uneditable>("Uneditable");
}

void EnumMaskAttribute::Describe(TypeRegistry& registry)
{
    // Two types are registered here: the enum with its value names, then the record. The enum
    // therefore needs no separate registration step.
    REFLECT_ENUM(registry, "EnumMaskLayout", EnumMaskLayout, Vertical, Horizontal);
    auto type = registry.Record<EnumMaskAttribute>("EnumMaskAttribute");
    REFLECT_FIELD(type, alwaysFoldOut);
    REFLECT_FIELD(type, layout);
}
