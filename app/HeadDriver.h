#pragma once
// What turns the trainee's head in a headless run: the built-in trainee or a recorded track.

#include "platform/core/Math.h"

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
};

} // namespace TrussTrainer
