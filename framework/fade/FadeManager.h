#pragma once
// The global fade: one full-screen overlay whose opacity hides the scene (1) or shows it (0).
// Timed fades continue from the current opacity (`time` is the length of a full sweep); each
// direction fires its finished hook once per completed fade, on the frame the opacity crosses
// the end, or at once when a fade is ordered at the end it already is at. While the overlay is
// active, a background (by screen orientation, or one default) is shown behind it.
//
// The overlay starts fully opaque with a clear target, so the application opens covered and
// fades to clear over one second. Driven by the platform's per-frame call, scaled time.

#include "framework/core/Hooks.h"
#include "framework/ui/StaticDataAssets.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Widgets.h"

namespace Corvane
{

enum class GlobalFadeType
{
    FadeToOpaque = 0,
    FadeToClear = 1,
};

// The framework's names for the situations of a fade; no component stores one.
enum class FadeStates
{
    IsFullyFadedOut = 0,
    IsFadingIn = 1,
    IsFullyFadedIn = 2,
    IsFadingOut = 3,
};

class FadeManager : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    using Callback = Events::VoidEvent::Handler;

    // --- Authored ----------------------------------------------------------------------------
    Platform::Ref<Platform::CanvasGroup> m_CanvasGroup;
    Platform::Ref<Platform::SceneObject> m_DefaultBackgroundParent;
    Platform::Ref<Platform::SceneObject> m_LandscapeBackgroundParent;
    Platform::Ref<Platform::SceneObject> m_PortraitBackgroundParent;
    bool m_UseOrientation = true;
    Events::VoidEvent m_OnFadeToOpaqueFinished;
    Events::VoidEvent m_OnFadeToClearFinished;

    static inline Platform::Ref<FadeManager> s_Instance;

    // --- Class-wide operations (throw std::logic_error when no manager exists) ---------------
    static void FadeToOpaque(float time);
    // Attaches `callback` to the opaque-finished hook first; it stays attached until cleared.
    static void FadeToOpaque(const Callback& callback, float time);
    static void FadeToClear(float time);
    static void FadeToClear(const Callback& callback, float time);
    static void ForceFullyOpaque();
    static void ForceFullyClear();
    static void ClearFadeToOpaqueCallback(const Callback& callback);
    static void ClearFadeToClearCallback(const Callback& callback);

    // --- Inspection --------------------------------------------------------------------------
    float GetAlpha() const;
    float GetTargetAlpha() const { return m_TargetAlpha; }
    float GetCurrentSpeed() const { return m_CurrentSpeed; }
    bool IsActive() const { return m_IsActive; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    static FadeManager& Instance();
    void SetAlpha(float alpha);

    float m_CurrentSpeed = 1.0f;
    float m_PreviousAlpha = 0.0f;
    float m_TargetAlpha = 0.0f;
    bool m_IsActive = false;
};

// Forwards authored calls to the fade manager.
class FadeHelperObject : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    void ForceFullyOpaque() { FadeManager::ForceFullyOpaque(); }
    void ForceFullyClear() { FadeManager::ForceFullyClear(); }
    void FadeToOpaque(float speed) { FadeManager::FadeToOpaque(speed); }
    void FadeToClear(float speed) { FadeManager::FadeToClear(speed); }
    // The duration is the asset's m_Value; without an asset (an authored null) nothing happens.
    void FadeToOpaque(::StaticFloatData* speed)
    {
        if (speed)
        {
            FadeManager::FadeToOpaque(speed->m_Value);
        }
    }
    void FadeToClear(::StaticFloatData* speed)
    {
        if (speed)
        {
            FadeManager::FadeToClear(speed->m_Value);
        }
    }
};

// Starts a fade and fires m_CallbackEvents once that fade has finished.
class FadeWithCallback : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    GlobalFadeType m_FadeType = GlobalFadeType::FadeToOpaque;
    float m_Speed = 1.0f;
    Platform::EventHook<> m_CallbackEvents;

    void TriggerEvent();
    void Callback();
    void Cleanup();

    bool RequiresCleanup() const { return m_RequiresCleanup; }

protected:
    void OnDestroy() override { Cleanup(); }
    void OnQuit() override { m_RequiresCleanup = false; }

private:
    bool m_RequiresCleanup = false;
};

} // namespace Corvane
