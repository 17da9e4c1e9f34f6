/*
 * Holds the one shared list of marked fields and selects a component's entries from it by their
 * type test.
 */
#include "framework/library/AutoAssign.h"

namespace Corvane
{

std::vector<AutoAssignFields::Field>& AutoAssignFields::All()
{
    static std::vector<Field> fields;
    return fields;
}

std::vector<const AutoAssignFields::Field*>
AutoAssignFields::FieldsOf(const Platform::SceneComponent& component)
{
    std::vector<const Field*> found;
    for (const Field& field : All())
    {
        if (field.applies(component))
        {
            // Points into the shared vector, so a later Mark may invalidate it.
            found.push_back(&field);
        }
    }
    return found;
}

} // namespace Corvane
