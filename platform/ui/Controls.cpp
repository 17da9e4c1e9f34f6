/*
 * Implements three value controls on top of Selectable, plus the items of the drop-down's list.
 * The notifying setters remember the old value, let the WithoutNotify variant store and display
 * the new one, then invoke m_OnValueChanged only if the stored value differs. Displays are
 * refreshed again on enable, because the value fields are public and can be written without a
 * setter. An open drop-down list is a temporary subtree that its Dropdown tracks through m_List.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

namespace Platform
{

// --- Toggle --------------------------------------------------------------------------------

void Toggle::SetIsOnWithoutNotify(bool on)
{
    m_IsOn = on;
    ShowGraphic();
}

// Listeners run last and so find m_IsOn and the graphic already in the new state. Setting the
// current value again refreshes the graphic but reports nothing.
void Toggle::SetIsOn(bool on)
{
    const bool changed = on != m_IsOn;
    SetIsOnWithoutNotify(on);
    if (changed)
    {
        m_OnValueChanged.Invoke(m_IsOn);
    }
}

void Toggle::ShowGraphic()
{
    if (Image* graphic = m_Graphic.Get(); graphic && graphic->IsEnabled() != m_IsOn)
    {
        graphic->SetEnabled(m_IsOn);
    }
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEventData& eventData)
{
    (void)eventData;
    if (IsInteractable())
    {
        SetIsOn(!m_IsOn);
    }
}

void Toggle::OnSubmit(const BaseEventData& eventData)
{
    (void)eventData;
    if (IsInteractable())
    {
        SetIsOn(!m_IsOn);
    }
}

void Toggle::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Toggle>("Toggle").Base<Selectable>();
    REFLECT_FIELD(type, m_IsOn);
    REFLECT_FIELD(type, m_Graphic);
    REFLECT_FIELD(type, m_OnValueChanged);
    REFLECT_OPERATION(type, SetIsOn);
    REFLECT_OPERATION(type, SetIsOnWithoutNotify);
}

// --- Slider --------------------------------------------------------------------------------

namespace
{

bool Reversed(SliderDirection direction)
{
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

int Axis(SliderDirection direction)
{
    return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom ? 1 : 0;
}

} // namespace

void Slider::SetValueWithoutNotify(float value)
{
    // The ends may be given in either order, and std::clamp needs low <= high, so they are sorted
    // first. With ends 10 and 0, a value of 12 becomes 10.
    const float low = std::min(m_MinValue, m_MaxValue);
    const float high = std::max(m_MinValue, m_MaxValue);
    value = std::clamp(value, low, high);
    m_Value = m_WholeNumbers ? std::round(value) : value;
    UpdateVisuals();
}

void Slider::SetValue(float value)
{
    // Compares the stored results, after clamping and rounding, not the argument: with
    // m_WholeNumbers, a move from 3 to 3.2 stores 3 again and reports nothing.
    const float before = m_Value;
    SetValueWithoutNotify(value);
    if (m_Value != before)
    {
        m_OnValueChanged.Invoke(m_Value);
    }
}

float Slider::GetNormalizedValue() const
{
    // Equal ends would divide by zero below. Reversed ends work, because both differences change
    // sign: ends 10 and 0 with value 2.5 give -7.5 / -10 = 0.75.
    if (m_MaxValue == m_MinValue)
    {
        return 0.0f;
    }
    return std::clamp((m_Value - m_MinValue) / (m_MaxValue - m_MinValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value)
{
    SetValue(m_MinValue + (m_MaxValue - m_MinValue) * std::clamp(value, 0.0f, 1.0f));
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals()
{
    const int axis = Axis(m_Direction);
    const float t = GetNormalizedValue();
    // The fill moves only the anchor on the value's side. At t = 0.25, LeftToRight sets
    // anchorMax.x to 0.25, while RightToLeft sets anchorMin.x to 0.75, which covers the last
    // quarter.
    if (RectTransform* fill = m_FillRect.Get())
    {
        Vec2 anchorMin{0.0f};
        Vec2 anchorMax{1.0f};
        (axis == 0 ? (Reversed(m_Direction) ? anchorMin.x : anchorMax.x)
                   : (Reversed(m_Direction) ? anchorMin.y : anchorMax.y)) =
            Reversed(m_Direction) ? 1.0f - t : t;
        fill->m_AnchorMin = anchorMin;
        fill->m_AnchorMax = anchorMax;
        fill->SetAnchoredPosition(Vec2(0.0f));
    }
    if (RectTransform* handle = m_HandleRect.Get())
    {
        Vec2 anchorMin{0.0f};
        Vec2 anchorMax{1.0f};
        // Both anchors get the same coordinate along the axis, so the handle has a point there
        // instead of a span, while across the axis it still stretches from 0 to 1.
        const float at = Reversed(m_Direction) ? 1.0f - t : t;
        (axis == 0 ? anchorMin.x : anchorMin.y) = at;
        (axis == 0 ? anchorMax.x : anchorMax.y) = at;
        handle->m_AnchorMin = anchorMin;
        handle->m_AnchorMax = anchorMax;
        handle->SetAnchoredPosition(Vec2(0.0f));
    }
}

void Slider::SetValueFromPointer(const PointerEventData& eventData)
{
    // The track is the parent of the handle, or of the fill when there is no handle, because their
    // anchors are fractions of that parent's rectangle.
    RectTransform* track = m_HandleRect ? m_HandleRect.Get() : m_FillRect.Get();
    SceneObject* area = track ? track->GetObject().GetParent() : nullptr;
    const RectTransform* areaRect = area ? area->GetComponent<RectTransform>() : nullptr;
    Vec2 local{0.0f};
    if (!areaRect || !UiRaycast::ToLocalPoint(*area, eventData, local))
    {
        return;
    }
    const Rect r = areaRect->GetRect();
    const int axis = Axis(m_Direction);
    const float length = axis == 0 ? r.width : r.height;
    if (length <= 0.0f)
    {
        return;
    }
    // For a track 200 wide with r.x = -100, local.x = 50 gives t = 0.75, and a reversed direction
    // turns it into 0.25. Pointers beyond the track are held at its ends.
    const float t = std::clamp(((axis == 0 ? local.x - r.x : local.y - r.y)) / length, 0.0f, 1.0f);
    SetNormalizedValue(Reversed(m_Direction) ? 1.0f - t : t);
}

void Slider::OnPointerDown(const PointerEventData& eventData)
{
    Selectable::OnPointerDown(eventData);
    if (IsInteractable())
    {
        SetValueFromPointer(eventData);
    }
}

void Slider::OnDrag(const PointerEventData& eventData)
{
    if (IsInteractable())
    {
        SetValueFromPointer(eventData);
    }
}

void Slider::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "SliderDirection", SliderDirection, LeftToRight, RightToLeft, BottomToTop,
                 TopToBottom);
    auto type = registry.Component<Slider>("Slider").Base<Selectable>();
    REFLECT_FIELD(type, m_FillRect);
    REFLECT_FIELD(type, m_HandleRect);
    REFLECT_FIELD(type, m_Direction);
    REFLECT_FIELD(type, m_MinValue);
    REFLECT_FIELD(type, m_MaxValue);
    REFLECT_FIELD(type, m_WholeNumbers);
    REFLECT_FIELD(type, m_Value);
    REFLECT_FIELD(type, m_OnValueChanged);
    REFLECT_OPERATION(type, SetValue);
    REFLECT_OPERATION(type, SetNormalizedValue);
}

// --- Dropdown ------------------------------------------------------------------------------

void Dropdown::SetValueWithoutNotify(std::int32_t value)
{
    // Three options turn 7 into 2 and -1 into 0. The empty list is handled apart, since its upper
    // bound of -1 would lie below the lower one, which std::clamp does not allow.
    const auto count = static_cast<std::int32_t>(m_Options.size());
    m_Value = count == 0 ? 0 : std::clamp(value, 0, count - 1);
    RefreshShownValue();
}

void Dropdown::SetValue(std::int32_t value)
{
    const std::int32_t before = m_Value;
    SetValueWithoutNotify(value);
    if (m_Value != before)
    {
        m_OnValueChanged.Invoke(m_Value);
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
    {
        m_Options.push_back({text, nullptr});
    }
    RefreshShownValue();
}

void Dropdown::ClearOptions()
{
    m_Options.clear();
    m_Value = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue()
{
    if (Text* caption = m_CaptionText.Get())
    {
        // m_Value can be set directly, so the index is checked here. A negative value becomes a
        // very large unsigned number, fails the comparison and shows an empty caption.
        const auto index = static_cast<std::size_t>(m_Value);
        caption->SetText(index < m_Options.size() ? m_Options[index].m_Text : std::string());
    }
}

void Dropdown::Show()
{
    // Returning while expanded keeps one list at a time, as a second would overwrite m_List and
    // leave Hide unable to reach the first.
    if (IsExpanded() || !IsInteractable())
    {
        return;
    }
    SceneObject& self = GetObject();
    const auto* ownRect = self.GetComponent<RectTransform>();
    const float width = ownRect ? ownRect->GetSize().x : 160.0f;
    const float bottom = ownRect ? ownRect->GetRect().y : 0.0f;
    World& world = GetWorld();
    SceneObject* list = world.CreateObject("Dropdown List", &self);
    auto* listRect = list->AddComponent<RectTransform>();
    // A pivot at the top centre, placed at the lower edge of the control's own rectangle, makes
    // the list hang down below it.
    listRect->m_Pivot = {0.5f, 1.0f};
    listRect->m_SizeDelta = {width, m_ItemHeight * static_cast<float>(m_Options.size())};
    list->SetLocalPosition({0.0f, bottom, 0.0f});
    for (std::size_t i = 0; i < m_Options.size(); ++i)
    {
        SceneObject* item =
            world.CreateObject("Item " + std::to_string(i) + ": " + m_Options[i].m_Text, list);
        auto* itemRect = item->AddComponent<RectTransform>();
        itemRect->m_SizeDelta = {width, m_ItemHeight};
        // Positions count down from the list's top, with half a row to reach each row's middle:
        // 30-high rows sit at -15, -45 and -75.
        item->SetLocalPosition({0.0f, -m_ItemHeight * (static_cast<float>(i) + 0.5f), 0.0f});
        auto* background = item->AddComponent<Image>();
        background->m_Colour = m_ItemColour;
        auto* choice = item->AddComponent<DropdownItem>();
        // The options are copied into the items here, so later changes to m_Options do not show
        // until the list is opened again.
        choice->m_Dropdown = this;
        choice->m_Index = static_cast<std::int32_t>(i);
        choice->m_TargetGraphic = background;
        choice->m_Colours = m_Colours;
        SceneObject* label = world.CreateObject("Item Label", item);
        label->AddComponent<RectTransform>()->m_SizeDelta = {width - 10.0f, m_ItemHeight};
        auto* text = label->AddComponent<Text>();
        text->m_Text = m_Options[i].m_Text;
        text->m_FontSize = m_ItemFontSize;
        text->m_Colour = m_ItemTextColour;
        text->m_Alignment = TextAnchor::MiddleLeft;
        text->m_RichText = false;
    }
    m_List = list;
}

void Dropdown::Hide()
{
    if (SceneObject* list = m_List.Get())
    {
        GetWorld().Destroy(list);
    }
    // Cleared at once so that IsExpanded is false from here on, whenever the world removes the
    // object.
    m_List = nullptr;
}

SceneObject* Dropdown::GetItem(std::int32_t index) const
{
    SceneObject* list = m_List.Get();
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->GetChildCount())
    {
        return nullptr;
    }
    return list->GetChild(static_cast<std::size_t>(index));
}

void Dropdown::OnPointerClick(const PointerEventData& eventData)
{
    (void)eventData;
    IsExpanded() ? Hide() : Show();
}

void Dropdown::OnSubmit(const BaseEventData& eventData)
{
    (void)eventData;
    IsExpanded() ? Hide() : Show();
}

void Dropdown::OnCancel(const BaseEventData& eventData)
{
    (void)eventData;
    Hide();
}

void Dropdown::OnEnable()
{
    Selectable::OnEnable();
    RefreshShownValue();
}

void Dropdown::OnDisable()
{
    Hide();
    Selectable::OnDisable();
}

void DropdownOption::Describe(TypeRegistry& registry)
{
    auto type = registry.Record<DropdownOption>("DropdownOption");
    REFLECT_FIELD(type, m_Text);
    REFLECT_FIELD(type, m_Image);
}

void Dropdown::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Dropdown>("Dropdown").Base<Selectable>();
    REFLECT_FIELD(type, m_Options);
    REFLECT_FIELD(type, m_Value);
    REFLECT_FIELD(type, m_CaptionText);
    REFLECT_FIELD(type, m_ItemHeight);
    REFLECT_FIELD(type, m_ItemFontSize);
    REFLECT_FIELD(type, m_ItemColour);
    REFLECT_FIELD(type, m_ItemTextColour);
    REFLECT_FIELD(type, m_OnValueChanged);
    REFLECT_OPERATION(type, SetValue);
    REFLECT_OPERATION(type, Show);
    REFLECT_OPERATION(type, Hide);
}

// --- DropdownItem --------------------------------------------------------------------------

void DropdownItem::OnPointerClick(const PointerEventData& eventData)
{
    (void)eventData;
    // Items lie below the dropdown in the hierarchy, but a click goes to the nearest handler and
    // so arrives here. The dropdown is held in a local, because Hide destroys the list that
    // contains this item.
    if (Dropdown* dropdown = m_Dropdown.Get(); dropdown && IsInteractable())
    {
        dropdown->SetValue(m_Index);
        dropdown->Hide();
        dropdown->Select();
    }
}

void DropdownItem::OnSubmit(const BaseEventData& eventData)
{
    OnPointerClick(PointerEventData{});
    (void)eventData;
}

void DropdownItem::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<DropdownItem>("DropdownItem").Base<Selectable>();
    REFLECT_FIELD(type, m_Dropdown);
    REFLECT_FIELD(type, m_Index);
}

} // namespace Platform
