#include "platform/ui/RectTransform.h"

#include "platform/reflect/TypeRegistry.h"

namespace Platform
{

void RectTransform::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<RectTransform>("RectTransform").Base<SceneComponent>();
    REFLECT_FIELD(type, m_SizeDelta);
    REFLECT_FIELD(type, m_Pivot);
}

} // namespace Platform
