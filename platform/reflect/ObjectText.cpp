/*
 * Builds the log text from an object's name and registered type, with "Object" standing in for an
 * unregistered class.
 */
#include "platform/reflect/ObjectText.h"

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{
std::string ObjectText(const Object* object)
{
    if (!object)
    {
        return "null";
    }
    const TypeInfo* type = object->GetType();
    return object->GetName() + " (" + (type ? type->GetName() : std::string("Object")) + ")";
}
} // namespace Platform
