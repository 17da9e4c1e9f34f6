/*
 * Exercises a text field at three levels: editing calls made directly on it, scripted keys that
 * arrive frame by frame, and pointer presses. The fixture ties a label and five listeners to one
 * field, and the listeners write into one shared list, so the order of different kinds of report
 * can be compared. Keyboard tests first install a scripted input source, then schedule keys for
 * coming frame numbers and step the world through those frames. Reports left over from the
 * preparation are cleared before the part under test.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/input/Input.h"
#include "platform/scene/World.h"
#include "platform/ui/InputField.h"

using namespace Platform;

namespace
{

// Holds one field 300 wide with a label 280 wide inside it, both centred on the canvas. The raw
// pointers refer to objects made in the scene; the report list and the listener functions belong
// to the fixture itself.
class InputFieldTest : public UiTest::UiFixture
{
protected:
    InputFieldTest()
    {
        SceneObject* o = Element("Field", nullptr, {0.0f, 0.0f}, {300.0f, 40.0f});
        SceneObject* label = Make("Text", o);
        label->AddComponent<RectTransform>()->m_SizeDelta = {280.0f, 30.0f};
        m_Label = label->AddComponent<Text>();
        // Typed angle brackets must stay plain text in the label and not be taken as tags.
        m_Label->m_RichText = false;
        m_Field = o->AddComponent<InputField>();
        m_Field->m_TextComponent = m_Label;
        // The functions are declared further down with initialisers, and these have run before the
        // constructor's body starts, so their addresses refer to finished objects here.
        m_Field->m_OnValueChanged.AddListener(EventHook<std::string>::Handler::Functor(&m_Changed));
        m_Field->m_OnSubmit.AddListener(EventHook<std::string>::Handler::Functor(&m_Submitted));
        m_Field->m_OnEndEdit.AddListener(EventHook<std::string>::Handler::Functor(&m_Ended));
        m_Field->m_OnSelect.AddListener(EventHook<std::string>::Handler::Functor(&m_Selected));
        m_Field->m_OnDeselect.AddListener(EventHook<std::string>::Handler::Functor(&m_Deselected));
    }
    // The reports below go before the world: a field focused at the end reports its end of entry
    // while the world is torn down.
    ~InputFieldTest() override
    {
        // The members of this class are destroyed before its base. Clearing the hooks in the
        // destructor's body is the last moment at which the functions and the report list still
        // exist.
        for (EventHook<std::string>* hook :
             {&m_Field->m_OnValueChanged, &m_Field->m_OnSubmit, &m_Field->m_OnEndEdit, &m_Field->m_OnSelect,
              &m_Field->m_OnDeselect})
        {
            hook->RemoveAllListeners();
        }
    }
    void UseScript()
    {
        auto source = std::make_unique<ScriptedInput>();
        // The plain pointer is taken before the move, because the unique pointer is empty
        // afterwards. The input owns the source from then on, and m_Script stays valid as long as
        // that source is installed.
        m_Script = source.get();
        world.GetInput().SetSource(std::move(source));
    }
    // Number of the frame that the next Step will run. Keys must be scheduled for it or later, and
    // it has to be asked for again after stepping.
    std::uint64_t NextFrame() const { return world.Time().frameCount + 1; }

    InputField* m_Field = nullptr;
    Text* m_Label = nullptr;
    ScriptedInput* m_Script = nullptr;
    // Reports of all five kinds in order of arrival, each with a prefix for its kind and the text
    // it carried.
    std::vector<std::string> m_Reports;
    std::function<void(std::string)> m_Changed = [this](std::string t)
    { m_Reports.push_back("changed:" + t); };
    std::function<void(std::string)> m_Submitted = [this](std::string t)
    { m_Reports.push_back("submit:" + t); };
    std::function<void(std::string)> m_Ended = [this](std::string t) { m_Reports.push_back("end:" + t); };
    std::function<void(std::string)> m_Selected = [this](std::string t)
    { m_Reports.push_back("select:" + t); };
    std::function<void(std::string)> m_Deselected = [this](std::string t)
    { m_Reports.push_back("deselect:" + t); };
};

// Runs a table of edits against one field that is never focused: the editing methods work without
// focus, which matters only for keys. An anchor equal to the caret means that nothing is selected
// at the end.
TEST_F(InputFieldTest, EditingSequencesGiveTextCaretAndSelection)
{
    using Edit = std::function<void(InputField&)>;
    struct Case
    {
        const char* name;
        std::string start;
        // Zero means no limit. The limit counts a surrogate pair as more than one, so with "abc"
        // and a limit of 4 the pair is refused whole and not cut in two.
        std::int32_t limit;
        InputFieldContentType type;
        std::vector<Edit> edits;
        std::string text;
        std::int32_t anchor;
        std::int32_t caret;
    };
    // The text is captured by value, since the edit runs long after this call has returned.
    auto insert = [](std::string s) { return Edit([s](InputField& f) { f.InsertText(s); }); };
    const Edit back = [](InputField& f) { f.Backspace(); };
    const Edit del = [](InputField& f) { f.DeleteForward(); };
    const Edit left = [](InputField& f) { f.MoveLeft(false); };
    const Edit shiftLeft = [](InputField& f) { f.MoveLeft(true); };
    const Edit right = [](InputField& f) { f.MoveRight(false); };
    const Edit home = [](InputField& f) { f.MoveTextStart(false); };
    const Edit end = [](InputField& f) { f.MoveTextEnd(false); };
    const Edit all = [](InputField& f) { f.SelectAll(); };
    using T = InputFieldContentType;
    // Two rows traced: "abcd" with the caret moved from 4 to 2 loses b to backspace, then c to
    // delete, leaving "ad" with the caret at 1. In "hello" two shifted steps select "lo", and "p!"
    // takes its place. A selection is removed before the limit is applied, which is why a full
    // field still accepts "xy" over a selected "abc". In number fields unfit characters are
    // skipped one by one, so "-1a2.3-" becomes "-123".
    const std::vector<Case> cases = {
        {"typing appends at the caret", "", 0, T::Standard, {insert("ab"), insert("c")}, "abc", 3, 3},
        {"insert in the middle", "ac", 0, T::Standard, {end, left, insert("b")}, "abc", 2, 2},
        {"backspace and delete", "abcd", 0, T::Standard, {end, left, left, back, del}, "ad", 1, 1},
        {"backspace at the start does nothing", "ab", 0, T::Standard, {home, back}, "ab", 0, 0},
        {"delete at the end does nothing", "ab", 0, T::Standard, {end, del}, "ab", 2, 2},
        {"shift-left selects, typing replaces",
         "hello",
         0,
         T::Standard,
         {end, shiftLeft, shiftLeft, insert("p!")},
         "help!",
         5,
         5},
        {"left collapses a selection to its start",
         "hello",
         0,
         T::Standard,
         {end, shiftLeft, shiftLeft, left},
         "hello",
         3,
         3},
        {"right collapses to its end", "hello", 0, T::Standard, {all, right}, "hello", 5, 5},
        {"select all then backspace empties", "hello", 0, T::Standard, {all, back}, "", 0, 0},
        {"the limit cuts an insert", "ab", 4, T::Standard, {end, insert("cdef")}, "abcd", 4, 4},
        {"a full field takes nothing more", "abc", 3, T::Standard, {end, insert("x")}, "abc", 3, 3},
        {"replacing a selection in a full field", "abc", 3, T::Standard, {all, insert("xy")}, "xy", 2, 2},
        {"integers: digits and a leading minus", "", 0, T::IntegerNumber, {insert("-1a2.3-")}, "-123", 4, 4},
        {"integers: no digit before the minus", "-5", 0, T::IntegerNumber, {home, insert("7")}, "-5", 0, 0},
        {"decimals: one point", "", 0, T::DecimalNumber, {insert("1.5.2")}, "1.52", 4, 4},
        {"alphanumeric: letters and digits", "", 0, T::Alphanumeric, {insert("a b-3")}, "ab3", 3, 3},
        {"control characters are dropped", "", 0, T::Standard, {insert("a\tb\nc")}, "abc", 3, 3},
        {"a surrogate pair moves and deletes as one",
         "a\xF0\x9F\x98\x80",
         0,
         T::Standard,
         {end, left},
         "a\xF0\x9F\x98\x80",
         1,
         1},
        {"backspace over a pair", "a\xF0\x9F\x98\x80", 0, T::Standard, {end, back}, "a", 1, 1},
        {"a pair that does not fit the limit",
         "abc",
         4,
         T::Standard,
         {end, insert("\xF0\x9F\x98\x80")},
         "abc",
         3,
         3},
    };
    for (const Case& c : cases)
    {
        // The field is shared by the cases, so limit and type are set before the start text;
        // otherwise that text would be set under the rules of the previous case.
        m_Field->m_CharacterLimit = c.limit;
        m_Field->m_ContentType = c.type;
        m_Field->SetTextWithoutNotify(c.start);
        // Gives each case the same starting caret, whatever the case before left behind.
        m_Field->SetCaretPosition(0);
        for (const Edit& e : c.edits)
        {
            e(*m_Field);
        }
        EXPECT_EQ(m_Field->GetText(), c.text) << c.name;
        EXPECT_EQ(m_Field->GetSelectionAnchorPosition(), c.anchor) << c.name;
        EXPECT_EQ(m_Field->GetCaretPosition(), c.caret) << c.name;
        EXPECT_EQ(m_Label->GetText(), c.text) << c.name << ": the label shows the text";
    }
}

TEST_F(InputFieldTest, SetTextCutsToTheLimitAndReportsOnlyChanges)
{
    m_Field->m_CharacterLimit = 3;
    m_Field->SetText("abcdef");
    EXPECT_EQ(m_Field->GetText(), "abc");
    // The text is already "abc", so this call adds no report.
    m_Field->SetText("abc");
    m_Field->m_ReadOnly = true;
    m_Field->InsertText("x");
    m_Field->Backspace();
    EXPECT_EQ(m_Field->GetText(), "abc") << "a read-only field is not edited";
    // One entry for the whole test, and it carries the text after the cut, not the six characters
    // passed in.
    EXPECT_EQ(m_Reports, (std::vector<std::string>{"changed:abc"}));
}

TEST_F(InputFieldTest, FocusSubmitAndEscapeFromThePhysicalKeyboard)
{
    UseScript();
    Step(); // the field's first frame
    m_Field->SetText("old");
    // Setting the text reported a change that is not part of the sequence under test.
    m_Reports.clear();
    m_Field->ActivateInputField();
    EXPECT_TRUE(m_Field->IsFocused());
    EXPECT_EQ(m_Events->GetCurrentSelectedGameObject(), &m_Field->GetObject());
    EXPECT_EQ(m_Field->GetSelectedText(), "old") << "focus selects the whole text";
    std::uint64_t f = NextFrame();
    // Focus has selected "old", so the typed text replaces it. Three characters typed in one frame
    // give a single change report.
    m_Script->TypeText(f, "new");
    m_Script->TapKey(f + 1, KeyCode::Backspace);
    m_Script->TapKey(f + 3, KeyCode::Return);
    // Runs frames f to f + 3, just far enough for the Return key. The end of entry is reported
    // before the submit.
    Step(4);
    EXPECT_EQ(m_Reports,
              (std::vector<std::string>{"select:old", "changed:new", "changed:ne", "end:ne", "submit:ne"}));
    EXPECT_FALSE(m_Field->IsFocused()) << "a single-line field ends entry on submit";
    EXPECT_EQ(m_Events->GetCurrentSelectedGameObject(), &m_Field->GetObject()) << "and stays selected";

    // Keys reach only a focused field; Escape restores the text it had at focus.
    m_Reports.clear();
    f = NextFrame();
    m_Script->TypeText(f, "ignored");
    Step();
    EXPECT_EQ(m_Field->GetText(), "ne");
    m_Field->ActivateInputField();
    // Activation selects the whole text again. Without this move "xt" would replace "ne" and not
    // extend it to "next".
    m_Field->MoveTextEnd(false);
    f = NextFrame();
    m_Script->TypeText(f, "xt");
    m_Script->TapKey(f + 1, KeyCode::Escape);
    Step(2);
    EXPECT_EQ(m_Field->GetText(), "ne");
    // Escape reports the restored text as a change and then the end of entry, but no submit.
    EXPECT_EQ(m_Reports, (std::vector<std::string>{"changed:next", "changed:ne", "end:ne"}));
    EXPECT_FALSE(m_Field->IsFocused());

    // Selecting something else deselects and ends entry.
    m_Field->ActivateInputField();
    // Cleared after the activation, so the list holds just what losing the selection causes: the
    // end of entry first, then the deselection.
    m_Reports.clear();
    m_Events->SetSelectedGameObject(nullptr);
    EXPECT_EQ(m_Reports, (std::vector<std::string>{"end:ne", "deselect:ne"}));
}

TEST_F(InputFieldTest, MultiLineReturnAddsALineAndTheCaretBlinks)
{
    UseScript();
    m_Field->m_LineType = InputFieldLineType::MultiLineNewline;
    Step();
    m_Field->ActivateInputField();
    std::uint64_t f = NextFrame();
    m_Script->TypeText(f, "a");
    m_Script->TapKey(f + 1, KeyCode::Return);
    m_Script->TypeText(f + 2, "b");
    // Runs the three scheduled frames. Return puts a line break in the text here and the field
    // keeps its focus, unlike the single-line field.
    Step(3, 0.1f);
    EXPECT_EQ(m_Field->GetText(), "a\nb");
    EXPECT_TRUE(m_Field->IsFocused());
    // The blink: on for the first half of each period (1 / 0.85 s), then off.
    m_Field->SetCaretPosition(3);
    EXPECT_TRUE(m_Field->IsCaretVisible());
    // A period is about 1.18 s, its lit half about 0.59 s. For a blink that starts when the caret
    // is set, 0.7 s falls in the dark half and 1.2 s just inside the next lit half.
    Step(1, 0.7f);
    EXPECT_FALSE(m_Field->IsCaretVisible());
    Step(1, 0.5f);
    EXPECT_TRUE(m_Field->IsCaretVisible());
    // The caret was visible a moment ago and no time has passed, so the selection alone hides it.
    m_Field->SelectAll();
    EXPECT_FALSE(m_Field->IsCaretVisible()) << "no caret over a selection";
}

TEST_F(InputFieldTest, ClickFocusesAndPlacesTheCaretNearThePointer)
{
    m_Label->m_FontSize = 20.0f; // fixed metrics: 10 units per character, the label's left edge at -140
    m_Field->SetTextWithoutNotify("abcdef");
    // 31 units from the label's left edge is 3.1 characters, so the nearest gap is 3, at x -140 +
    // 30 = -110. Focus by pointer places the caret and leaves nothing selected, whereas
    // ActivateInputField selects the whole text.
    m_Events->ProcessScreenPointer(0, ScreenPoint({-140.0f + 31.0f, 0.0f}), true);
    EXPECT_TRUE(m_Field->IsFocused());
    EXPECT_EQ(m_Field->GetCaretPosition(), 3);
    EXPECT_FALSE(m_Field->HasSelection());
    EXPECT_FLOAT_EQ(m_Field->GetCaretX(3), -110.0f);
    m_Events->ProcessScreenPointer(0, ScreenPoint({-140.0f + 31.0f, 0.0f}), false);
    // The field reaches only 20 units up from the centre, so a press at y 250 misses it.
    m_Events->ProcessScreenPointer(0, ScreenPoint({0.0f, 250.0f}), true);
    EXPECT_FALSE(m_Field->IsFocused()) << "a press elsewhere takes the focus away";
}

} // namespace
