#include "lesson/TrussPiece.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

void TrussPiece::OnCreate()
{
    m_OriginPos = GetObject().GetPosition();
    m_OriginRot = GetObject().GetRotation();
}

void TrussPiece::MoveToPosition(const Platform::Vec3& targetPos, const Platform::Quat& targetRotation)
{
    m_TargetPos = targetPos;
    m_TargetRot = targetRotation;
    m_StartPos = GetObject().GetPosition();
    m_StartRot = GetObject().GetRotation();
    m_Time = 0.0f;
    m_Moving = true;
}

void TrussPiece::OnFrame()
{
    if (!m_Moving)
    {
        return;
    }
    m_Time += GetWorld().Time().deltaTime;
    bool ended = false;
    if (m_Time >= 1.0f)
    {
        m_Time = 1.0f;
        m_Moving = false;
        ended = true;
    }
    // Clamped, so that a curve overshooting 0..1 never carries the piece past either end.
    const float progress = std::clamp(m_AnimationCurve.Evaluate(m_Time), 0.0f, 1.0f);
    GetObject().SetPosition(m_StartPos + (m_TargetPos - m_StartPos) * progress);
    GetObject().SetRotation(Platform::Slerp(m_StartRot, m_TargetRot, progress));
    if (ended)
    {
        MoveCompleteEvent.Invoke();
    }
}

void TrussPiece::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<TrussPiece>("TrussPiece").Base<SceneComponent>();
    REFLECT_FIELD(type, m_TrussID);
    REFLECT_FIELD(type, m_ExpectedOrderStringTrussID);
    REFLECT_FIELD(type, m_CorrectOptions);
    REFLECT_FIELD(type, m_Moving);
    REFLECT_FIELD(type, m_Time);
    REFLECT_FIELD(type, m_AnimationCurve);
    REFLECT_FIELD(type, m_StartPos);
    REFLECT_FIELD(type, m_StartRot);
    REFLECT_FIELD(type, m_TargetPos);
    REFLECT_FIELD(type, m_TargetRot);
    REFLECT_FIELD(type, MoveCompleteEvent);
    REFLECT_FIELD(type, m_OriginPos);
    REFLECT_FIELD(type, m_OriginRot);
    REFLECT_OPERATION(type, ReturnToOrigin);
}
