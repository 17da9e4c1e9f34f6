#include "lesson/UIResultRow.h"

namespace
{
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
        m_TrussPlaceImage->SetSprite(placedTick ? m_TickSprite.Get() : m_CrossSprite.Get());
    }
    if (m_TrussOrderImage)
    {
        m_TrussOrderImage->SetSprite(orderTick ? m_TickSprite.Get() : m_CrossSprite.Get());
    }
}
