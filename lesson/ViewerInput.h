#pragma once
// The viewer's back key: quits the application.

#include "platform/scene/SceneComponent.h"

class ViewerInput : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

protected:
    void OnFrame() override;
};
