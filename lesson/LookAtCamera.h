#pragma once
// Keeps its object turned towards the main camera: each frame the object's forward axis points
// at the camera's position, with world up as up. Nothing happens without a main camera or while
// the object sits at the camera's position.

#include "platform/scene/SceneComponent.h"

class LookAtCamera : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

protected:
    void OnFrame() override;
};
