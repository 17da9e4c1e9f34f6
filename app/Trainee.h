#pragma once
// The built-in trainee: a head that turns toward one target after another at a human speed and
// dwells on each until its selector fires.

#include <string>
#include <vector>

#include "app/HeadDriver.h"
#include "lesson/SelectionController.h"
#include "platform/scene/Scene.h"

namespace TrussTrainer
{

class Trainee final : public HeadDriver
{
public:
    static constexpr float kMaxTurnSpeed = 120.0f;     // degrees per second
    static constexpr float kTurnAcceleration = 240.0f; // degrees per second per second, easing in and out
    static constexpr double kHoldAfterFiring = 0.3;    // seconds the gaze stays after a selector fired
    static constexpr double kGiveUpAfter = 20.0;       // seconds a step may take before the trainee gives up
    static constexpr double kSettleAtEnd = 1.0;        // seconds of looking on after the last step

    // `plan` lists the names of the scene objects to select, in order; each must carry a
    // SelectionController when its turn comes (objects may become active on the way). When the
    // lesson scene is replaced, the trainee holds its head still until the new scene is there,
    // then looks for its current step's object in it.
    Trainee(Platform::Scene& scene, const Platform::SceneObject& head, std::vector<std::string> plan);
    ~Trainee() override;

    // The lesson's walk-through: practice, an assessment with a wrong slot, a piece out of order
    // and one undo, then submission and a look at both pages of the board.
    static std::vector<std::string> StandardPlan();

    bool Pose(double time, Platform::Quat& rotation) override;
    const char* GetFailure() const override { return m_Failure.empty() ? nullptr : m_Failure.c_str(); }
    void OnLessonChanged(Platform::Scene* scene, Platform::SceneObject* head) override;

private:
    void OnFired() { m_Fired = true; }
    void BeginStep(double time);
    void EndStep();
    void Turn(const Platform::Vec3& target, float dt);

    Platform::Scene* m_Scene = nullptr;
    Platform::Ref<const Platform::SceneObject> m_Head;
    std::vector<std::string> m_Plan;
    std::size_t m_Step = 0;
    Platform::Ref<SelectionController> m_Target;
    bool m_Fired = false;
    double m_StepStart = 0.0;
    double m_FiredAt = -1.0;
    double m_LastTime = 0.0;
    double m_DoneAt = -1.0;
    float m_Speed = 0.0f;
    Platform::Quat m_Rotation = Platform::IdentityRotation();
    bool m_Started = false;
    std::string m_Failure;
};

} // namespace TrussTrainer
