#pragma once
// Dwell selection by gaze: while the main camera's forward ray rests on the collider, the ring
// fills over m_SelectionLength seconds; when it is full, m_EventToTrigger fires once.

#include "platform/event/EventHook.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneComponent.h"
#include "platform/ui/Widgets.h"

class SelectionController : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Image> m_BaseImage;            // its alpha shows whether it is interactable
    Platform::Ref<Platform::Image> m_SelectionCircleImage; // the ring; its fill amount shows the progress
    Platform::EventHook<> m_EventToTrigger;                // fired once when the dwell completes
    Platform::Ref<Platform::Collider> m_Collider;          // the only collider the gaze is tested against
    float m_SelectionLength = 2.0f;                        // seconds of dwell needed
    bool m_ForceFill = false;                              // fill as if gazed at; cleared by the firing
    Platform::Ref<Platform::CanvasGroup> m_CanvasGroup;    // optional; not interactable suspends the dwell
    bool m_ResetOnComplete = false;                        // empty the ring after firing, to fire again
    bool m_Interactable = true;
    bool m_Triggered = false;
    float m_NotInteractableAlpha = 0.5f;
    bool m_ResetDelayed = false; // with m_ResetOnComplete: reset after m_ResetDelayDuration
    float m_ResetDelayDuration = 0.25f;
    float m_DelayedResetTime = 0.0f;
    bool m_WaitingToReset = false;
    float m_CurrentSelectionCount = 0.0f; // seconds of dwell; may exceed m_SelectionLength

    // Gaze rays reach this far, in scene units.
    static constexpr float kMaxGazeDistance = 1000.0f;
    // The persistent setting that lets a tap on the screen (a viewer's button taps it too)
    // select what the gaze rests on at once, beside the dwell. Off when absent, as by default.
    static constexpr const char* kTapToSelectSetting = "TapToSelect";

    // One frame of dwell: adds the frame delta and fires when the length is reached.
    void IncreaseSelection();
    // Takes one frame delta off the count, kept within 0..m_SelectionLength.
    void DecreaseSelection();
    // Empties the ring and clears m_Triggered; a delayed reset stays armed.
    void ResetSelection();
    // Full alpha on the base graphic, then interactable. Keeps the dwell as it is.
    void AllowInteraction();
    // Not interactable, base graphic dimmed to m_NotInteractableAlpha, dwell reset.
    void DisableInteraction();

protected:
    void OnEnable() override { ResetSelection(); }
    void OnFrame() override;

private:
    bool IsGazedAt() const;
    // A tap (Mouse0 down) this frame while tap selection is switched on.
    bool IsTapSelecting();
    void SetBaseAlpha(float alpha);
};
