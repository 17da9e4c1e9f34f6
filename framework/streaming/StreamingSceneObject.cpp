/*
 * Registers the fields of the streaming data assets with reflection, and picks the default scene
 * out of a localised set.
 */
#include "framework/streaming/StreamingSceneObject.h"

#include "platform/reflect/TypeRegistry.h"

namespace Corvane
{

// The loop runs to the end, so the last entry with DEFAULT_CODE wins: if scenes A and B both carry
// it, in that order, B is returned. The result is null when no entry matches, and it is a plain
// pointer that does not keep the scene object alive.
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

void StreamingSceneObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StreamingSceneObject>("Corvane::StreamingSceneObject").Base<DataAsset>();
    REFLECT_FIELD(type, m_SceneName);
    REFLECT_FIELD(type, m_ContainingAssetBundle);
    REFLECT_FIELD(type, m_Dependencies);
}

void StreamingAreaObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<StreamingAreaObject>("Corvane::StreamingAreaObject").Base<DataAsset>();
    REFLECT_FIELD(type, m_ScenesInArea);
}

void LocalisedScene::Describe(Platform::TypeRegistry& registry)
{
    // Registered as a record without a base, since entries live by value inside m_LocalisedScenes.
    auto type = registry.Record<LocalisedScene>("Corvane::LocalisedScene");
    REFLECT_FIELD(type, m_Scene);
    REFLECT_FIELD(type, m_LanguageCode);
}

void LocalisedStreamingSceneObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Asset<LocalisedStreamingSceneObject>("Corvane::LocalisedStreamingSceneObject")
                    .Base<DataAsset>();
    REFLECT_FIELD(type, m_LocalisedScenes);
}

} // namespace Corvane
