// The part of Object that knows reflected types. It lives with the registry so that the object
// table and references (platform/core) build without it.

#include "platform/core/Object.h"
#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

const TypeInfo* Object::GetType() const
{
    return TypeRegistry::Get().Find(typeid(*this));
}

} // namespace Platform
