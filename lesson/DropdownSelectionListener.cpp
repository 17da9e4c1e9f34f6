#include "lesson/DropdownSelectionListener.h"

#include "platform/reflect/TypeRegistry.h"

void DropdownSelectionListener::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Component<DropdownSelectionListener>("DropdownSelectionListener").Base<SceneComponent>();
    REFLECT_FIELD(type, m_ListeningEnabled);
    REFLECT_FIELD(type, m_ExpectedValue);
    REFLECT_FIELD(type, m_OnSelectedExpectedValue);
    REFLECT_FIELD(type, m_OnSelectedOtherValue);
    REFLECT_OPERATION(type, SetEnabled);
}
