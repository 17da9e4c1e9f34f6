/*
 * Stores a scene's identity and searches its object trees by name; the pointers it returns are not
 * owned by the caller.
 */
#include "platform/scene/Scene.h"

namespace Platform
{

Scene::Scene(World& world, std::string name, std::string path)
    : m_World(world), m_Name(std::move(name)), m_Path(std::move(path))
{
}

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootObjects() const
{
    std::vector<SceneObject*> roots;
    for (const auto& r : m_Roots)
    {
        roots.push_back(r.get());
    }
    return roots;
}

namespace
{
SceneObject* FindIn(SceneObject& node, const std::string& name)
{
    // The node is tested before its children, so a parent wins over a descendant of the same name,
    // and a match deep under the first root wins over the second root itself.
    if (node.GetName() == name)
    {
        return &node;
    }
    for (std::size_t i = 0; i < node.GetChildCount(); ++i)
    {
        if (SceneObject* found = FindIn(*node.GetChild(i), name))
        {
            return found;
        }
    }
    return nullptr;
}
} // namespace

SceneObject* Scene::FindObject(const std::string& name) const
{
    for (const auto& r : m_Roots)
    {
        if (SceneObject* found = FindIn(*r, name))
        {
            return found;
        }
    }
    return nullptr;
}

} // namespace Platform
