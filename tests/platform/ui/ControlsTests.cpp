/*
 * Drives a toggle, a slider and a dropdown through the event system and compares their values,
 * their visible parts and their change reports. A press is a pointer call with true, a release one
 * with false, and repeated calls with true in between are a drag. Listeners append to a local
 * vector, so a test can tell a silent change from a reported one. Later steps in a test start from
 * the state the earlier ones left.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Controls.h"

using namespace Platform;

namespace
{

using ControlsTest = UiTest::UiFixture;

TEST_F(ControlsTest, ToggleFlipsOnClickAndShowsItsGraphic)
{
    SceneObject* o = Element("Toggle", nullptr, {0.0f, 0.0f}, {40.0f, 40.0f});
    auto* check = Make("Check", o)->AddComponent<Image>();
    auto* toggle = o->AddComponent<Toggle>();
    toggle->m_Graphic = check;
    std::vector<bool> reports;
    std::function<void(bool)> report = [&reports](bool on) { reports.push_back(on); };
    toggle->m_OnValueChanged.AddListener(EventHook<bool>::Handler::Functor(&report));
    m_Events->ProcessScreenPointer(0, ScreenPoint({0.0f, 0.0f}), true);
    m_Events->ProcessScreenPointer(0, ScreenPoint({0.0f, 0.0f}), false);
    // The toggle starts out on, so the first click turns it off and its graphic goes with it.
    EXPECT_FALSE(toggle->GetIsOn());
    EXPECT_FALSE(check->IsEnabled());
    // Submit names no target. It reaches the toggle because the click before it left the toggle
    // selected.
    m_Events->SendSubmit();
    EXPECT_TRUE(toggle->GetIsOn());
    toggle->SetIsOn(true); // no change, no report
    toggle->SetIsOnWithoutNotify(false);
    // Two entries for four changes of state or attempts: the click and the submit report, while
    // setting the same value and the call without notification stay silent.
    EXPECT_EQ(reports, (std::vector<bool>{false, true}));
}

TEST_F(ControlsTest, SliderTakesTheValueUnderThePointerAndClamps)
{
    SceneObject* o = Element("Slider", nullptr, {0.0f, 0.0f}, {200.0f, 20.0f});
    auto* slider = o->AddComponent<Slider>();
    SceneObject* area = Make("Handle Slide Area", o);
    area->AddComponent<RectTransform>()->m_SizeDelta = {200.0f, 20.0f};
    SceneObject* handle = Element("Handle", area, {0.0f, 0.0f}, {10.0f, 0.0f});
    slider->m_HandleRect = handle->GetComponent<RectTransform>();
    slider->m_MinValue = 0.0f;
    slider->m_MaxValue = 10.0f;
    slider->m_WholeNumbers = true;
    // The slider spans x -100 to 100, so -50 is (-50 + 100) / 200 = 0.25 of the range 0 to 10. The
    // exact half, 2.5, goes up to 3 because whole numbers are on.
    m_Events->ProcessScreenPointer(0, ScreenPoint({-50.0f, 0.0f}), true);
    EXPECT_EQ(slider->GetValue(), 3.0f) << "a quarter of the way, 2.5, rounded";
    // No release came before, so this continues the same press: 160 / 200 = 0.8 gives 8.
    m_Events->ProcessScreenPointer(0, ScreenPoint({60.0f, 0.0f}), true);
    EXPECT_EQ(slider->GetValue(), 8.0f) << "dragging moves it";
    // The pointer is now far past the slider's right end. The drag still holds it, and the
    // fraction is limited to 1.
    m_Events->ProcessScreenPointer(0, ScreenPoint({500.0f, 0.0f}), true);
    EXPECT_EQ(slider->GetValue(), 10.0f);
    m_Events->ProcessScreenPointer(0, ScreenPoint({500.0f, 0.0f}), false);
    EXPECT_FLOAT_EQ(handle->GetLocalPosition().x, 100.0f) << "the handle sits at the value";
    slider->SetValue(-4.0f);
    EXPECT_EQ(slider->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->GetNormalizedValue(), 0.0f);
}

TEST_F(ControlsTest, DropdownOpensAListAndAClickChooses)
{
    SceneObject* o = Element("Dropdown", nullptr, {0.0f, 100.0f}, {160.0f, 30.0f});
    auto* caption = Make("Label", o)->AddComponent<Text>();
    auto* dropdown = o->AddComponent<Dropdown>();
    dropdown->m_CaptionText = caption;
    dropdown->AddOptions({"Practice", "Assessment", "Review"});
    EXPECT_EQ(caption->GetText(), "Practice");
    std::vector<std::int32_t> reports;
    std::function<void(std::int32_t)> report = [&reports](std::int32_t v) { reports.push_back(v); };
    dropdown->m_OnValueChanged.AddListener(EventHook<std::int32_t>::Handler::Functor(&report));
    auto click = [&](Vec2 at)
    {
        m_Events->ProcessScreenPointer(0, ScreenPoint(at), true);
        m_Events->ProcessScreenPointer(0, ScreenPoint(at), false);
    };
    click({0.0f, 100.0f});
    // An assertion that stops the test, since the later click on an item makes sense only with the
    // list open.
    ASSERT_TRUE(dropdown->IsExpanded());
    ASSERT_NE(dropdown->GetItem(2), nullptr);
    // Three options have indices 0 to 2; an index past the end yields null.
    EXPECT_EQ(dropdown->GetItem(3), nullptr);
    // Items are 30 high below the control's bottom edge (y 85): the second one is centred at 40.
    click({0.0f, 40.0f});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->GetValue(), 1);
    EXPECT_EQ(caption->GetText(), "Assessment");
    // One report for the choice, carrying the index and not the label; opening the list reported
    // nothing.
    EXPECT_EQ(reports, (std::vector<std::int32_t>{1}));
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->GetValue(), 2) << "clamped to the options";
    dropdown->Show();
    m_Events->SendCancel();
    EXPECT_FALSE(dropdown->IsExpanded());
    // With no options left there is nothing to name, so the caption is emptied too.
    dropdown->ClearOptions();
    EXPECT_EQ(caption->GetText(), "");
}

} // namespace
