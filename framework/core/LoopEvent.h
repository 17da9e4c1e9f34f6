#pragma once
// Turns the pause or the resume of the loop named by m_TickLoop into an authored hook. It
// hears the loop while it is bound (from its first frame, while enabled).

#include <cstdint>

#include "framework/core/CorvaneBehaviour.h"
#include "framework/core/Hooks.h"

namespace Corvane
{

enum class LoopEventType : std::int32_t
{
    Paused = 0,
    Resumed = 1,
};

class LoopEvent final : public CorvaneBehaviour
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    LoopEventType m_LoopType = LoopEventType::Paused;
    Events::VoidEvent m_EventTriggered;

protected:
    void OnPaused() override;
    void OnResumed() override;
};

} // namespace Corvane
