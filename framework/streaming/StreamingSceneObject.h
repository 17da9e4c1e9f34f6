#pragma once
// Scene records: authored data names a scene only through one of these assets, which also
// names the content bundles the scene lives in or needs. Records are compared by identity
// (the same asset); scenes by name.

#include <string>
#include <vector>

#include "platform/scene/DataAsset.h"

namespace Corvane
{

// One scene: its name as the scene catalogue knows it, and its content bundles.
class StreamingSceneObject : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::string m_SceneName;
    // The bundle that holds the scene; empty when the scene ships with the application itself.
    std::string m_ContainingAssetBundle;
    // Further bundles the scene needs.
    std::vector<std::string> m_Dependencies;
};

// Scenes requested together, in this order.
class StreamingAreaObject : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<StreamingSceneObject>> m_ScenesInArea;
};

struct LocalisedScene
{
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<StreamingSceneObject> m_Scene;
    std::string m_LanguageCode;
};

// One scene per language.
class LocalisedStreamingSceneObject : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    static inline const std::string ENGLISH_CODE = "EN";
    static inline const std::string CHINESE_CODE = "CH";
    static inline const std::string DEFAULT_CODE = "EN";

    std::vector<LocalisedScene> m_LocalisedScenes;

    // The scene of the last entry for DEFAULT_CODE; null when there is none. The choice does
    // not depend on any language setting.
    StreamingSceneObject* GetStreamingSceneObject() const;
};

} // namespace Corvane
