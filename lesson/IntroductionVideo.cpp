#include "lesson/IntroductionVideo.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

void IntroductionVideo::Skip()
{
    if (Corvane::CorvaneVideo* video = m_Video.Get())
    {
        video->SkipToEnd();
    }
}

void IntroductionVideo::Hide()
{
    GetObject().SetActive(false);
}

void IntroductionVideo::OnFrame()
{
    const Platform::Input& input = GetWorld().GetInput();
    if (input.GetKeyDown(Platform::KeyCode::Space) || input.GetKeyDown(Platform::KeyCode::Return))
    {
        Skip();
    }
}

void IntroductionVideo::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<IntroductionVideo>("IntroductionVideo").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Video);
    REFLECT_OPERATION(type, Skip);
    REFLECT_OPERATION(type, Hide);
}
