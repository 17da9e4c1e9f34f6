/*
 * Brings a world up from a content folder and records when the first streaming batch has finished.
 * Start feeds the world and requests the entry scene; after that, control returns through two
 * callbacks, one for opened scenes and one for the streaming manager's finished event. A non-null
 * m_World marks the object as attached, and Detach undoes both registrations.
 */
#include "framework/streaming/StreamingBoot.h"

#include <algorithm>
#include <vector>

#include "framework/streaming/GameSeed.h"
#include "framework/streaming/SceneStreamingManager.h"
#include "platform/io/Files.h"
#include "platform/video/VideoPlayer.h"

namespace Corvane
{

namespace
{
std::vector<std::string> AssetFiles(const std::string& folder)
{
    std::vector<std::string> files;
    if (!Platform::Files::IsFolder(folder))
    {
        return files;
    }
    for (const std::string& name : Platform::Files::ListFiles(folder))
    {
        // The suffix is 12 characters long, so "a.assets.json" (13) passes while a bare
        // ".assets.json" is skipped.
        if (name.size() > 12 && name.ends_with(".assets.json"))
        {
            files.push_back(Platform::Files::JoinPath(folder, name));
        }
    }
    return files;
}

} // namespace

StreamingBoot::~StreamingBoot()
{
    Detach();
}

void StreamingBoot::Start(Platform::World& world, const BootContent& content)
{
    // A repeated Start must first drop the listener on the previous world, or that world would
    // keep calling this object.
    Detach();
    m_World = &world;
    m_EntryScene = content.entryScene;
    m_LoadingFinished = false;
    Platform::VideoPlayer::SetContentFolder(content.contentDir); // clip files are found there too
    for (const std::string& file : AssetFiles(Platform::Files::JoinPath(content.contentDir, "assets")))
    {
        world.Assets().LoadFile(file);
    }
    world.Scenes().RegisterFolder(Platform::Files::JoinPath(content.contentDir, "scenes"));
    // Listening starts before the load request, so the opening of the entry scene cannot be
    // missed.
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
    // The manager may only appear with a later scene, so each opened scene tries again until the
    // binding succeeds once.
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
    // Later batches are not tracked: the flag stays set until the next Start.
    Detach();
}

void StreamingBoot::Detach()
{
    if (!m_World)
    {
        return;
    }
    m_World->Scenes().OnSceneLoaded().RemoveListener<&StreamingBoot::OnSceneLoaded>(this);
    // The manager may be gone by now, in which case there is nothing to unbind from.
    if (m_ListeningToStreaming && SceneStreamingManager::s_Instance)
    {
        SceneStreamingManager::UnbindFromFinishedLoading(
            Events::VoidEvent::Handler::Bind<&StreamingBoot::OnLoadingFinished>(this));
    }
    m_ListeningToStreaming = false;
    m_World = nullptr;
}

} // namespace Corvane
