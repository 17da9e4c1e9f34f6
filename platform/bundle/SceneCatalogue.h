#pragma once
// What content bundles need of the scenes: a catalogue that a loaded bundle's scenes join and
// leave. The world's scene manager is the one; bundles know nothing else of scenes.

#include <functional>
#include <string>

#include "platform/reflect/JsonFwd.h"

namespace Platform
{

// The catalogue that a loaded bundle's scenes join (the world's scene manager).
class SceneCatalogue
{
public:
    virtual ~SceneCatalogue() = default;
    // Makes a scene loadable under `name` from a document in memory; `path` names it in messages.
    virtual void RegisterSceneSource(const std::string& name, std::function<Json()> source,
                                     std::string path) = 0;
    virtual void UnregisterScene(const std::string& name) = 0;
};

} // namespace Platform
