#pragma once
// Lets any hook fire a button's click: an asset that authored listeners can target.

#include "platform/scene/DataAsset.h"
#include "platform/ui/Widgets.h"

class UIExtensions : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    // Raises the button's click hook directly, whether or not the button is interactable.
    void TriggerButton(Platform::Button* buttonToFire)
    {
        if (buttonToFire)
        {
            buttonToFire->m_OnClick.Invoke();
        }
    }
};
