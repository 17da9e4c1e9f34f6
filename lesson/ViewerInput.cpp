#include "lesson/ViewerInput.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

void ViewerInput::OnFrame()
{
    // The phone's back key arrives as Escape.
    if (GetWorld().GetInput().GetKeyDown(Platform::KeyCode::Escape))
    {
        GetWorld().Quit();
    }
}

void ViewerInput::Describe(Platform::TypeRegistry& registry)
{
    registry.Component<ViewerInput>("ViewerInput").Base<SceneComponent>();
}
