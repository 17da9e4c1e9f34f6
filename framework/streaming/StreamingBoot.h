#pragma once
// Starting the application from its content: the shipped assets are loaded, the shipped scenes
// join the scene catalogue, and the entry scene is loaded. When the entry scene opens, the
// start scene is recorded (CorvaneInitialiser); on its first frame the scene's own wiring (an
// event component) calls its seed, which brings in the rest: the core scene with the managers,
// then the streaming groups (see GameSeed).
//
//   StreamingBoot boot;
//   boot.Start(world, {contentDir});
//   while (!boot.IsLoadingFinished()) world.Step(1 / 60.0f);

#include <string>

#include "platform/scene/World.h"

namespace Corvane
{

struct BootContent
{
    // Holds assets/*.assets.json (loaded in name order) and scenes/*.scene.json.
    std::string contentDir;
    // The scene the application starts in.
    std::string entryScene = "Entry";
};

class StreamingBoot
{
public:
    StreamingBoot() = default;
    ~StreamingBoot();
    StreamingBoot(const StreamingBoot&) = delete;
    StreamingBoot& operator=(const StreamingBoot&) = delete;

    // Loads the content and requests the entry scene. Throws Platform::LoadError for a bad
    // content file (nothing of that file is kept) and std::out_of_range when the entry scene is
    // not among the scenes. Keep the object alive until the boot is over.
    void Start(Platform::World& world, const BootContent& content);

    // The scene streaming manager has fired its loading-finished event since Start.
    bool IsLoadingFinished() const { return m_LoadingFinished; }

private:
    void OnSceneLoaded(Platform::Scene* scene);
    void OnLoadingFinished();
    void Detach();

    Platform::World* m_World = nullptr;
    std::string m_EntryScene;
    bool m_ListeningToStreaming = false;
    bool m_LoadingFinished = false;
};

} // namespace Corvane
