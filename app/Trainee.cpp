/*
 * Turns a virtual head toward one planned scene object after another and waits for each object's
 * selector to fire. Each call of Pose takes the current time, decides whether the step is
 * finished, overdue or still running, and then turns the gaze by one frame. BeginStep hangs a
 * listener on the selector and EndStep takes it off; OnFired only raises a flag, so the move to
 * the next step happens in Pose and not inside the selector's event. The step index survives a
 * change of scene, so the plan goes on in the new one.
 */
#include "app/Trainee.h"

#include <algorithm>
#include <cmath>

namespace TrussTrainer
{

Trainee::Trainee(Platform::Scene& scene, const Platform::SceneObject& head, std::vector<std::string> plan)
    : m_Scene(&scene), m_Head(&head), m_Plan(std::move(plan))
{
}

void Trainee::OnLessonChanged(Platform::Scene* scene, Platform::SceneObject* head)
{
    // Detaches from the old scene's selector first. The rotation is kept, but the speed is
    // dropped, so the head starts from rest toward the new scene's object.
    EndStep();
    m_Scene = scene;
    m_Head = head;
    m_Speed = 0.0f;
}

Trainee::~Trainee()
{
    // The listener points to this object, so it must not outlive it.
    EndStep();
}

std::vector<std::string> Trainee::StandardPlan()
{
    return {
        // Practice: the two practice pieces into their one accepting slot each.
        "Piece P1",
        "Slot PS1",
        "Piece P2",
        "Slot PS2",
        // Assessment.
        "Piece T1",
        "Slot T1",
        "Piece T2",
        "Slot T2",
        "Piece T4",
        "Slot T3",
        "Undo", // a wrong slot, taken back
        "Piece T3",
        "Slot T3",
        "Piece T5",
        "Slot T6", // a wrong slot, and too early
        "Piece T4",
        "Slot T4", // the right slot, out of order
        "Piece T6",
        "Slot T5", // a wrong slot in the right order
        "Submit",
        "Next page",
        "Previous page",
    };
}

void Trainee::BeginStep(double time)
{
    EndStep();
    m_StepStart = time;
    m_FiredAt = -1.0;
    m_Fired = false;
    if (m_Step >= m_Plan.size())
    {
        return;
    }
    // No scene, no object or no selector leaves m_Target empty, and Pose then tries again on its
    // next call.
    Platform::SceneObject* object = m_Scene ? m_Scene->FindObject(m_Plan[m_Step]) : nullptr;
    SelectionController* selector = object ? object->GetComponent<SelectionController>() : nullptr;
    if (selector)
    {
        m_Target = selector;
        selector->m_EventToTrigger.AddListener<&Trainee::OnFired>(this);
    }
}

void Trainee::EndStep()
{
    if (SelectionController* selector = m_Target.Get())
    {
        selector->m_EventToTrigger.RemoveListener<&Trainee::OnFired>(this);
    }
    m_Target.Reset();
}

void Trainee::Turn(const Platform::Vec3& target, float dt)
{
    // From rest, with 90 degrees left and dt 0.1, the limits below are 120, 24 and about 208, so
    // the head turns 2.4 degrees. The square root is the speed from which it can still brake in
    // time: 1.2 degrees left allow 24.
    const Platform::Vec3 eye = m_Head->GetPosition();
    const Platform::Quat wanted = Platform::LookRotation(target - eye);
    const float remaining = Platform::AngleBetween(m_Rotation, wanted);
    if (remaining < 0.01f)
    {
        m_Rotation = wanted;
        m_Speed = 0.0f;
        return;
    }
    // Speeds up from rest, slows down before the target, never faster than the maximum.
    m_Speed = std::min(
        {kMaxTurnSpeed, m_Speed + kTurnAcceleration * dt, std::sqrt(2.0f * kTurnAcceleration * remaining)});
    const float step = std::min(remaining, m_Speed * dt);
    m_Rotation = Platform::Slerp(m_Rotation, wanted, step / remaining);
}

bool Trainee::Pose(double time, Platform::Quat& rotation)
{
    const float dt = static_cast<float>(time - m_LastTime);
    m_LastTime = time;
    if (!m_Started)
    {
        m_Started = true;
        m_Rotation = m_Head ? m_Head->GetRotation() : Platform::IdentityRotation();
        BeginStep(time);
    }
    if (m_Step < m_Plan.size())
    {
        // OnFired knows no time, so the first Pose after it supplies one.
        if (m_Fired && m_FiredAt < 0.0)
        {
            m_FiredAt = time;
        }
        if (m_FiredAt >= 0.0 && time - m_FiredAt >= kHoldAfterFiring)
        {
            ++m_Step;
            BeginStep(time);
        }
        else if (time - m_StepStart > kGiveUpAfter)
        {
            m_Failure = "the built-in trainee could not select \"" + m_Plan[m_Step] + "\"";
            return false;
        }
    }
    if (m_Step < m_Plan.size())
    {
        if (!m_Scene || !m_Head)
        {
            m_StepStart += dt; // the lesson is being replaced: the time until it is back is not counted
        }
        else if (!m_Target)
        {
            const double start = m_StepStart; // not there yet (an inactive object): look again
            BeginStep(time);
            // BeginStep restarts the step's clock; without the old start, an object that stays
            // away would never reach the give-up time.
            m_StepStart = start;
        }
        if (SelectionController* selector = m_Target.Get())
        {
            const Platform::Collider* collider = selector->m_Collider.Get();
            Turn(collider ? collider->GetObject().TransformPoint(collider->m_Center)
                          : selector->GetObject().GetPosition(),
                 dt);
        }
    }
    else
    {
        if (m_DoneAt < 0.0)
        {
            m_DoneAt = time;
        }
        if (time - m_DoneAt > kSettleAtEnd)
        {
            // m_Failure is still empty here, which tells this normal end from giving up.
            return false;
        }
    }
    rotation = m_Rotation;
    return true;
}

} // namespace TrussTrainer
