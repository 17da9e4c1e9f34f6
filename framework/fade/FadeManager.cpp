/*
 * Runs the global fade and the components that order one. The static calls only record a target
 * and a duration on the current manager; OnFrame then moves the opacity, fires the finished hook
 * and shows or hides the backgrounds. FadeWithCallback attaches itself to one of those hooks, and
 * detaches when the hook fires or when it is destroyed. A manager must have been created before a
 * fade is ordered.
 */
#include "framework/fade/FadeManager.h"

#include <stdexcept>

#include "framework/library/CorvaneLibrary.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Corvane
{

namespace
{
void SetActive(const Platform::Ref<Platform::SceneObject>& object, bool active)
{
    if (Platform::SceneObject* o = object.Get())
    {
        o->SetActive(active);
    }
}
} // namespace

FadeManager& FadeManager::Instance()
{
    FadeManager* instance = s_Instance.Get();
    if (!instance)
    {
        throw std::logic_error("no FadeManager has been created");
    }
    return *instance;
}

float FadeManager::GetAlpha() const
{
    // Reads as 0 without a canvas group, so a fade to clear then counts as finished at once.
    return m_CanvasGroup ? m_CanvasGroup->m_Alpha : 0.0f;
}

void FadeManager::SetAlpha(float alpha)
{
    if (Platform::CanvasGroup* group = m_CanvasGroup.Get())
    {
        group->SetAlpha(alpha);
    }
}

void FadeManager::OnCreate()
{
    // The manager created last becomes the one the static calls reach.
    s_Instance = this;
    SetAlpha(1.0f);
}

void FadeManager::OnFirstFrame()
{
    // The field starts at 0, and a fade to clear only finishes when the previous opacity was above
    // 0. Without this, an opening fade done in a single step would not be noticed.
    m_PreviousAlpha = GetAlpha();
}

// How close to its end a fade counts as finished. Frame steps of a float rarely add up to exactly
// 1 (sixty steps of 1/60 leave 2.8e-7), and a fade must not take one frame more than its
// duration for that; the gap is far below one level of an 8-bit colour.
constexpr float kFinishTolerance = 1e-4f;

void FadeManager::OnFrame()
{
    // m_CurrentSpeed is a duration in seconds, not a rate: with 2 and a frame of 0.1 the step is
    // 0.05. A duration of 0 gives an infinite step, which ends the fade in this frame.
    const float deltaTime = GetWorld().Time().deltaTime;
    // No time, no change: a duration of 0 with a step of 0 must not make the opacity NaN.
    const float step = deltaTime > 0.0f ? deltaTime / m_CurrentSpeed : 0.0f;
    float a = GetAlpha();
    // At the target neither branch runs, which keeps a finished hook from firing again on later
    // frames.
    if (a < m_TargetAlpha)
    {
        a += step;
        if (a >= 1.0f - kFinishTolerance && m_PreviousAlpha < 1.0f)
        {
            // Listeners run before the final opacity is written, so they still read last frame's
            // value. A new target or duration they set is kept, but an opacity they set is
            // replaced by the 1 below.
            m_OnFadeToOpaqueFinished.Invoke();
            a = 1.0f;
        }
    }
    else if (a > m_TargetAlpha)
    {
        a -= step;
        if (a <= kFinishTolerance && m_PreviousAlpha > 0.0f)
        {
            m_OnFadeToClearFinished.Invoke();
            // Turns the background off further down in this same frame; until then it stays up for
            // the whole fade to clear.
            m_IsActive = false;
            a = 0.0f;
        }
    }
    SetAlpha(a);
    m_PreviousAlpha = GetAlpha();

    // Tested every frame, so turning the screen in the middle of a fade swaps the two backgrounds.
    // The parents belonging to the mode not in use are left as they are.
    if (!m_UseOrientation)
    {
        SetActive(m_DefaultBackgroundParent, m_IsActive);
    }
    else if (CorvaneLibrary::GetOrientationIsLandscape())
    {
        SetActive(m_PortraitBackgroundParent, false);
        SetActive(m_LandscapeBackgroundParent, m_IsActive);
    }
    else
    {
        SetActive(m_PortraitBackgroundParent, m_IsActive);
        SetActive(m_LandscapeBackgroundParent, false);
    }
}

void FadeManager::FadeToOpaque(float time)
{
    FadeManager& self = Instance();
    self.m_IsActive = true;
    self.m_TargetAlpha = 1.0f;
    self.m_CurrentSpeed = time;
    // OnFrame does nothing when the opacity is already at its target, so the hook has to be fired
    // here.
    if (self.GetAlpha() == 1.0f)
    {
        self.m_OnFadeToOpaqueFinished.Invoke();
    }
}

void FadeManager::FadeToOpaque(const Callback& callback, float time)
{
    // Attached before the fade is ordered, because that call may fire the hook at once.
    Instance().m_OnFadeToOpaqueFinished.AddListener(callback);
    FadeToOpaque(time);
}

void FadeManager::FadeToClear(float time)
{
    FadeManager& self = Instance();
    self.m_TargetAlpha = 0.0f;
    self.m_CurrentSpeed = time;
    if (self.GetAlpha() == 0.0f)
    {
        self.m_OnFadeToClearFinished.Invoke();
    }
}

void FadeManager::FadeToClear(const Callback& callback, float time)
{
    Instance().m_OnFadeToClearFinished.AddListener(callback);
    FadeToClear(time);
}

// Jumps without firing the finished hook: opacity and target are equal afterwards, so OnFrame sees
// no fade to complete.
void FadeManager::ForceFullyOpaque()
{
    FadeManager& self = Instance();
    self.m_IsActive = true;
    self.m_TargetAlpha = 1.0f;
    self.SetAlpha(1.0f);
}

void FadeManager::ForceFullyClear()
{
    FadeManager& self = Instance();
    self.m_IsActive = false;
    self.m_TargetAlpha = 0.0f;
    self.SetAlpha(0.0f);
}

void FadeManager::ClearFadeToOpaqueCallback(const Callback& callback)
{
    Instance().m_OnFadeToOpaqueFinished.RemoveListener(callback);
}

void FadeManager::ClearFadeToClearCallback(const Callback& callback)
{
    Instance().m_OnFadeToClearFinished.RemoveListener(callback);
}

// --- FadeWithCallback ------------------------------------------------------------------------

void FadeWithCallback::TriggerEvent()
{
    // Set before the fade is ordered: when the overlay is already at that end, Callback runs
    // inside the call below, and Cleanup would skip the detaching if the flag were still false.
    m_RequiresCleanup = true;
    const auto callback = FadeManager::Callback::Bind<&FadeWithCallback::Callback>(this);
    if (m_FadeType == GlobalFadeType::FadeToClear)
    {
        FadeManager::FadeToClear(callback, m_Speed);
    }
    else
    {
        FadeManager::FadeToOpaque(callback, m_Speed);
    }
}

void FadeWithCallback::Callback()
{
    // Detaches first, so that a listener which calls TriggerEvent again keeps its new attachment.
    Cleanup();
    m_CallbackEvents.Invoke();
}

void FadeWithCallback::Cleanup()
{
    if (!m_RequiresCleanup)
    {
        return;
    }
    m_RequiresCleanup = false;
    // Instance() would throw without a manager, and this also runs from OnDestroy.
    if (!FadeManager::s_Instance)
    {
        return; // the manager went first
    }
    const auto callback = FadeManager::Callback::Bind<&FadeWithCallback::Callback>(this);
    // Picks the hook by the current m_FadeType, so the type must not change between TriggerEvent
    // and the end of the fade.
    if (m_FadeType == GlobalFadeType::FadeToClear)
    {
        FadeManager::ClearFadeToClearCallback(callback);
    }
    else
    {
        FadeManager::ClearFadeToOpaqueCallback(callback);
    }
}

void FadeManager::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::GlobalFadeType", GlobalFadeType, FadeToOpaque, FadeToClear);
    REFLECT_ENUM(registry, "Corvane::FadeStates", FadeStates, IsFullyFadedOut, IsFadingIn, IsFullyFadedIn,
                 IsFadingOut);
    // Target, duration, previous opacity and active flag are left out: they only describe the fade
    // in progress.
    auto type = registry.Component<FadeManager>("Corvane::FadeManager").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_CanvasGroup);
    REFLECT_FIELD(type, m_DefaultBackgroundParent);
    REFLECT_FIELD(type, m_LandscapeBackgroundParent);
    REFLECT_FIELD(type, m_PortraitBackgroundParent);
    REFLECT_FIELD(type, m_UseOrientation);
    REFLECT_FIELD(type, m_OnFadeToOpaqueFinished);
    REFLECT_FIELD(type, m_OnFadeToClearFinished);
}

void FadeHelperObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<FadeHelperObject>("Corvane::FadeHelperObject").Base<Platform::DataAsset>();
    REFLECT_OPERATION(type, ForceFullyOpaque);
    REFLECT_OPERATION(type, ForceFullyClear);
    // Both forms of each fade carry its name; an authored listener picks one by its argument
    // (a number, or the id of a StaticFloatData).
    REFLECT_OVERLOAD(type, FadeToOpaque, void(float));
    REFLECT_OVERLOAD(type, FadeToOpaque, void(::StaticFloatData*));
    REFLECT_OVERLOAD(type, FadeToClear, void(float));
    REFLECT_OVERLOAD(type, FadeToClear, void(::StaticFloatData*));
}

void FadeWithCallback::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<FadeWithCallback>("Corvane::FadeWithCallback").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_FadeType);
    REFLECT_FIELD(type, m_Speed);
    REFLECT_FIELD(type, m_CallbackEvents);
    REFLECT_OPERATION(type, TriggerEvent);
}

} // namespace Corvane
