/*
 * Writes one line of results to the board: four texts and two marks. Every label and image is
 * optional, and a missing one is passed over while the rest are still filled.
 */
#include "lesson/UIResultRow.h"

#include "platform/reflect/TypeRegistry.h"

namespace
{
// Takes the null check out of AssignRowData, so each column needs just one call.
void SetText(const Platform::Ref<Platform::Text>& label, const std::string& text)
{
    if (label)
    {
        label->SetText(text);
    }
}
} // namespace

void UIResultRow::AssignRowData(const std::string& expectedTruss, const std::string& youPlaced,
                                const std::string& placedOrder, const std::string& expectedOrder,
                                bool placedTick, bool orderTick)
{
    SetText(m_ExpectedTrussText, expectedTruss);
    SetText(m_YouPlacedText, youPlaced);
    SetText(m_PlacedOrderText, placedOrder);
    SetText(m_ExpectedOrderText, expectedOrder);
    if (m_TrussPlaceImage)
    {
        // Either outcome sets a sprite, so a row filled earlier does not keep its old mark when
        // the results change.
        m_TrussPlaceImage->SetSprite(placedTick ? m_TickSprite.Get() : m_CrossSprite.Get());
    }
    if (m_TrussOrderImage)
    {
        m_TrussOrderImage->SetSprite(orderTick ? m_TickSprite.Get() : m_CrossSprite.Get());
    }
}

void UIResultRow::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<UIResultRow>("UIResultRow").Base<SceneComponent>();
    REFLECT_FIELD(type, m_ExpectedTrussText);
    REFLECT_FIELD(type, m_YouPlacedText);
    REFLECT_FIELD(type, m_PlacedOrderText);
    REFLECT_FIELD(type, m_ExpectedOrderText);
    REFLECT_FIELD(type, m_TrussPlaceImage);
    REFLECT_FIELD(type, m_TrussOrderImage);
    REFLECT_FIELD(type, m_TickSprite);
    REFLECT_FIELD(type, m_CrossSprite);
}
