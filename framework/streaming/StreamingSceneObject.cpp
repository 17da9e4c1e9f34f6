#include "framework/streaming/StreamingSceneObject.h"

namespace Corvane
{

StreamingSceneObject* LocalisedStreamingSceneObject::GetStreamingSceneObject() const
{
    StreamingSceneObject* found = nullptr;
    for (const LocalisedScene& entry : m_LocalisedScenes)
    {
        if (entry.m_LanguageCode == DEFAULT_CODE)
        {
            found = entry.m_Scene.Get();
        }
    }
    return found;
}

} // namespace Corvane
