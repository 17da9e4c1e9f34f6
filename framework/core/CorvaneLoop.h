#pragma once
// A named loop of the loop manager, as an asset that components and authored hooks refer to.
//
// The class-wide operations forward to the loop manager's operations of the same names (see
// LoopManager.h for their contracts); the instance operations act on this loop and are what
// authored hooks call (a pause button, a slow-motion switch).

#include <string>

#include "framework/core/Hooks.h"
#include "platform/scene/DataAsset.h"

namespace Corvane
{

class CorvaneLoop final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // The loop's key; unique among the loop manager's loops.
    std::string m_Identifier;

    // --- Authored operations on this loop ----------------------------------------------------
    void PauseLoop();
    void ResumeLoop();
    void SetTimeModifier(float newTimeModifier);

    // --- Forwarding to the loop manager -------------------------------------------------------
    static float GetCurrentTimeModifier(const CorvaneLoop* theLoop);
    static void PauseLoop(const CorvaneLoop* theLoop);
    static void ResumeLoop(const CorvaneLoop* theLoop);
    static void SetTimeModifier(const CorvaneLoop* theLoop, float newTimeModifier);

    static void BindToUpdateEvent(const CorvaneLoop* theLoop, const Events::FloatEvent::Handler& handler);
    static void UnbindFromUpdateEvent(const CorvaneLoop* theLoop, const Events::FloatEvent::Handler& handler);
    static void BindToLateUpdateEvent(const CorvaneLoop* theLoop, const Events::FloatEvent::Handler& handler);
    static void UnbindFromLateUpdateEvent(const CorvaneLoop* theLoop,
                                          const Events::FloatEvent::Handler& handler);
    static void BindToFixedUpdateEvent(const CorvaneLoop* theLoop,
                                       const Events::FloatEvent::Handler& handler);
    static void UnbindFromFixedUpdateEvent(const CorvaneLoop* theLoop,
                                           const Events::FloatEvent::Handler& handler);
    static void BindToOnTimeModifierChangedEvent(const CorvaneLoop* theLoop,
                                                 const Events::FloatEvent::Handler& handler);
    static void UnbindFromOnTimeModifierChangedEvent(const CorvaneLoop* theLoop,
                                                     const Events::FloatEvent::Handler& handler);
    static void BindToPauseEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler);
    static void UnbindFromPauseEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler);
    static void BindToResumeEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler);
    static void UnbindFromResumeEvent(const CorvaneLoop* theLoop, const Events::VoidEvent::Handler& handler);
};

} // namespace Corvane
