#include "framework/streaming/StreamingBoot.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "framework/streaming/GameSeed.h"
#include "framework/streaming/SceneStreamingManager.h"
#include "platform/video/VideoPlayer.h"

namespace Corvane
{

namespace
{
std::vector<std::string> AssetFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
    {
        return files;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 12 && name.ends_with(".assets.json"))
        {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

StreamingBoot::~StreamingBoot()
{
    Detach();
}

void StreamingBoot::Start(Platform::World& world, const BootContent& content)
{
    Detach();
    m_World = &world;
    m_EntryScene = content.entryScene;
    m_LoadingFinished = false;
    Platform::VideoPlayer::SetContentFolder(content.contentDir); // clip files are found there too
    const std::filesystem::path root(content.contentDir);
    for (const std::string& file : AssetFiles((root / "assets").string()))
    {
        world.Assets().LoadFile(file);
    }
    world.Scenes().RegisterFolder((root / "scenes").string());
    world.Scenes().OnSceneLoaded().AddListener<&StreamingBoot::OnSceneLoaded>(this);
    world.Scenes().LoadScene(m_EntryScene);
}

void StreamingBoot::OnSceneLoaded(Platform::Scene* scene)
{
    if (scene->GetName() == m_EntryScene)
    {
        // The entry scene is open and none of its components has had a frame yet.
        CorvaneInitialiser::OnBeforeSceneLoadRuntimeMethod();
        // The scene's own wiring (an event component on its first frame) starts its seed.
    }
    if (!m_ListeningToStreaming && SceneStreamingManager::s_Instance)
    {
        SceneStreamingManager::BindToFinishedLoading(
            Events::VoidEvent::Handler::Bind<&StreamingBoot::OnLoadingFinished>(this));
        m_ListeningToStreaming = true;
    }
}

void StreamingBoot::OnLoadingFinished()
{
    m_LoadingFinished = true;
    Detach();
}

void StreamingBoot::Detach()
{
    if (!m_World)
    {
        return;
    }
    m_World->Scenes().OnSceneLoaded().RemoveListener<&StreamingBoot::OnSceneLoaded>(this);
    if (m_ListeningToStreaming && SceneStreamingManager::s_Instance)
    {
        SceneStreamingManager::UnbindFromFinishedLoading(
            Events::VoidEvent::Handler::Bind<&StreamingBoot::OnLoadingFinished>(this));
    }
    m_ListeningToStreaming = false;
    m_World = nullptr;
}

} // namespace Corvane
