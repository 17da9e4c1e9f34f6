/*
 * Implements the scene tree's nodes: their transforms, activation, place in the hierarchy and
 * components. Each node is owned by its parent's child list or, for a root, by its scene's root
 * list, and moving a node means moving that owning pointer. World transforms are computed from the
 * parent chain on request and kept, and each change to a local transform or parent must go through
 * TransformChanged to drop them. Activation is pushed down the tree instead, and nodes attached to
 * the world pass changes on to it for their components.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/World.h"

namespace Platform
{

SceneObject::SceneObject(World& world) : m_World(&world) {}

// The loops fix the order: left to member destruction, the components would go before the
// children, since they are declared after them.
SceneObject::~SceneObject()
{
    // Children first, from the back, then the components.
    while (!m_Children.empty())
    {
        m_Children.pop_back();
    }
    while (!m_Components.empty())
    {
        m_Components.pop_back();
    }
}

void SceneObject::SetLayer(std::int32_t layer)
{
    if (layer < 0 || layer > 31)
    {
        throw std::out_of_range("layer " + std::to_string(layer) + " of object \"" + GetName() +
                                "\" is not in 0..31");
    }
    m_Layer = layer;
}

void SceneObject::SetActive(bool active)
{
    if (m_ActiveSelf == active)
    {
        return;
    }
    m_ActiveSelf = active;
    // A root has no parent to switch it off, so it counts as having an active one.
    UpdateActiveInHierarchy(m_Parent ? m_Parent->m_ActiveInHierarchy : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive)
{
    const bool now = parentActive && m_ActiveSelf;
    const bool changed = now != m_ActiveInHierarchy;
    // Stored before the notifications, so that callbacks see the new state. Under a parent being
    // switched on, an object with its own flag off stays inactive and its components are not
    // notified.
    m_ActiveInHierarchy = now;
    if (changed && m_Attached)
    {
        // Index loops: a callback may add components or children.
        for (std::size_t i = 0; i < m_Components.size(); ++i)
        {
            m_World->UpdateNotification(*m_Components[i]);
        }
    }
    // The walk goes on even if nothing changed here, since ObjectAccess can write an own flag
    // further down without updating the derived one.
    for (std::size_t i = 0; i < m_Children.size(); ++i)
    {
        m_Children[i]->UpdateActiveInHierarchy(now);
    }
}

Vec3 SceneObject::GetPosition() const
{
    return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

void SceneObject::SetPosition(const Vec3& worldPosition)
{
    // Under an unrotated parent at (10, 0, 0) with scale 2, the world position (14, 0, 0) becomes
    // the local position (2, 0, 0).
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(worldPosition) : worldPosition;
    TransformChanged();
}

Quat SceneObject::GetRotation() const
{
    if (!m_RotationKept)
    {
        // Asking the parent makes it keep its rotation too, which TransformChanged depends on.
        // Normalizing stops rounding errors from building up along the chain.
        m_Rotation = m_Parent ? glm::normalize(m_Parent->GetRotation() * m_LocalRotation) : m_LocalRotation;
        m_RotationKept = true;
    }
    return m_Rotation;
}

void SceneObject::SetRotation(const Quat& worldRotation)
{
    const Quat q = glm::normalize(worldRotation);
    // World rotation is parent times local, so the parent's inverse goes on the left. With both
    // turns about one axis, a parent at 90 degrees and a world rotation of 120 give a local one of
    // 30.
    m_LocalRotation = m_Parent ? glm::normalize(glm::inverse(m_Parent->GetRotation()) * q) : q;
    TransformChanged();
}

Vec3 SceneObject::GetLossyScale() const
{
    return m_Parent ? m_Parent->GetLossyScale() * m_LocalScale : m_LocalScale;
}

void SceneObject::LookAt(const Vec3& worldPoint, const Vec3& worldUp)
{
    const Vec3 direction = worldPoint - GetPosition();
    // This is the squared length, so the limit is a distance of about 0.000001.
    if (glm::dot(direction, direction) < 1e-12f)
    {
        return; // no direction to look along: keep the rotation
    }
    SetRotation(LookRotation(direction, worldUp));
}

const glm::mat4& SceneObject::GetLocalToWorld() const
{
    if (!m_LocalToWorldKept)
    {
        glm::mat4 local = glm::mat4_cast(m_LocalRotation);
        // Scaling the columns of the rotation matrix applies the scale before the rotation; the
        // translation then fills the fourth column.
        local[0] *= m_LocalScale.x;
        local[1] *= m_LocalScale.y;
        local[2] *= m_LocalScale.z;
        local[3] = Vec4(m_LocalPosition, 1.0f);
        m_LocalToWorld = m_Parent ? m_Parent->GetLocalToWorld() * local : local;
        m_LocalToWorldKept = true;
    }
    return m_LocalToWorld;
}

const glm::mat4& SceneObject::GetWorldToLocal() const
{
    if (!m_WorldToLocalKept)
    {
        // Going through GetLocalToWorld marks that matrix as kept here and in every ancestor, so a
        // kept inverse is still reached by TransformChanged.
        m_WorldToLocal = glm::affineInverse(GetLocalToWorld());
        m_WorldToLocalKept = true;
    }
    return m_WorldToLocal;
}

void SceneObject::TransformChanged()
{
    // Stopping here is correct only because a value kept below implies one kept here: the getters
    // make the parent keep its value first. A getter that skipped the parent would leave stale
    // values below.
    if (!m_LocalToWorldKept && !m_WorldToLocalKept && !m_RotationKept)
    {
        return;
    }
    m_LocalToWorldKept = false;
    m_WorldToLocalKept = false;
    m_RotationKept = false;
    for (const auto& child : m_Children)
    {
        child->TransformChanged();
    }
}

// An object is not its own child, and a null ancestor gives false.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const
{
    for (const SceneObject* p = m_Parent; p; p = p->m_Parent)
    {
        if (p == ancestor)
        {
            return true;
        }
    }
    return false;
}

// The list that owns this object, chosen by the current parent and scene; changing either before
// detaching would make it the wrong list.
std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList()
{
    if (m_Parent)
    {
        return m_Parent->m_Children;
    }
    if (!m_Scene)
    {
        throw std::logic_error("object \"" + GetName() + "\" is in no scene");
    }
    return m_Scene->m_Roots;
}

namespace
{
// The position of `object` among `list`, searched from both ends at once: objects leave
// mostly from the back (a scene is taken down from its last root) or the front, and either
// costs a few steps however long the list is. The list's size when it is not there.
std::size_t FindSibling(const std::vector<std::unique_ptr<SceneObject>>& list, const SceneObject* object)
{
    // The two ends close in until they meet, so each entry is covered. In a list of five, index 3
    // is found on the second round, after 0, 4 and 1.
    for (std::size_t front = 0, back = list.size(); front < back; ++front)
    {
        if (list[front].get() == object)
        {
            return front;
        }
        if (list[--back].get() == object)
        {
            return back;
        }
    }
    return list.size();
}
} // namespace

std::unique_ptr<SceneObject> SceneObject::DetachFromSiblings()
{
    auto& list = SiblingList();
    const std::size_t index = FindSibling(list, this);
    if (index == list.size())
    {
        throw std::logic_error("object \"" + GetName() + "\" is not among its siblings");
    }
    const auto it = list.begin() + static_cast<std::ptrdiff_t>(index);
    // Ownership is moved out before the erase, which would otherwise destroy this object while its
    // own method runs. The caller must hold on to the result.
    std::unique_ptr<SceneObject> self = std::move(*it);
    list.erase(it);
    return self;
}

void SceneObject::SetSceneRecursive(Scene* scene)
{
    m_Scene = scene;
    for (auto& child : m_Children)
    {
        child->SetSceneRecursive(scene);
    }
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose)
{
    if (parent == m_Parent)
    {
        return;
    }
    // Such a parent would close the ownership chain into a ring cut off from the scene.
    if (parent == this || (parent && parent->IsChildOf(this)))
    {
        throw std::invalid_argument("cannot make \"" + GetName() +
                                    "\" a child of itself or of its descendant");
    }
    // The world pose has to be read while the old parent is still in place.
    const Vec3 position = GetPosition();
    const Quat rotation = GetRotation();
    const Vec3 scale = GetLossyScale();
    Scene* scene = parent ? parent->m_Scene : m_Scene;
    // Detaching needs the old parent to find the list, and the insertion below needs the new
    // parent and scene, so the order of these steps matters.
    std::unique_ptr<SceneObject> self = DetachFromSiblings();
    m_Parent = parent;
    TransformChanged();
    SetSceneRecursive(scene);
    SiblingList().push_back(std::move(self));
    if (keepWorldPose)
    {
        SetPosition(position);
        SetRotation(rotation);
        const Vec3 parentScale = parent ? parent->GetLossyScale() : Vec3(1.0f);
        // Divides per axis: a world scale of 6 under a parent scale of 2 gives 3. Where the
        // parent's scale is zero, the world value is taken as it is.
        m_LocalScale = Vec3(parentScale.x != 0.0f ? scale.x / parentScale.x : scale.x,
                            parentScale.y != 0.0f ? scale.y / parentScale.y : scale.y,
                            parentScale.z != 0.0f ? scale.z / parentScale.z : scale.z);
        TransformChanged();
    }
    // Comes last, so that components are notified with the object already in its new place.
    UpdateActiveInHierarchy(parent ? parent->m_ActiveInHierarchy : true);
}

std::size_t SceneObject::GetSiblingIndex() const
{
    const auto& list = const_cast<SceneObject*>(this)->SiblingList();
    const std::size_t index = FindSibling(list, this);
    return index == list.size() ? 0 : index;
}

void SceneObject::SetSiblingIndex(std::size_t index)
{
    auto& list = SiblingList();
    std::unique_ptr<SceneObject> self = DetachFromSiblings();
    // The index counts positions after removal. In A, B, C, moving A to 1 gives B, A, C, and any
    // index above 2 is cut to 2, which SetAsLastSibling relies on.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void SceneObject::SetAsLastSibling()
{
    SetSiblingIndex(SiblingList().size());
}

SceneObject* SceneObject::Find(const std::string& path) const
{
    const SceneObject* node = this;
    std::size_t start = 0;
    // "Arm/Hand" looks up "Arm", then "Hand" from position 4. Only the first child of a given name
    // is followed, with no return to a later namesake, and a trailing slash looks for a child with
    // an empty name.
    while (node && start <= path.size())
    {
        const std::size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        for (const auto& child : node->m_Children)
        {
            if (child->GetName() == name)
            {
                next = child.get();
                break;
            }
        }
        node = next;
        if (slash == std::string::npos)
        {
            break;
        }
        start = slash + 1;
    }
    return const_cast<SceneObject*>(node);
}

SceneComponent* SceneObject::AttachComponent(std::unique_ptr<SceneComponent> component)
{
    SceneComponent* raw = component.get();
    // Owner and list entry are set before the world hears of the component, so that callbacks find
    // it in place.
    raw->m_Object = this;
    m_Components.push_back(std::move(component));
    if (m_Attached)
    {
        m_World->RegisterComponent(*raw);
        m_World->UpdateNotification(*raw);
    }
    return raw;
}

void SceneObject::Describe(TypeRegistry& registry)
{
    auto type = registry.SceneObjectType<SceneObject>("SceneObject");
    REFLECT_OPERATION(type, SetActive);
}

} // namespace Platform
