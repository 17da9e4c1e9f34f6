#pragma once
// Transitions of user-interface panels and scene objects over time.
//
// CanvasGroupTimer is a timer on a framework loop that fades canvas groups in (or out) and sets
// their interaction flags at the end; pausing or slowing its loop pauses or slows the fade.
// The lerp components have no clock: wire UpdateLerp(alpha) to a timer's normalised-time
// hook or any float hook. CanvasFill and TransformStacker place things once when asked.

#include <vector>

#include "framework/core/Timer.h"
#include "platform/core/Math.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

class CanvasGroupTimer final : public Corvane::Core::Timer
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<Platform::CanvasGroup>> m_CanvasGroupsToAffect;
    bool m_CanvasBlocksRaycastsAfterwards = true;
    bool m_CanvasInteractableAfterwards = true;
    bool m_DisableCanvasOnAwake = false;
    bool m_CanvasInteractableOnBegin = true; // authored; no operation reads it
    bool m_Inverted = false;                 // fade out instead of in

    // Starts from 0; an inverted timer makes every group non-interactable at once.
    void TriggerTimer() override;

protected:
    void RuntimeAwake() override;
    // Replaces the timer's own step (looping and the can-update flag do not apply).
    void RuntimeUpdate(float delta) override;
};

// Moves its rectangle from where it was when created (t = 0) to cover its parent, shifted by
// (x, y) and grown by (width, height) of m_Offset (t = 1).
class ImageFillLerp final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Rect m_Offset{0.0f, 0.0f, 0.0f, 0.0f};

    // alpha is clamped to 0..1.
    void UpdateLerp(float alpha);

protected:
    void OnCreate() override;

private:
    Platform::Ref<Platform::RectTransform> m_RectTransform;
    Platform::Vec2 m_OriginalAnchorMin{0.0f};
    Platform::Vec2 m_OriginalAnchorMax{0.0f};
    Platform::Vec2 m_OriginalOffsetMin{0.0f};
    Platform::Vec2 m_OriginalOffsetMax{0.0f};
};

// Places its object between two reference transforms: world position, world rotation
// (normalised component-wise interpolation) and local scale, each when its flag is set.
class TransformLerp final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::SceneObject> m_FromTransform;
    Platform::Ref<Platform::SceneObject> m_ToTransform;
    bool m_LerpPosition = true;
    bool m_LerpRotation = false;
    bool m_LerpScale = false;

    // alpha is clamped to 0..1; nothing without both transforms.
    void UpdateLerp(float alpha);
};

// Stretches its rectangle over its parent and cancels the parent's local scale.
class CanvasFill final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // A parent scale with a zero component gives an infinite scale.
    void UpdateSize();

private:
    void OnFirstFrame() override { UpdateSize(); }
};

// Stacks its transforms upwards from its own position, m_DistanceBetweenElements apart.
class TransformStacker final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<Platform::SceneObject>> m_TransformsToStack;
    float m_DistanceBetweenElements = 0.002f;
    bool m_RandomiseOrder = false; // a random order, which also becomes their sibling order

    void TriggerStack();
};
