#pragma once
// Slides a full-width panel up from below the bottom edge of the screen and back down, following
// one shown flag. Whoever owns the panel only sets the flag (SetShown, DebugToggle, or
// m_IsShown itself); each frame the manager moves the progress towards it by the platform's
// frame delta over m_AnimationLength, eases it through m_AnimationCurve, sizes the panel to
// the screen's width and places it. The panel's object is activated when it starts to appear
// and deactivated once it is fully gone.

#include "platform/anim/AnimationCurve.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Corvane::UI
{

class PopupManager final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::SceneObject> m_MainObject;
    Platform::Ref<Platform::RectTransform> m_ParentRectTransform;
    Platform::Ref<Platform::CanvasScaler> m_CanvasScaler; // optional: converts pixels to canvas units
    // (0, 0) to (1, 1) with flat ends: 3t² − 2t³.
    Platform::AnimationCurve m_AnimationCurve{
        {Platform::Keyframe{0.0f, 0.0f, 0.0f, 0.0f}, Platform::Keyframe{1.0f, 1.0f, 0.0f, 0.0f}}};
    float m_Height = 1700.0f;         // canvas units: the panel's height and its travel
    float m_AnimationLength = 1.0f;   // seconds for a full slide; at or below 0 the slide is instant
    float m_CurrentShownCount = 0.0f; // run-time progress: 0 hidden, 1 shown
    bool m_IsShown = false;           // the target

    void SetShown(bool shown) { m_IsShown = shown; }
    void DebugToggle() { m_IsShown = !m_IsShown; }

private:
    void OnFrame() override;
};

} // namespace Corvane::UI
