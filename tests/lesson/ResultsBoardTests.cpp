/*
 * Tests the results board's paging, the filling of a single row, and two small helpers for buttons
 * and drop-downs. The paging tests call Build() for the pages and arrows, then DisplayPageOne()
 * for a known starting state, and only then turn pages. Shown() and Arrows() reduce the board to
 * plain values, so each state can be compared in one line. The other tests make the few objects
 * they need themselves.
 */
#include <gtest/gtest.h>

#include "lesson/DropdownSelectionListener.h"
#include "lesson/UIExtensions.h"
#include "lesson/UIResultsController.h"
#include "support/Fixture.h"

using namespace Platform;

namespace
{

class BoardTest : public TestSupport::WorldFixture
{
protected:
    // A board of `pageCount` pages of two rows each, and its two arrows.
    void Build(int pageCount)
    {
        // Rows are children of the board and carry only the "placed" text; their other columns and
        // both marks are left unset. Nothing is displayed yet: that is up to the test.
        board = Make("Board")->AddComponent<UIResultsController>();
        forward = Make("Forward");
        back = Make("Back");
        board->m_ForwardArrow = forward;
        board->m_BackArrow = back;
        for (int p = 0; p < pageCount; ++p)
        {
            UIPage page;
            for (int r = 0; r < 2; ++r)
            {
                auto* row = Make("Row", &board->GetObject())->AddComponent<UIResultRow>();
                row->m_YouPlacedText = Make("Placed", &row->GetObject())->AddComponent<Text>();
                page.m_UIResultRow.push_back(row);
            }
            board->m_UIPages.push_back(page);
        }
    }
    // Which pages have all their rows active.
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (const UIPage& page : board->m_UIPages)
        {
            // One inactive row is enough to count a page as not shown, so false does not prove
            // that all its rows are hidden. A page without rows would count as shown, but Build()
            // gives each page two.
            bool all = true;
            for (const auto& row : page.m_UIResultRow)
            {
                all = all && row->GetObject().IsActiveSelf();
            }
            shown.push_back(all);
        }
        return shown;
    }
    // Forward first, then back, the order used in every expected pair.
    std::pair<bool, bool> Arrows() const { return {forward->IsActiveSelf(), back->IsActiveSelf()}; }

    UIResultsController* board = nullptr;
    SceneObject* forward = nullptr;
    SceneObject* back = nullptr;
};

TEST_F(BoardTest, OnePageIsShownWithoutArrows)
{
    Build(1);
    board->DisplayPageOne();
    EXPECT_EQ(Shown(), std::vector<bool>{true});
    // With nowhere to turn, both arrows must be off.
    EXPECT_EQ(Arrows(), std::make_pair(false, false));
}

TEST_F(BoardTest, ThreePagesTurnForwardAndBackWithTheArrowsFollowing)
{
    Build(3);
    board->DisplayPageOne();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Arrows(), std::make_pair(true, false));

    struct Turn
    {
        bool forward;
        int page;
        std::vector<bool> shown;
        std::pair<bool, bool> arrows;
    };
    // The turns build on each other, each starting from the page the last one left. The index runs
    // 1, 2, 2, 1, 0, 0: at either end another turn leaves the index, the rows and the arrows as
    // they were.
    const std::vector<Turn> turns = {
        {true, 1, {false, true, false}, {true, true}},   {true, 2, {false, false, true}, {false, true}},
        {true, 2, {false, false, true}, {false, true}}, // past the end: nothing new
        {false, 1, {false, true, false}, {true, true}},  {false, 0, {true, false, false}, {true, false}},
        {false, 0, {true, false, false}, {true, false}}, // before the start
    };
    for (std::size_t i = 0; i < turns.size(); ++i)
    {
        SCOPED_TRACE("turn " + std::to_string(i));
        if (turns[i].forward)
        {
            board->PageForwardSelected();
        }
        else
        {
            board->PageBackSelected();
        }
        // The index, the rows and the arrows are checked separately, because one could move on
        // without the others.
        EXPECT_EQ(board->m_PageIndex, turns[i].page);
        EXPECT_EQ(Shown(), turns[i].shown);
        EXPECT_EQ(Arrows(), turns[i].arrows);
    }
}

TEST_F(BoardTest, TurningPagesNeverChangesWhatTheRowsSay)
{
    Build(2);
    // Written while the page has not been displayed yet, to a row with only its "placed" text set,
    // so AssignRowData has to cope with the missing columns and marks.
    board->m_UIPages[1].m_UIResultRow[0]->AssignRowData("Truss: A", "B", "1st", "2nd", true, false);
    board->DisplayPageOne();
    board->PageForwardSelected();
    board->PageBackSelected();
    EXPECT_EQ(board->m_UIPages[1].m_UIResultRow[0]->m_YouPlacedText->GetText(), "B");
    // Back on the first page the written row is hidden again, yet it still holds its text: turning
    // pages switches rows on and off and does not refill them.
    EXPECT_FALSE(board->m_UIPages[1].m_UIResultRow[0]->GetObject().IsActiveSelf());
}

TEST_F(BoardTest, ARowShowsItsColumnsAndATickOrACrossForEachMark)
{
    auto* tick = world.Assets().Create<Sprite>("tick");
    auto* cross = world.Assets().Create<Sprite>("cross");
    SceneObject* o = Make("Row");
    auto* row = o->AddComponent<UIResultRow>();
    row->m_ExpectedTrussText = Make("A", o)->AddComponent<Text>();
    row->m_YouPlacedText = Make("B", o)->AddComponent<Text>();
    row->m_PlacedOrderText = Make("C", o)->AddComponent<Text>();
    row->m_ExpectedOrderText = Make("D", o)->AddComponent<Text>();
    row->m_TrussPlaceImage = Make("E", o)->AddComponent<Image>();
    row->m_TrussOrderImage = Make("F", o)->AddComponent<Image>();
    row->m_TickSprite = tick;
    row->m_CrossSprite = cross;
    // Every column gets a different text and the two marks get opposite values, so swapped columns
    // or marks would be noticed. The first flag is for the place and gives a cross, the second is
    // for the order and gives a tick.
    row->AssignRowData("Truss: T1", "T2", "3rd", "1st", false, true);
    EXPECT_EQ(row->m_ExpectedTrussText->GetText(), "Truss: T1");
    EXPECT_EQ(row->m_YouPlacedText->GetText(), "T2");
    EXPECT_EQ(row->m_PlacedOrderText->GetText(), "3rd");
    EXPECT_EQ(row->m_ExpectedOrderText->GetText(), "1st");
    EXPECT_EQ(row->m_TrussPlaceImage->GetSprite(), cross);
    EXPECT_EQ(row->m_TrussOrderImage->GetSprite(), tick);
}

TEST_F(BoardTest, TriggerButtonFiresTheClickEvenOfANonInteractableButton)
{
    auto* button = Make("Button")->AddComponent<Button>();
    int clicks = 0;
    auto count = [&] { ++clicks; };
    // The hook is handed the address of the local lambda, so the lambda has to stay in scope for
    // as long as the button may fire.
    button->m_OnClick.AddListener(EventHook<>::Handler::Functor(&count));
    button->SetInteractable(false);
    // The control case: an ordinary click on the disabled button must not reach the listener.
    button->Click();
    EXPECT_EQ(clicks, 0);
    UIExtensions extensions;
    extensions.TriggerButton(button);
    // A null button is passed over, so the count stays at the single click from the call before.
    extensions.TriggerButton(nullptr);
    EXPECT_EQ(clicks, 1);
}

TEST_F(BoardTest, TheDropdownListenerOnlySwitchesListening)
{
    auto* listener = Make("Dropdown")->AddComponent<DropdownSelectionListener>();
    EXPECT_TRUE(listener->m_ListeningEnabled);
    EXPECT_EQ(listener->m_ExpectedValue, "");
    // Despite its name this call switches only the listener's own flag, not the component's
    // enabled state.
    listener->SetEnabled(false);
    EXPECT_FALSE(listener->m_ListeningEnabled);
    EXPECT_TRUE(listener->IsEnabled()); // the component itself stays enabled
}

} // namespace
