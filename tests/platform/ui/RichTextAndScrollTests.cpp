/*
 * Covers the reading of rich text tags and the agreement between a scroll view, its content and
 * its scrollbar. The tag tests use free functions and a style object and need no scene. The scroll
 * tests share a fixture in which ten rows overflow a viewport, and they move the view by position,
 * bar, wheel and drag. Vertical position 1 is the top and 0 the bottom, for the view and the bar
 * alike.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollRect.h"

using namespace Platform;

namespace
{

TEST(RichText, TagsAreStrippedAndMalformedOnesShowAsText)
{
    // Input on the left, expected remainder on the right. Tags are judged one at a time and not in
    // pairs, so a rejected opening tag stays visible while its closing tag is still removed.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<color=#FF0000>red</color> plain", "red plain"},
        {"<color=#00ff0080>half</color>", "half"},
        {"<color=orange>o</color><b>b</b><i>i</i><size=20>s</size>", "obis"},
        {"<color=#12>short</color>", "<color=#12>short"}, // a bad colour is text; the closing tag is not
        {"<size=big>x</size>", "<size=big>x"},
        {"a < b and c > d", "a < b and c > d"},
        {"<unknown>x", "<unknown>x"},
        {"open <color=#FFFFFF", "open <color=#FFFFFF"},
        {"</b=1>", "</b=1>"},
    };
    for (const auto& [text, shown] : cases)
    {
        EXPECT_EQ(StripRichText(text), shown) << text;
    }
}

TEST(RichText, StyleFollowsNestedTags)
{
    const std::string text = "<color=#FF0000>r<color=#0000FF>b</color>r</color>w";
    RichTextStyle style(Colour{1.0f, 1.0f, 1.0f, 1.0f}, 10.0f);
    std::vector<Colour> seen;
    RichTag tag;
    // The step is left out of the loop header because it varies: a tag is skipped by its whole
    // length, another character by one. Adding an increment there would lose the character after a
    // tag.
    for (std::size_t i = 0; i < text.size();)
    {
        if (ParseRichTag(text, i, tag))
        {
            style.Apply(tag);
            i += tag.length;
            continue;
        }
        seen.push_back(style.GetColour());
        ++i;
    }
    const Colour red{1.0f, 0.0f, 0.0f, 1.0f};
    const Colour blue{0.0f, 0.0f, 1.0f, 1.0f};
    const Colour white{1.0f, 1.0f, 1.0f, 1.0f};
    // The inner closing tag returns to red, the colour around it, and not to the base white.
    EXPECT_EQ(seen, (std::vector<Colour>{red, blue, red, white}));
    // Nothing is open at this point. The surplus closing tag must leave the base colour in place.
    style.Apply({RichTagKind::Colour, true, 8, {}, 0.0f}); // one closing tag too many
    EXPECT_EQ(style.GetColour(), white);
    EXPECT_EQ(ToHtmlColour({1.0f, 165.0f / 255.0f, 0.0f, 1.0f}), "#FFA500");
}

// The content is 400 high in a view 100 high, which leaves 300 units to scroll. Its local y
// therefore runs from 50 at the top to 350 at the bottom.
class ScrollViewTest : public UiTest::UiFixture
{
protected:
    ScrollViewTest()
    {
        // A 200 x 100 viewport with a content of 400 units stacked from rows of 40.
        m_ViewObject = Element("Scroll View", nullptr, {0.0f, 0.0f}, {200.0f, 100.0f});
        m_Scroll = m_ViewObject->AddComponent<ScrollRect>();
        SceneObject* content = Make("Content", m_ViewObject);
        m_Content = content->AddComponent<RectTransform>();
        // With the pivot on the top edge, the content's position is that of its top, and growth
        // goes downwards without moving what is shown.
        m_Content->m_Pivot = {0.5f, 1.0f};
        // The height is left at zero for the layout group to fill: 10 rows x 40 = 400.
        m_Content->m_SizeDelta = {200.0f, 0.0f};
        content->SetLocalPosition({0.0f, 50.0f, 0.0f}); // its top at the viewport's top
        content->AddComponent<VerticalLayoutGroup>();
        for (int i = 0; i < 10; ++i)
        {
            SceneObject* row = Element("Row " + std::to_string(i), content, {0.0f, 0.0f}, {10.0f, 40.0f});
            (void)row;
        }
        SceneObject* barObject = Element("Scrollbar", nullptr, {150.0f, 0.0f}, {20.0f, 100.0f});
        m_Bar = barObject->AddComponent<Scrollbar>();
        m_Bar->m_Direction = ScrollbarDirection::BottomToTop;
        SceneObject* area = Make("Sliding Area", barObject);
        area->AddComponent<RectTransform>()->m_SizeDelta = {20.0f, 100.0f};
        SceneObject* handle = Element("Handle", area, {0.0f, 0.0f}, {0.0f, 0.0f});
        m_Bar->m_HandleRect = handle->GetComponent<RectTransform>();
        m_Scroll->m_Content = m_Content;
        m_Scroll->m_Horizontal = false;
        m_Scroll->m_MovementType = ScrollMovementType::Clamped;
        m_Scroll->m_VerticalScrollbar = m_Bar;
        // The scroll view listens to its bar from when it is enabled: start it again.
        m_Scroll->SetEnabled(false);
        m_Scroll->SetEnabled(true);
        // Lays out the rows and updates the bar at once, so a test may read positions without
        // stepping first.
        m_Scroll->Rebuild();
    }
    SceneObject* m_ViewObject = nullptr;
    ScrollRect* m_Scroll = nullptr;
    RectTransform* m_Content = nullptr;
    Scrollbar* m_Bar = nullptr;
};

TEST_F(ScrollViewTest, LayoutPositionAndScrollbarAgree)
{
    EXPECT_FLOAT_EQ(m_Content->GetSize().y, 400.0f) << "the layout group fits the content to its rows";
    EXPECT_FLOAT_EQ(m_Content->GetSize().x, 200.0f);
    // Three rows of 40 lie above this one and its own centre is 20 further down: -(120 + 20) =
    // -140.
    EXPECT_FLOAT_EQ(m_Content->GetObject().GetChild(3)->GetLocalPosition().y, -140.0f)
        << "rows stack downwards";
    EXPECT_FLOAT_EQ(m_Scroll->GetVerticalNormalizedPosition(), 1.0f) << "top shown";
    // The share of the content that is visible: 100 / 400.
    EXPECT_FLOAT_EQ(m_Bar->GetSize(), 0.25f);
    EXPECT_FLOAT_EQ(m_Bar->GetValue(), 1.0f);

    m_Scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(m_Content->GetObject().GetLocalPosition().y, 350.0f) << "bottom shown: moved up by 300";
    EXPECT_FLOAT_EQ(m_Bar->GetValue(), 0.0f);
    const RectTransform* handle = m_Bar->m_HandleRect.Get();
    EXPECT_FLOAT_EQ(handle->m_AnchorMin.y, 0.0f);
    EXPECT_FLOAT_EQ(handle->m_AnchorMax.y, 0.25f);

    // Half of the 300 units puts the content at y 50 + 150 = 200, from which the wheel step below
    // takes 20.
    m_Bar->SetValue(0.5f); // the bar drives the view
    EXPECT_NEAR(m_Scroll->GetVerticalNormalizedPosition(), 0.5f, 1e-5f);

    // The wheel: one step up moves 20 units towards the top; clamped at the end.
    PointerEventData wheel;
    wheel.scrollDelta = {0.0f, 1.0f};
    m_Scroll->OnScroll(wheel);
    EXPECT_NEAR(m_Content->GetObject().GetLocalPosition().y, 180.0f, 1e-3f);
    m_Scroll->SetVerticalNormalizedPosition(1.0f);
    m_Scroll->OnScroll(wheel);
    EXPECT_FLOAT_EQ(m_Content->GetObject().GetLocalPosition().y, 50.0f) << "clamped at the top";
}

TEST_F(ScrollViewTest, DraggingThroughTheDispatcherScrolls)
{
    m_Events->ProcessScreenPointer(0, ScreenPoint({0.0f, 0.0f}), true);
    // 30 pixels is past the drag threshold, so the drag begins here. The distance up to the
    // threshold is not lost: the content ends 60 units from its start, 50 + 60 = 110.
    m_Events->ProcessScreenPointer(0, ScreenPoint({0.0f, 30.0f}), true);
    m_Events->ProcessScreenPointer(0, ScreenPoint({0.0f, 60.0f}), true);
    m_Events->ProcessScreenPointer(0, ScreenPoint({0.0f, 60.0f}), false);
    EXPECT_NEAR(m_Content->GetObject().GetLocalPosition().y, 110.0f, 1e-3f)
        << "the content follows the pointer";
    // Without inertia the frames that follow leave the view where the drag put it: 1 - 60 / 300 =
    // 0.8.
    m_Scroll->m_Inertia = false;
    Step(2);
    EXPECT_NEAR(m_Scroll->GetVerticalNormalizedPosition(), 0.8f, 1e-4f);
    // Growing the content keeps the view where it is and shrinks the handle.
    Element("Row 10", &m_Content->GetObject(), {0.0f, 0.0f}, {10.0f, 100.0f});
    // The new row is taken into the layout during this frame: 400 + 100 = 500 units of content,
    // and a handle of 100 / 500.
    Step();
    EXPECT_FLOAT_EQ(m_Content->GetSize().y, 500.0f);
    EXPECT_FLOAT_EQ(m_Bar->GetSize(), 0.2f);
}

} // namespace
