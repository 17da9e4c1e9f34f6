#pragma once
// Automatic field assignment. A component type marks some of its component-reference fields
// with an AutoAssign marker, once, when its types are registered:
//
//   AutoAssignFields::Mark<&Door::m_Hinge>("m_Hinge", AutoAssign("Self"));
//   AutoAssignFields::Mark<&Door::m_Frame>("m_Frame", AutoAssign("DoorFrame"));
//
// CorvaneLibrary::AutoAssignComponent then fills each marked field of a component with the
// first component of the field's type on the named scene object ("Self": the component's own
// object; any other name: the first object of that name in the open scenes). A field whose
// source object or component is missing keeps its value.

#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/scene/SceneComponent.h"
#include "platform/scene/SceneObject.h"

// The marker: where to look for the field's component.
class AutoAssign
{
public:
    explicit AutoAssign(std::string objectToSearch) : m_ObjectToSearch(std::move(objectToSearch)) {}
    std::string m_ObjectToSearch;
};

namespace Corvane
{

class AutoAssignFields
{
public:
    struct Field
    {
        std::type_index owner; // the component type that declares the field
        std::string name;      // the field's name, for messages and to spot a second marker
        AutoAssign marker;
        // Assigns from `source` when `component` is of the owner type and `source` carries a
        // component of the field's type.
        void (*assign)(Platform::SceneComponent& component, const Platform::SceneObject& source);
        bool (*applies)(const Platform::SceneComponent& component);
    };

    // Marks a field of type Ref<T> of component type C. Only the first marker of a field counts.
    template <auto Member>
    static void Mark(std::string fieldName, AutoAssign marker);

    // Every marked field that `component` has (its own type's and its bases'), in marking order.
    static std::vector<const Field*> FieldsOf(const Platform::SceneComponent& component);

private:
    static std::vector<Field>& All();
};

namespace detail
{
template <class M>
struct AutoAssignMember;
template <class C, class T>
struct AutoAssignMember<Platform::Ref<T> C::*>
{
    using Owner = C;
    using Target = T;
};
} // namespace detail

template <auto Member>
void AutoAssignFields::Mark(std::string fieldName, AutoAssign marker)
{
    using Traits = detail::AutoAssignMember<decltype(Member)>;
    using C = typename Traits::Owner;
    using T = typename Traits::Target;
    static_assert(std::is_base_of_v<Platform::SceneComponent, C>, "only component fields can be assigned");
    static_assert(std::is_base_of_v<Platform::SceneComponent, T>,
                  "the field must reference a component type");
    for (const Field& existing : All())
    {
        if (existing.owner == std::type_index(typeid(C)) && existing.name == fieldName)
        {
            return;
        }
    }
    All().push_back({std::type_index(typeid(C)), std::move(fieldName), std::move(marker),
                     [](Platform::SceneComponent& component, const Platform::SceneObject& source)
                     {
                         auto* owner = dynamic_cast<C*>(&component);
                         T* found = source.GetComponent<T>();
                         if (owner && found)
                         {
                             owner->*Member = found;
                         }
                     },
                     [](const Platform::SceneComponent& component)
                     { return dynamic_cast<const C*>(&component) != nullptr; }});
}

} // namespace Corvane
