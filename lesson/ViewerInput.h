#pragma once
// The viewer's back key: quits the application.

#include "platform/scene/SceneComponent.h"

class ViewerInput : public Platform::SceneComponent
{
protected:
    void OnFrame() override;
};
