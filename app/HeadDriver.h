#pragma once
// What turns the trainee's head in a headless run: the built-in trainee or a recorded track.

#include "platform/core/Math.h"

namespace Platform
{
class Scene;
class SceneObject;
} // namespace Platform

namespace TrussTrainer
{

class HeadDriver
{
public:
    virtual ~HeadDriver() = default;
    // The head's rotation for the frame at lesson time `time`, called once per frame before it is
    // stepped, with increasing times. False ends the run (nothing more to do or to replay).
    virtual bool Pose(double time, Platform::Quat& rotation) = 0;
    // Why the driver could not go on, when the run ended early; empty when it finished its part.
    virtual const char* GetFailure() const { return nullptr; }
    // The lesson scene was replaced (a reload): null while it is gone, then the new scene and
    // its head. Nothing of the old scene may be touched after the first call.
    virtual void OnLessonChanged(Platform::Scene* scene, Platform::SceneObject* head)
    {
        (void)scene;
        (void)head;
    }
};

} // namespace TrussTrainer
