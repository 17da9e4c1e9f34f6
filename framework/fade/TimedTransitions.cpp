/*
 * Moves interface and scene objects between two states. CanvasGroupTimer counts time itself and
 * drives the opacity and input flags of its groups. ImageFillLerp and TransformLerp hold no clock:
 * a caller passes them a progress from 0 to 1, for which a timer's normalised-time hook can serve.
 * CanvasFill and TransformStacker apply a layout once per call.
 */
#include "framework/fade/TimedTransitions.h"

#include <algorithm>

#include "framework/library/CorvaneLibrary.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

using namespace Platform;

// --- CanvasGroupTimer ----------------------------------------------------------------------

void CanvasGroupTimer::RuntimeAwake()
{
    Timer::RuntimeAwake();
    if (!m_DisableCanvasOnAwake)
    {
        return;
    }
    // Hides the groups and shuts off their input whether or not the timer is inverted. Here and
    // below, empty entries in the list are skipped.
    for (const Ref<CanvasGroup>& group : m_CanvasGroupsToAffect)
    {
        if (CanvasGroup* g = group.Get())
        {
            g->m_Alpha = 0.0f;
            g->m_Interactable = false;
            g->m_BlocksRaycasts = false;
        }
    }
}

void CanvasGroupTimer::TriggerTimer()
{
    Timer::TriggerTimer();
    if (!m_Inverted)
    {
        return;
    }
    // An inverted run fades the groups out, so they stop reacting as soon as it starts and not
    // only when it ends.
    for (const Ref<CanvasGroup>& group : m_CanvasGroupsToAffect)
    {
        if (CanvasGroup* g = group.Get())
        {
            g->m_Interactable = false;
        }
    }
}

void CanvasGroupTimer::RuntimeUpdate(float delta)
{
    if (!m_TimerIsTriggered)
    {
        return;
    }
    const float length = m_TimerLength;
    const float count = m_CurrentCount;
    const float next = count + delta;
    // The finish is handled before any division, so a timer of length 0 ends on its first update
    // and never divides by 0.
    if (next >= length)
    {
        // Cleared before the hooks run, so listeners already see the timer as stopped.
        m_TimerIsTriggered = false;
        if (m_CallTimeEventsAtFinish)
        {
            // Uses the exact ends 1 and 0, because the last step usually overshoots: a count of
            // 1.9 plus 0.2 on a length of 2 would give 1.05.
            m_OnNormalisedTime.Invoke(m_OutputCurve.Evaluate(1.0f));
            m_OnInverseNormalisedTime.Invoke(m_OutputCurve.Evaluate(0.0f));
        }
        for (const Ref<CanvasGroup>& group : m_CanvasGroupsToAffect)
        {
            if (CanvasGroup* g = group.Get())
            {
                g->m_BlocksRaycasts = m_CanvasBlocksRaycastsAfterwards;
                g->m_Interactable = m_CanvasInteractableAfterwards;
            }
        }
        for (const Ref<CanvasGroup>& group : m_CanvasGroupsToAffect)
        {
            if (CanvasGroup* g = group.Get())
            {
                g->m_Alpha = m_Inverted ? 0.0f : 1.0f;
            }
        }
        // Fired after the groups have their final opacity and input flags, so listeners find the
        // finished state.
        m_OnTimerFinished.Invoke();
        m_CurrentCount = length;
        return;
    }
    const float t = next / length;
    const float before = count / length;
    for (Corvane::Core::CustomTimerEvent& custom : m_CustomTimerEvents)
    {
        // The window leaves out its start and includes its end, so an event on a boundary fires
        // once. With length 4, count 1 and a delta of 1 it runs from 0.25 to 0.5: an event at 0.5
        // fires now, one at 0.25 belonged to the update before.
        if (custom.m_EventNormalisedTime > before && custom.m_EventNormalisedTime <= t)
        {
            custom.m_OnFiredEvent.Invoke();
        }
    }
    for (const Ref<CanvasGroup>& group : m_CanvasGroupsToAffect)
    {
        if (CanvasGroup* g = group.Get())
        {
            g->m_Alpha = m_Inverted ? 1.0f - t : t;
        }
    }
    // m_Inverted affects the opacity alone, and the curve shapes the hook values alone. At t =
    // 0.25 an inverted group has opacity 0.75, while the hooks still get the curve at 0.25 and at
    // 0.75.
    m_OnNormalisedTime.Invoke(m_OutputCurve.Evaluate(t));
    m_OnInverseNormalisedTime.Invoke(m_OutputCurve.Evaluate(1.0f - t));
    m_CurrentCount = next;
}

void CanvasGroupTimer::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<CanvasGroupTimer>("CanvasGroupTimer").Base<Corvane::Core::Timer>();
    REFLECT_FIELD(type, m_CanvasGroupsToAffect);
    REFLECT_FIELD(type, m_CanvasBlocksRaycastsAfterwards);
    REFLECT_FIELD(type, m_CanvasInteractableAfterwards);
    REFLECT_FIELD(type, m_DisableCanvasOnAwake);
    REFLECT_FIELD(type, m_CanvasInteractableOnBegin);
    REFLECT_FIELD(type, m_Inverted);
}

// --- ImageFillLerp -------------------------------------------------------------------------

void ImageFillLerp::OnCreate()
{
    RectTransform* rect = GetObject().GetComponent<RectTransform>();
    m_RectTransform = rect;
    if (!rect)
    {
        return;
    }
    // The starting layout is captured once. UpdateLerp always blends from it and not from the
    // current layout, so repeated calls do not add up and a progress of 0 brings the original
    // back.
    m_OriginalAnchorMin = rect->m_AnchorMin;
    m_OriginalAnchorMax = rect->m_AnchorMax;
    m_OriginalOffsetMin = rect->GetOffsetMin();
    m_OriginalOffsetMax = rect->GetOffsetMax();
}

void ImageFillLerp::UpdateLerp(float alpha)
{
    RectTransform* rect = m_RectTransform.Get();
    if (!rect)
    {
        return;
    }
    const float t = std::clamp(alpha, 0.0f, 1.0f);
    auto lerp = [t](const Vec2& a, const Vec2& b) { return a + (b - a) * t; };
    // The x and y of m_Offset are used as a centre, not a corner: x = 10 with width 100 gives a
    // left offset of -40 and a right offset of 60. An m_Offset of all zeros ends with the
    // rectangle filling its parent exactly.
    const Vec2 centre{m_Offset.x, m_Offset.y};
    const Vec2 half{m_Offset.width * 0.5f, m_Offset.height * 0.5f};
    rect->m_AnchorMin = lerp(m_OriginalAnchorMin, Vec2(0.0f));
    rect->m_AnchorMax = lerp(m_OriginalAnchorMax, Vec2(1.0f));
    // The offsets are set together: both corners are relative to the new anchors.
    const Vec2 offsetMin = lerp(m_OriginalOffsetMin, centre - half);
    const Vec2 offsetMax = lerp(m_OriginalOffsetMax, centre + half);
    rect->SetOffsetMin(offsetMin);
    rect->SetOffsetMax(offsetMax);
}

void ImageFillLerp::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<ImageFillLerp>("ImageFillLerp").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Offset);
    REFLECT_OPERATION(type, UpdateLerp);
}

// --- TransformLerp -------------------------------------------------------------------------

void TransformLerp::UpdateLerp(float alpha)
{
    // Both ends are read on every call, so the result follows them if they move; with either one
    // missing the object stays as it is.
    const SceneObject* from = m_FromTransform.Get();
    const SceneObject* to = m_ToTransform.Get();
    if (!from || !to)
    {
        return;
    }
    const float t = std::clamp(alpha, 0.0f, 1.0f);
    SceneObject& self = GetObject();
    if (m_LerpPosition)
    {
        self.SetPosition(from->GetPosition() + (to->GetPosition() - from->GetPosition()) * t);
    }
    if (m_LerpRotation)
    {
        const Quat a = from->GetRotation();
        const Quat b = to->GetRotation();
        // Blends the four components and scales the result back to unit length, since a mix of two
        // unit quaternions is shorter than 1. Halfway from no turn (w = 1) to a half turn about y
        // (y = 1) gives 0.5 and 0.5, which become about 0.71 each, a quarter turn.
        self.SetRotation(glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t,
                                             a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)));
    }
    if (m_LerpScale)
    {
        // Scale is blended in local terms, unlike position and rotation, so the scale of this
        // object's own parent still applies on top.
        self.SetLocalScale(from->GetLocalScale() + (to->GetLocalScale() - from->GetLocalScale()) * t);
    }
}

void TransformLerp::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<TransformLerp>("TransformLerp").Base<SceneComponent>();
    REFLECT_FIELD(type, m_FromTransform);
    REFLECT_FIELD(type, m_ToTransform);
    REFLECT_FIELD(type, m_LerpPosition);
    REFLECT_FIELD(type, m_LerpRotation);
    REFLECT_FIELD(type, m_LerpScale);
    REFLECT_OPERATION(type, UpdateLerp);
}

// --- CanvasFill ----------------------------------------------------------------------------

void CanvasFill::UpdateSize()
{
    SceneObject& self = GetObject();
    if (auto* rect = self.GetComponent<RectTransform>())
    {
        // Anchors on the parent's opposite corners with no extra size make the rectangle as large
        // as its parent.
        rect->m_AnchorMin = Vec2(0.0f);
        rect->m_AnchorMax = Vec2(1.0f);
        rect->m_SizeDelta = Vec2(0.0f);
    }
    if (const SceneObject* parent = self.GetParent())
    {
        const Vec3 s = parent->GetLocalScale();
        // Cancels the scale of the direct parent only: a parent at 2 gives 0.5 here, and the
        // product is 1. Each axis of the parent's scale must be non-zero.
        self.SetLocalScale({1.0f / s.x, 1.0f / s.y, 1.0f / s.z});
    }
}

void CanvasFill::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<CanvasFill>("CanvasFill").Base<SceneComponent>();
    REFLECT_OPERATION(type, UpdateSize);
}

// --- TransformStacker ----------------------------------------------------------------------

void TransformStacker::TriggerStack()
{
    // Read once before the loop, so the stack keeps its base even if this object is itself in the
    // list.
    const Vec3 origin = GetObject().GetPosition();
    const auto count = static_cast<std::int32_t>(m_TransformsToStack.size());
    std::vector<std::int32_t> order;
    if (m_RandomiseOrder)
    {
        order = CorvaneLibrary::GetRandomisedIndices(count);
    }
    for (std::int32_t k = 0; k < count; ++k)
    {
        // k is the place in the stack and index the object that gets it: with an order of 2, 0, 1
        // the third object goes to the bottom.
        const std::int32_t index = m_RandomiseOrder ? order[static_cast<std::size_t>(k)] : k;
        SceneObject* placed = m_TransformsToStack[static_cast<std::size_t>(index)].Get();
        if (!placed)
        {
            // An empty entry still uses up its place and leaves a gap of one step in the stack.
            continue;
        }
        // Stacks along the world's up axis: with a distance of 0.5, place 0 is at the origin
        // itself and place 2 is 1 unit above it.
        placed->SetPosition(origin +
                            Vec3(0.0f, 1.0f, 0.0f) * (m_DistanceBetweenElements * static_cast<float>(k)));
        // Only a shuffled stack changes the order among siblings, to match the new places;
        // otherwise the hierarchy is left alone.
        if (m_RandomiseOrder)
        {
            placed->SetSiblingIndex(static_cast<std::size_t>(k));
        }
    }
}

void TransformStacker::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<TransformStacker>("TransformStacker").Base<SceneComponent>();
    REFLECT_FIELD(type, m_TransformsToStack);
    REFLECT_FIELD(type, m_DistanceBetweenElements);
    REFLECT_FIELD(type, m_RandomiseOrder);
    REFLECT_OPERATION(type, TriggerStack);
}
