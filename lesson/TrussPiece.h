#pragma once
// The body of a truss piece: flies to a target pose in one second along an authored curve and
// announces the end of every flight.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/AnimationCurve.h"
#include "platform/core/Math.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"

class TrussPiece : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_TrussID;                      // compared with the expected identifier of its slot
    std::string m_ExpectedOrderStringTrussID;   // the expected order, as the results board shows it
    std::vector<std::int32_t> m_CorrectOptions; // 0-based placement orders that count as correct
    bool m_Moving = false;
    float m_Time = 0.0f;                       // normalised flight time, 0..1
    Platform::AnimationCurve m_AnimationCurve; // normalised time to flight progress
    Platform::Vec3 m_StartPos{0.0f};
    Platform::Quat m_StartRot = Platform::IdentityRotation();
    Platform::Vec3 m_TargetPos{0.0f};
    Platform::Quat m_TargetRot = Platform::IdentityRotation();
    Platform::EventHook<> MoveCompleteEvent; // raised when a flight ends
    Platform::Vec3 m_OriginPos{0.0f};        // the home pose, taken when created
    Platform::Quat m_OriginRot = Platform::IdentityRotation();

    // Starts a one-second flight from the current world pose. A flight in progress is abandoned
    // without its MoveCompleteEvent.
    void MoveToPosition(const Platform::Vec3& targetPos, const Platform::Quat& targetRotation);
    // Flies home.
    void ReturnToOrigin() { MoveToPosition(m_OriginPos, m_OriginRot); }

protected:
    void OnCreate() override;
    void OnFrame() override;
};
