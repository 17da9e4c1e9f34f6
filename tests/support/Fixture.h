#pragma once
// The test fixture: a world with one open scene, stepped with a fixed delta, and a capture of
// every log line.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/scene/World.h"

namespace TestSupport
{

// Registers the reflected types of the layer a test program tests, and of the layers below it.
// Each test program defines it once; the fixture calls it before its first world.
void RegisterLayerTypes();

struct CapturedLine
{
    Platform::LogLevel level;
    std::string text;
};

// Collects log lines while it exists.
class LogCapture
{
public:
    LogCapture() { Platform::Log::OnLine().AddListener<&LogCapture::OnLine>(this); }
    ~LogCapture() { Platform::Log::OnLine().RemoveListener<&LogCapture::OnLine>(this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<CapturedLine>& Lines() const { return m_Lines; }
    std::vector<std::string> Texts() const;
    // Lines of `level` only.
    std::vector<std::string> Texts(Platform::LogLevel level) const;
    bool Contains(const std::string& text) const;
    void Clear() { m_Lines.clear(); }

private:
    void OnLine(const Platform::LogLine& line) { m_Lines.push_back({line.level, std::string(line.text)}); }
    std::vector<CapturedLine> m_Lines;
};

class WorldFixture : public ::testing::Test
{
protected:
    static constexpr float kDelta = 1.0f / 60.0f;

    WorldFixture();

    // Steps `frames` frames of `delta` seconds each.
    void Step(int frames = 1, float delta = kDelta);
    // Steps until `done` holds, at most `maxFrames` frames; false when it never did.
    template <class F>
    bool StepUntil(F&& done, int maxFrames = 600, float delta = kDelta)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (done())
            {
                return true;
            }
            Step(1, delta);
        }
        return done();
    }

    // A new root object of the test scene.
    Platform::SceneObject* Make(const std::string& name, Platform::SceneObject* parent = nullptr);
    // A new inactive object: add components and set their fields, then SetActive(true) to
    // start their lifecycle with the fields in place.
    Platform::SceneObject* MakeInactive(const std::string& name, Platform::SceneObject* parent = nullptr);
    // A main camera at `position`, looking along +Z.
    Platform::SceneObject* MakeMainCamera(const Platform::Vec3& position = Platform::Vec3(0.0f));

    // Loads a scene document given as JSON text under `name` and steps until it is active.
    Platform::Scene* LoadSceneText(const std::string& name, const std::string& json);
    // Loads a scene file and steps until it is active.
    Platform::Scene* LoadSceneFile(const std::string& name, const std::string& path);

    Platform::World world;
    Platform::Scene* scene = nullptr;
    LogCapture log;
};

// The message of the LoadError that loading `json` as a scene throws; empty when it loads.
std::string SceneLoadError(Platform::World& world, const std::string& json,
                           const std::string& file = "test.scene.json");
// The message of the LoadError that loading `json` as an asset file throws; empty when it loads.
std::string AssetLoadError(Platform::World& world, const std::string& json,
                           const std::string& file = "test.assets.json");

} // namespace TestSupport
