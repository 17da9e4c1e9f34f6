#include "lesson/LookAtCamera.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

void LookAtCamera::OnFrame()
{
    const Platform::Camera* camera = Platform::Camera::GetMain(&GetWorld());
    if (!camera)
    {
        return;
    }
    Platform::SceneObject& object = GetObject();
    const Platform::Vec3 toCamera = camera->GetPosition() - object.GetPosition();
    if (glm::dot(toCamera, toCamera) < 1e-12f)
    {
        return;
    }
    object.SetRotation(Platform::LookRotation(toCamera, Platform::kUp));
}

void LookAtCamera::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<LookAtCamera>("LookAtCamera").Base<Platform::SceneComponent>();
}
