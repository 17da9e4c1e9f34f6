/*
 * Implements the world fixture, its log capture and the helpers that load scenes and assets from
 * text. The fixture's constructor registers the reflected types and opens the scene that Make puts
 * root objects into. The scene loaders start an asynchronous load and step the world until it is
 * done, since the load advances with the frames. A failed load is either reported to the running
 * test or, in the two error helpers, returned as text.
 */
#include "support/Fixture.h"

#include <algorithm>

#include "platform/reflect/Json.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"

namespace TestSupport
{

std::vector<std::string> LogCapture::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& l : m_Lines)
    {
        texts.push_back(l.text);
    }
    return texts;
}

std::vector<std::string> LogCapture::Texts(Platform::LogLevel level) const
{
    std::vector<std::string> texts;
    for (const auto& l : m_Lines)
    {
        if (l.level == level)
        {
            texts.push_back(l.text);
        }
    }
    return texts;
}

// Compares whole lines: a part of a message does not match.
bool LogCapture::Contains(const std::string& text) const
{
    return std::any_of(m_Lines.begin(), m_Lines.end(), [&](const auto& l) { return l.text == text; });
}

WorldFixture::WorldFixture()
{
    // The initializer of a local static runs once per process, so the types are registered by the
    // first fixture only, before its scene is created.
    static const bool registered = []
    {
        RegisterLayerTypes();
        return true;
    }();
    static_cast<void>(registered);
    scene = world.Scenes().CreateScene("Test");
}

void WorldFixture::Step(int frames, float delta)
{
    for (int i = 0; i < frames; ++i)
    {
        world.Step(delta);
    }
}

Platform::SceneObject* WorldFixture::Make(const std::string& name, Platform::SceneObject* parent)
{
    // Passes either a parent or a scene, not both: a child is placed by its parent.
    return world.CreateObject(name, parent, parent ? nullptr : scene);
}

Platform::SceneObject* WorldFixture::MakeInactive(const std::string& name, Platform::SceneObject* parent)
{
    Platform::SceneObject* o = Make(name, parent);
    // Switched off before the caller gets it, so components added later do not start with their
    // fields still unset.
    o->SetActive(false);
    return o;
}

Platform::SceneObject* WorldFixture::MakeMainCamera(const Platform::Vec3& position)
{
    Platform::SceneObject* o = Make("Main Camera");
    o->SetTag("MainCamera");
    o->SetPosition(position);
    o->AddComponent<Platform::Camera>();
    return o;
}

Platform::Scene* WorldFixture::LoadSceneText(const std::string& name, const std::string& json)
{
    const Platform::Json document = Platform::Json::parse(json);
    // The source captures its own copy of the parsed document, so it can be asked again after this
    // function has returned.
    world.Scenes().RegisterSceneSource(
        name, [document] { return document; }, name + ".scene.json");
    Platform::AsyncHandle op = world.Scenes().LoadSceneAsync(name);
    StepUntil([&] { return op->IsDone(); });
    if (op->HasFailed())
    {
        // Marks the test as failed but does not stop it: the caller gets null and has to check for
        // it before using the scene.
        ADD_FAILURE() << op->GetError();
        return nullptr;
    }
    return world.Scenes().GetSceneByName(name);
}

Platform::Scene* WorldFixture::LoadSceneFile(const std::string& name, const std::string& path)
{
    world.Scenes().RegisterScene(name, path);
    Platform::AsyncHandle op = world.Scenes().LoadSceneAsync(name);
    StepUntil([&] { return op->IsDone(); });
    if (op->HasFailed())
    {
        ADD_FAILURE() << op->GetError();
        return nullptr;
    }
    return world.Scenes().GetSceneByName(name);
}

// Catches LoadError only; another exception, such as one from parsing malformed text, passes on to
// the caller.
std::string SceneLoadError(Platform::World& world, const std::string& json, const std::string& file)
{
    try
    {
        Platform::SceneLoader::Prepare(world, Platform::Json::parse(json), file);
    }
    catch (const Platform::LoadError& e)
    {
        return e.what();
    }
    return {};
}

std::string AssetLoadError(Platform::World& world, const std::string& json, const std::string& file)
{
    try
    {
        Platform::SceneLoader::PrepareAssets(world.Assets(), Platform::Json::parse(json), file);
    }
    catch (const Platform::LoadError& e)
    {
        return e.what();
    }
    return {};
}

} // namespace TestSupport
