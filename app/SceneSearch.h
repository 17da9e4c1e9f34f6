#pragma once
// Finding a component anywhere in a scene, for the front ends (the board to photograph, the
// screenshotter a key calls).

#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace TrussTrainer
{

// The first component of type T in `scene`, depth first from the roots; null when none is.
template <typename T>
T* FindInScene(const Platform::Scene& scene)
{
    std::vector<Platform::SceneObject*> stack = scene.GetRootObjects();
    while (!stack.empty())
    {
        Platform::SceneObject* o = stack.back();
        stack.pop_back();
        if (T* found = o->GetComponent<T>())
        {
            return found;
        }
        for (std::size_t i = 0; i < o->GetChildCount(); ++i)
        {
            stack.push_back(o->GetChild(i));
        }
    }
    return nullptr;
}

} // namespace TrussTrainer
