#pragma once
// One row of the results board: four text columns and the location and order marks.

#include <string>

#include "platform/scene/SceneComponent.h"
#include "platform/ui/Widgets.h"

class UIResultRow : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::Text> m_ExpectedTrussText;
    Platform::Ref<Platform::Text> m_YouPlacedText;
    Platform::Ref<Platform::Text> m_PlacedOrderText;
    Platform::Ref<Platform::Text> m_ExpectedOrderText;
    Platform::Ref<Platform::Image> m_TrussPlaceImage; // the location mark
    Platform::Ref<Platform::Image> m_TrussOrderImage; // the order mark
    Platform::Ref<Platform::Sprite> m_TickSprite;
    Platform::Ref<Platform::Sprite> m_CrossSprite;

    // Sets the four columns in order, then each mark to the tick or the cross.
    void AssignRowData(const std::string& expectedTruss, const std::string& youPlaced,
                       const std::string& placedOrder, const std::string& expectedOrder, bool placedTick,
                       bool orderTick);
};
