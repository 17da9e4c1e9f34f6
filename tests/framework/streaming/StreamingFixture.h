#pragma once
// A world with a scene streaming manager and a content bundle manager, scene records made in
// code, small scenes served from memory, and zip bundles written to a temporary folder.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/streaming/AssetBundleManager.h"
#include "framework/streaming/SceneStreamingManager.h"
#include "framework/streaming/StreamingSceneObject.h"
#include "support/Fixture.h"

namespace StreamingTest
{

// A temporary folder that is removed with the object.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Writes a zip archive of (entry name, bytes) pairs.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// A scene document with one root object named `rootName`.
std::string SceneText(const std::string& rootName);

class StreamingFixture : public TestSupport::WorldFixture
{
protected:
    StreamingFixture();
    ~StreamingFixture() override;

    // A scene record for `sceneName`, registered as an asset of that id.
    Corvane::StreamingSceneObject* Record(const std::string& sceneName,
                                          const std::string& bundle = std::string(),
                                          std::vector<std::string> dependencies = {});
    // Makes `name` loadable from memory.
    void ServeScene(const std::string& name);
    bool IsOpen(const std::string& name) const;
    // Steps until the manager's finished event has fired once more; false when it never did.
    bool StepUntilFinished(int maxFrames = 600);

    void OnFinished() { ++finishedCount; }

    Corvane::SceneStreamingManager* manager = nullptr;
    Corvane::AssetBundleManager* bundles = nullptr;
    int finishedCount = 0;
    TempFolder streamingAssets;

private:
    std::string m_PreviousStreamingAssets;
};

} // namespace StreamingTest
