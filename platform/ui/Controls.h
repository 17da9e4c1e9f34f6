#pragma once
// Value controls: a toggle (on/off), a slider (a value between two ends) and a drop-down (one
// option of a list).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/event/EventHook.h"
#include "platform/ui/Widgets.h"

namespace Platform
{

class RectTransform;

// A click or submit flips m_IsOn; m_Graphic (a check mark) is enabled while it is on.
class Toggle : public Selectable
{
public:
    static void Describe(TypeRegistry& registry);

    bool m_IsOn = true;
    Ref<Image> m_Graphic;
    EventHook<bool> m_OnValueChanged;

    bool GetIsOn() const { return m_IsOn; }
    // Reports through m_OnValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    std::uint32_t HandledMessages() const override
    {
        return Selectable::HandledMessages() | kPointerClick | kSubmit;
    }
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnSubmit(const BaseEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    void ShowGraphic();
};

enum class SliderDirection : std::int32_t
{
    LeftToRight,
    RightToLeft,
    BottomToTop,
    TopToBottom,
};

// The fill rectangle spans from the start to the value and the handle sits at the value, both by
// anchors in their parents. Pressing or dragging sets the value under the pointer.
class Slider : public Selectable
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
    EventHook<float> m_OnValueChanged;

    float GetValue() const { return m_Value; }
    // Clamps between the ends (and rounds with m_WholeNumbers); reports when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The value as 0..1 between the ends; 0 when the ends are equal.
    float GetNormalizedValue() const;
    void SetNormalizedValue(float value);

    std::uint32_t HandledMessages() const override
    {
        return Selectable::HandledMessages() | kBeginDrag | kDrag | kEndDrag;
    }
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    void UpdateVisuals();
    void SetValueFromPointer(const PointerEventData& eventData);
};

// One entry of a drop-down.
struct DropdownOption
{
    static void Describe(TypeRegistry& registry);

    std::string m_Text;
    Ref<Sprite> m_Image;

    friend bool operator==(const DropdownOption&, const DropdownOption&) = default;
};

// Shows the chosen option in m_CaptionText; a click opens a list of every option below the
// control (a child "Dropdown List" of items, each m_ItemHeight high), a click on an item
// chooses it and closes the list, cancel or a second click closes it unchanged.
class Dropdown : public Selectable
{
public:
    static void Describe(TypeRegistry& registry);

    std::vector<DropdownOption> m_Options;
    std::int32_t m_Value = 0;
    Ref<Text> m_CaptionText;
    float m_ItemHeight = 30.0f;
    float m_ItemFontSize = 14.0f;
    Colour m_ItemColour{1.0f, 1.0f, 1.0f, 1.0f};
    Colour m_ItemTextColour{0.2f, 0.2f, 0.2f, 1.0f};
    EventHook<std::int32_t> m_OnValueChanged;

    std::int32_t GetValue() const { return m_Value; }
    // Clamps to the options (an empty list keeps 0) and reports when it changed.
    void SetValue(std::int32_t value);
    void SetValueWithoutNotify(std::int32_t value);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    // Shows the caption of the current value again (after changing m_Options).
    void RefreshShownValue();
    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(m_List); }
    // The list's item for option `index`; null when closed or out of range.
    SceneObject* GetItem(std::int32_t index) const;

    std::uint32_t HandledMessages() const override
    {
        return Selectable::HandledMessages() | kPointerClick | kSubmit | kCancel;
    }
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnSubmit(const BaseEventData& eventData) override;
    void OnCancel(const BaseEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<SceneObject> m_List;
};

// An item of an open drop-down's list: a click chooses its option.
class DropdownItem final : public Selectable
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<Dropdown> m_Dropdown;
    std::int32_t m_Index = 0;

    std::uint32_t HandledMessages() const override
    {
        return Selectable::HandledMessages() | kPointerClick | kSubmit;
    }
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnSubmit(const BaseEventData& eventData) override;
};

} // namespace Platform
