#pragma once
// A node of a scene: name, tag, active flag, transform and components.
//
// The transform is kept local (position, rotation and scale relative to the parent); world
// values are derived on demand and kept until a transform on the way up to the root changes
// (the frame's walks read them many times over). The object owns its children and its components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

#include "platform/core/Object.h"
#include "platform/scene/SceneComponent.h"
#include <glm/gtc/matrix_inverse.hpp>

namespace Platform
{

class Scene;
class World;

class SceneObject final : public Object
{
public:
    static void Describe(TypeRegistry& registry);

    ~SceneObject() override;

    World& GetWorld() const { return *m_World; }
    Scene* GetScene() const { return m_Scene; }

    // --- Identity --------------------------------------------------------------------------
    const std::string& GetTag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    // The layer (0..31) that cameras' culling masks choose by; 0 by default.
    std::int32_t GetLayer() const { return m_Layer; }
    // Throws std::out_of_range outside 0..31.
    void SetLayer(std::int32_t layer);

    // --- Activation ------------------------------------------------------------------------
    bool IsActiveSelf() const { return m_ActiveSelf; }
    // Active itself and every ancestor active.
    bool IsActiveInHierarchy() const { return m_ActiveInHierarchy; }
    // Components below are enabled or disabled at once (OnEnable / OnDisable).
    void SetActive(bool active);

    // --- Transform -------------------------------------------------------------------------
    Vec3 GetLocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vec3& position)
    {
        m_LocalPosition = position;
        TransformChanged();
    }
    Quat GetLocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quat& rotation)
    {
        m_LocalRotation = glm::normalize(rotation);
        TransformChanged();
    }
    Vec3 GetLocalScale() const { return m_LocalScale; }
    void SetLocalScale(const Vec3& scale)
    {
        m_LocalScale = scale;
        TransformChanged();
    }

    Vec3 GetPosition() const;
    void SetPosition(const Vec3& worldPosition);
    Quat GetRotation() const;
    void SetRotation(const Quat& worldRotation);
    // World scale as far as it can be expressed per axis (exact without rotated, non-uniform parents).
    Vec3 GetLossyScale() const;
    Vec3 GetEulerAngles() const { return ToEuler(GetRotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }

    Vec3 GetForward() const { return GetRotation() * kForward; }
    Vec3 GetRight() const { return GetRotation() * kRight; }
    Vec3 GetUp() const { return GetRotation() * kUp; }
    // Turns the object so that its forward axis points at `worldPoint`.
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = kUp);

    const glm::mat4& GetLocalToWorld() const;
    const glm::mat4& GetWorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const { return Vec3(GetLocalToWorld() * Vec4(local, 1.0f)); }
    Vec3 InverseTransformPoint(const Vec3& world) const
    {
        return Vec3(GetWorldToLocal() * Vec4(world, 1.0f));
    }

    // --- Hierarchy -------------------------------------------------------------------------
    SceneObject* GetParent() const { return m_Parent; }
    // Moves the object under `parent` (null: a root of its scene), keeping its world pose when
    // `keepWorldPose` is set. Refuses to make an object its own ancestor.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    std::size_t GetChildCount() const { return m_Children.size(); }
    SceneObject* GetChild(std::size_t index) const { return m_Children.at(index).get(); }
    // Position among the siblings (the scene's roots for a root object).
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by a path of names separated by '/'; null when there is none.
    SceneObject* Find(const std::string& path) const;
    bool IsChildOf(const SceneObject* ancestor) const;

    // --- Components ------------------------------------------------------------------------
    template <class T>
    T* AddComponent()
    {
        auto component = std::make_unique<T>();
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    // Takes a component made elsewhere (the scene loader); its lifecycle starts at once when
    // this object is part of a world.
    SceneComponent* AttachComponent(std::unique_ptr<SceneComponent> component);

    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : m_Components)
        {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyRequested())
            {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        for (const auto& c : m_Components)
        {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyRequested())
            {
                found.push_back(t);
            }
        }
        return found;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (includeInactive || m_ActiveInHierarchy)
        {
            if (T* own = GetComponent<T>())
            {
                return own;
            }
        }
        for (const auto& child : m_Children)
        {
            if (T* found = child->GetComponentInChildren<T>(includeInactive))
            {
                return found;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<SceneComponent>>& GetAllComponents() const { return m_Components; }

private:
    friend class World;
    friend class Scene;
    friend class SceneManager;
    friend struct ObjectAccess;
    explicit SceneObject(World& world);

    void UpdateActiveInHierarchy(bool parentActive);
    std::vector<std::unique_ptr<SceneObject>>& SiblingList();
    std::unique_ptr<SceneObject> DetachFromSiblings();
    void SetSceneRecursive(Scene* scene);
    // Forgets the derived world values of this object and of everything below it.
    void TransformChanged();

    World* m_World;
    Scene* m_Scene = nullptr;
    SceneObject* m_Parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_Children;
    std::vector<std::unique_ptr<SceneComponent>> m_Components;
    std::string m_Tag = "Untagged";
    std::int32_t m_Layer = 0;
    Vec3 m_LocalPosition{0.0f};
    Quat m_LocalRotation = IdentityRotation();
    Vec3 m_LocalScale{1.0f};
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_Attached = false; // part of its world: lifecycle calls are made
    // The derived world values, each kept while its flag is set. An object keeps one only while
    // its parent keeps the same one (it was derived from it), so that forgetting them walks down
    // only as far as objects that keep something.
    mutable bool m_LocalToWorldKept = false;
    mutable bool m_WorldToLocalKept = false;
    mutable bool m_RotationKept = false;
    mutable Quat m_Rotation = IdentityRotation();
    mutable glm::mat4 m_LocalToWorld{1.0f};
    mutable glm::mat4 m_WorldToLocal{1.0f};
};

// The scene loader's access to the state it builds directly.
struct ObjectAccess
{
    static std::unique_ptr<SceneObject> NewDetached(World& world)
    {
        return std::unique_ptr<SceneObject>(new SceneObject(world));
    }
    static bool& ActiveSelf(SceneObject& o) { return o.m_ActiveSelf; }
    // The caller writes through the reference at once: the derived world values are forgotten.
    static Vec3& Position(SceneObject& o)
    {
        o.TransformChanged();
        return o.m_LocalPosition;
    }
    static Quat& Rotation(SceneObject& o)
    {
        o.TransformChanged();
        return o.m_LocalRotation;
    }
    static Vec3& Scale(SceneObject& o)
    {
        o.TransformChanged();
        return o.m_LocalScale;
    }
    static SceneObject*& Parent(SceneObject& o)
    {
        o.TransformChanged();
        return o.m_Parent;
    }
    static std::vector<std::unique_ptr<SceneObject>>& Children(SceneObject& o) { return o.m_Children; }
    static std::vector<std::unique_ptr<SceneComponent>>& Components(SceneObject& o) { return o.m_Components; }
    static SceneObject*& Owner(SceneComponent& c) { return c.m_Object; }
    static bool& Enabled(SceneComponent& c) { return c.m_Enabled; }
};

} // namespace Platform
