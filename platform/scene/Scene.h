#pragma once
// An open scene: its name, the file it came from and its root objects.

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace Platform
{

class Scene
{
public:
    Scene(World& world, std::string name, std::string path);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& GetName() const { return m_Name; }
    const std::string& GetPath() const { return m_Path; }
    // True once the scene has been activated, false again once it starts to unload.
    bool IsLoaded() const { return m_Loaded; }
    World& GetWorld() const { return m_World; }

    std::size_t GetRootCount() const { return m_Roots.size(); }
    SceneObject* GetRoot(std::size_t index) const { return m_Roots.at(index).get(); }
    std::vector<SceneObject*> GetRootObjects() const;
    // The first object, depth first, whose name is `name`; null when there is none.
    SceneObject* FindObject(const std::string& name) const;

private:
    friend class World;
    friend class SceneObject;
    friend class SceneManager;
    World& m_World;
    std::string m_Name;
    std::string m_Path;
    bool m_Loaded = false;
    std::vector<std::unique_ptr<SceneObject>> m_Roots;
};

} // namespace Platform
