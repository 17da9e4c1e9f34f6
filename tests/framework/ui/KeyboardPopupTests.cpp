/*
 * Drives a KeyboardPopup through its show, layout and key handlers and checks the text, layouts,
 * suggestions, hooks, audio and allocations that result. The fixture builds a complete keyboard
 * from bare scene objects, and the tests then run on that one instance. Press turns key names into
 * handler calls, Layout and Slots turn active flags into values that compare in one line, and the
 * updates list records what the text event reports. Tests that need a bound field, a helper or
 * scripted input create those objects themselves.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ui/KeyboardPopup.h"
#include "framework/ui/StaticDataAssets.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "support/AllocationCounter.h"
#include "support/Fixture.h"

using Corvane::UI::KeyboardHelperObject;
using Corvane::UI::KeyboardInputType;
using Corvane::UI::KeyboardPopup;
using namespace Platform;

namespace
{

class KeyboardPopupTest : public TestSupport::WorldFixture
{
protected:
    KeyboardPopupTest()
    {
        // The root stays inactive until every reference below is set, so nothing the keyboard does
        // on activation can meet a half-wired object.
        SceneObject* o = MakeInactive("Keyboard");
        upper = Make("Upper", o);
        lower = Make("Lower", o);
        numbers = Make("Numbers", o);
        // Both return buttons are children of the numbers parent, and the tests read each button's
        // own flag, which can be checked even while that parent is off.
        toLower = Make("To Lower", numbers);
        toUpper = Make("To Upper", numbers);
        clickSource = o->AddComponent<AudioSource>();
        keyboard = o->AddComponent<KeyboardPopup>();
        keyboard->m_UppercaseKeyboardParent = upper;
        keyboard->m_LowercaseKeyboardParent = lower;
        keyboard->m_NumericalKeyboardParent = numbers;
        keyboard->m_ReturnToLowercaseButton = toLower;
        keyboard->m_ReturnToUppercaseButton = toUpper;
        keyboard->m_AudioHelper = clickSource;
        preview = Make("Preview", o)->AddComponent<Text>();
        keyboard->m_PreviewOutput = preview;
        // The suggestion tests depend on there being exactly three slots: a fourth option has
        // nowhere to show, and with fewer options the spare slots must be hidden.
        for (int i = 0; i < 3; ++i)
        {
            SceneObject* slot = Make("Slot " + std::to_string(i), o);
            keyboard->m_AutoCompleteObjects.push_back({slot, Make("Label", slot)->AddComponent<Text>()});
        }
        o->SetActive(true);
        // The functor is given the address of onUpdated, not a copy. That member has its
        // initializer, so it is already built when this constructor body runs.
        keyboard->m_OnKeyboardTextUpdated.AddListener(Delegate<std::string>::Functor(&onUpdated));
    }

    // Adds one letter per active layout parent, so two layouts left on together give something
    // like "UL" and fail the comparison. A single letter therefore also proves that the other two
    // are off.
    std::string Layout() const
    {
        std::string shown;
        shown += upper->IsActiveSelf() ? "U" : "";
        shown += lower->IsActiveSelf() ? "L" : "";
        shown += numbers->IsActiveSelf() ? "N" : "";
        return shown;
    }
    // Keys as the layouts send them: "[DELETE]", "[SPACE]", "[RETURN]" or a key's text.
    void Press(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys)
        {
            if (key == "[DELETE]")
            {
                keyboard->DeleteClicked();
            }
            else if (key == "[SPACE]")
            {
                keyboard->SpaceClicked();
            }
            else if (key == "[RETURN]")
            {
                keyboard->ReturnClicked();
            }
            else
            {
                // Any other string goes through as key text, including "." and multi-byte
                // characters.
                keyboard->InputKeyClicked(key);
            }
        }
    }
    // Returns the labels of the active slots in slot order. Inactive slots are skipped whatever
    // text their labels hold, so an empty result means that no suggestion is visible.
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> shown;
        for (const auto& slot : keyboard->m_AutoCompleteObjects)
        {
            if (slot.m_MainObject->IsActiveSelf())
            {
                shown.push_back(slot.m_TextComponent->GetText());
            }
        }
        return shown;
    }

    SceneObject* upper = nullptr;
    SceneObject* lower = nullptr;
    SceneObject* numbers = nullptr;
    SceneObject* toLower = nullptr;
    SceneObject* toUpper = nullptr;
    AudioSource* clickSource = nullptr;
    KeyboardPopup* keyboard = nullptr;
    Text* preview = nullptr;
    std::vector<std::string> updates;
    std::function<void(std::string)> onUpdated = [this](const std::string& text) { updates.push_back(text); };
};

// Each row opens its keyboard type, starts from empty text, presses its keys and then compares the
// final text, the layout and the reported updates.
TEST_F(KeyboardPopupTest, KeySequencesGiveTheirTextAndLayout)
{
    struct Case
    {
        KeyboardInputType type;
        std::vector<std::string> keys;
        std::string text;
        std::string layout;
    };
    // In the accented row the text grows to five bytes, two for each accented letter and one for
    // the t. Delete must take both bytes of the last letter, leaving the three bytes of the
    // expected text. In the "A7" row the text goes A, A7, A7b and back to A7, whose last character
    // is a digit, hence the number layout.
    const Case cases[] = {
        // Free text: a capital brings lowercase, a space brings capitals back.
        {KeyboardInputType::Alphanumeric, {"H", "i"}, "Hi", "L"},
        {KeyboardInputType::Alphanumeric, {"H", "i", "[SPACE]"}, "Hi ", "U"},
        {KeyboardInputType::Alphanumeric, {"H", "i", "[SPACE]", "Y"}, "Hi Y", "L"},
        {KeyboardInputType::Alphanumeric, {"a", "[RETURN]"}, "a", "U"}, // single line: return adds nothing
        // Delete picks the layout by the new last character.
        {KeyboardInputType::Alphanumeric, {"A", "7", "b", "[DELETE]"}, "A7", "N"},
        {KeyboardInputType::Alphanumeric, {"A", "b", "[DELETE]"}, "A", "L"},
        {KeyboardInputType::Alphanumeric, {"A", "[SPACE]", "b", "[DELETE]"}, "A ", "U"},
        {KeyboardInputType::Alphanumeric, {"[DELETE]"}, "", "U"},
        {KeyboardInputType::Alphanumeric, {"\xc3\x89", "t", "\xc3\xa9", "[DELETE]"}, "\xc3\x89t", "L"}, // Ét
        // Decimals: one point only, nothing else filtered.
        {KeyboardInputType::Decimals, {"1", ".", "5", "."}, "1.5", "N"},
        {KeyboardInputType::Decimals, {"."}, ".", "N"},
        {KeyboardInputType::Decimals, {"1", "[DELETE]"}, "", "U"},
        // Integers: every key text is appended as it is.
        {KeyboardInputType::Integers, {"1", "x", ".", "2"}, "1x.2", "N"},
        {KeyboardInputType::Integers, {"1", "2", "[DELETE]"}, "1", "N"},
    };
    for (const Case& c : cases)
    {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.text + " / " + c.layout);
        if (c.type == KeyboardInputType::Alphanumeric)
        {
            keyboard->ShowAlphanumericKeyboard(nullptr, nullptr);
        }
        else if (c.type == KeyboardInputType::Integers)
        {
            keyboard->ShowIntegerKeyboard(nullptr, nullptr);
        }
        else
        {
            keyboard->ShowDecimalKeyboard(nullptr, nullptr);
        }
        // The rows share one keyboard, so each clears the text explicitly and carries nothing over
        // from the row before.
        keyboard->ClearText();
        // Numeric rows select the number layout after clearing, so their expected "N" does not
        // depend on what clearing does to the layout.
        if (c.type != KeyboardInputType::Alphanumeric)
        {
            keyboard->MoveToNumericalKeyboard();
        }
        // Opening and clearing may report text as well. Dropping those reports makes the count
        // below cover the pressed keys alone.
        updates.clear();
        Press(c.keys);
        EXPECT_EQ(keyboard->m_CurrentText, c.text);
        EXPECT_EQ(Layout(), c.layout);
        // A key that changes nothing still reports: "1", ".", "5", "." gives four updates, the
        // last two both "1.5". The assertion stops the test on a mismatch, so back() is not
        // reached with an empty list.
        ASSERT_EQ(updates.size(), c.keys.size()); // the whole text after every key
        EXPECT_EQ(updates.back(), c.text);
    }
}

TEST_F(KeyboardPopupTest, LayoutsSwitchTheirReturnKeysAndNumbersKeepThem)
{
    keyboard->MoveToLowercaseKeyboard();
    EXPECT_EQ(Layout(), "L");
    EXPECT_TRUE(toLower->IsActiveSelf());
    EXPECT_FALSE(toUpper->IsActiveSelf());
    keyboard->MoveToNumericalKeyboard(); // the way back leads to lowercase
    EXPECT_EQ(Layout(), "N");
    EXPECT_TRUE(toLower->IsActiveSelf());
    EXPECT_FALSE(toUpper->IsActiveSelf());
    // Going to uppercase swaps the pair of return buttons, so a later move to numbers would lead
    // back to capitals.
    keyboard->MoveToUppercaseKeyboard();
    EXPECT_FALSE(toLower->IsActiveSelf());
    EXPECT_TRUE(toUpper->IsActiveSelf());

    // SetText picks the layout by the last character (free text only).
    const std::pair<std::string, std::string> texts[] = {
        {"", "U"}, {"Ab", "L"}, {"AB", "L"}, {"A1", "N"}, {"A!", "L"}};
    // "Ab" and "AB" both give lowercase: a letter at the end leads there whatever its case. The
    // preview must follow SetText for every row, the empty text included.
    for (const auto& [text, layout] : texts)
    {
        keyboard->SetText(text);
        EXPECT_EQ(Layout(), layout) << text;
        EXPECT_EQ(preview->GetText(), text);
    }
}

TEST_F(KeyboardPopupTest, SuggestionsPreferPrefixesThenContainingMatches)
{
    const std::vector<std::string> candidates = {"Apple", "Apricot", "Banana", "Pineapple"};
    keyboard->ShowAlphanumericKeyboard(nullptr, &candidates);
    EXPECT_EQ(Slots(),
              (std::vector<std::string>{"Apple", "Apricot", "Banana"})); // empty text: the first three
    // Matching ignores case. "ap" starts Apple and Apricot, which is fewer than three, so
    // Pineapple joins after them because it contains the text.
    keyboard->SetText("ap");
    EXPECT_EQ(keyboard->m_CurrentAutoCompleteOptions,
              (std::vector<std::string>{"Apple", "Apricot", "Pineapple"}));
    keyboard->SetText("b");
    EXPECT_EQ(Slots(), std::vector<std::string>{"Banana"});
    keyboard->SetText("B");
    EXPECT_EQ(Slots(), std::vector<std::string>{"Banana"});
    // Text made of spaces alone behaves like empty text and offers the first three candidates,
    // rather than searching for a space.
    keyboard->SetText("   ");
    EXPECT_EQ(Slots().size(), 3u);
    keyboard->SetText("zz");
    EXPECT_TRUE(Slots().empty());

    // Three prefix matches: nothing that merely contains the text is added; extra suggestions
    // beyond the slots are on offer but not shown.
    const std::vector<std::string> many = {"Tab", "Table", "Tablet", "Tabloid", "Stable"};
    keyboard->ShowAlphanumericKeyboard(nullptr, &many);
    // All four names starting with "tab" stay in the option list, though only three fit the slots.
    // Stable contains "tab" too, but is left out because the prefixes already number at least
    // three.
    keyboard->SetText("tab");
    EXPECT_EQ(keyboard->m_CurrentAutoCompleteOptions,
              (std::vector<std::string>{"Tab", "Table", "Tablet", "Tabloid"}));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"Tab", "Table", "Tablet"}));

    // A chosen suggestion becomes the text and is reported.
    std::vector<std::string> chosen;
    std::function<void(std::string)> onChosen = [&](const std::string& text) { chosen.push_back(text); };
    keyboard->m_OnReceivedAutoCompleteOption.AddListener(Delegate<std::string>::Functor(&onChosen));
    // A choice is passed as the label component of the clicked slot. Slot 1 shows Table at this
    // point.
    keyboard->AutoCompleteOptionClicked(keyboard->m_AutoCompleteObjects[1].m_TextComponent.Get());
    EXPECT_EQ(keyboard->m_CurrentText, "Table");
    EXPECT_EQ(chosen, std::vector<std::string>{"Table"});
    // The list is rebuilt for the new text "Table". Tab is too short to match and Tabloid has an o
    // where the e should be, which leaves Table and Tablet as prefixes and Stable as the
    // containing match.
    EXPECT_EQ(Slots(),
              (std::vector<std::string>{"Table", "Tablet", "Stable"})); // two prefixes, so containing too

    // The caller's list may go away: the keyboard kept its own copy.
    {
        // The inner scope destroys the vector before the next SetText searches the list, so a
        // keyboard holding only a pointer would read freed memory.
        std::vector<std::string> temporary = {"Gone"};
        keyboard->ShowAlphanumericKeyboard(nullptr, &temporary);
    }
    keyboard->SetText("g");
    EXPECT_EQ(Slots(), std::vector<std::string>{"Gone"});
    keyboard->ShowAlphanumericKeyboard(nullptr, nullptr); // an absent list: no suggestions
    EXPECT_TRUE(Slots().empty());
}

TEST_F(KeyboardPopupTest, OpeningFiresItsHooksAndEveryKeyClicks)
{
    // The hooks append to one string, which checks their order as well as their number.
    std::string fired;
    std::function<void()> alpha = [&] { fired += "A"; };
    std::function<void()> numeric = [&] { fired += "N"; };
    std::function<void()> integer = [&] { fired += "I"; };
    std::function<void()> decimal = [&] { fired += "D"; };
    keyboard->m_OnAlphanumericKeyboardSelected.AddListener(Delegate<>::Functor(&alpha));
    keyboard->m_OnNumericKeyboardSelected.AddListener(Delegate<>::Functor(&numeric));
    keyboard->m_OnIntegerKeyboardSelected.AddListener(Delegate<>::Functor(&integer));
    keyboard->m_OnDecimalKeyboardSelected.AddListener(Delegate<>::Functor(&decimal));
    keyboard->ShowAlphanumericKeyboard();
    keyboard->ShowIntegerKeyboard();
    keyboard->ShowDecimalKeyboard();
    keyboard->ShowIntegerKeyboard(nullptr, nullptr);
    // The free-text call gives "A". Each numeric call fires the general hook before its own: "NI"
    // for integers, "ND" for decimals, then "NI" again. The overloads with and without arguments
    // fire alike.
    EXPECT_EQ(fired, "ANINDNI");
    EXPECT_TRUE(keyboard->m_IsShown);
    EXPECT_EQ(keyboard->m_CurrentInputType, KeyboardInputType::Integers);
    EXPECT_EQ(Layout(), "N");
    keyboard->Hide();
    EXPECT_FALSE(keyboard->m_IsShown);
    // With a popup manager, showing and hiding set its target.
    auto* popup = Make("Popup")->AddComponent<Corvane::UI::PopupManager>();
    keyboard->m_PopupManager = popup;
    keyboard->ShowDecimalKeyboard();
    EXPECT_TRUE(popup->m_IsShown);
    keyboard->Hide();
    EXPECT_FALSE(popup->m_IsShown);

    EXPECT_FALSE(clickSource->IsPlaying()); // no clip: nothing to play
    AudioClip clip;
    // The clip is short enough for the six steps below to outlast it.
    clip.m_Length = 0.05f;
    keyboard->m_ButtonClickAudio = &clip;
    keyboard->InputKeyClicked("1");
    EXPECT_TRUE(clickSource->IsPlaying());
    EXPECT_EQ(clickSource->m_Clip.Get(), &clip);
    Step(6); // the click ends with its clip
    EXPECT_FALSE(clickSource->IsPlaying());
    // Delete clicks as well: the source had stopped, so playing again can only come from this
    // call.
    keyboard->DeleteClicked();
    EXPECT_TRUE(clickSource->IsPlaying());
    keyboard->m_ButtonClickAudio.Reset();
}

TEST_F(KeyboardPopupTest, ABoundFieldIsWrittenSelectedAndLimited)
{
    auto* events = Make("Events")->AddComponent<EventSystem>();
    SceneObject* fieldObject = Make("Field");
    auto* field = fieldObject->AddComponent<InputField>();
    field->m_TextComponent = Make("Text", fieldObject)->AddComponent<Text>();

    // The integer keyboard on a field holding 12: numbers, the preview 12, the field untouched.
    field->SetText("12");
    // The listener is attached after the field was given "12", so the list records only changes
    // made from here on, and opening the integer keyboard must cause none.
    std::vector<std::string> changes;
    std::function<void(std::string)> onChange = [&](const std::string& text) { changes.push_back(text); };
    field->m_OnValueChanged.AddListener(Delegate<std::string>::Functor(&onChange));
    keyboard->ShowIntegerKeyboard(field, nullptr);
    EXPECT_EQ(Layout(), "N");
    EXPECT_EQ(preview->GetText(), "12");
    EXPECT_TRUE(changes.empty());

    // Keys write the field, select it and put the caret at the end.
    Press({"3"});
    EXPECT_EQ(field->GetText(), "123");
    EXPECT_EQ(events->GetCurrentSelectedGameObject(), fieldObject);
    EXPECT_EQ(field->GetCaretPosition(), 3);
    EXPECT_FALSE(field->HasSelection());
    EXPECT_EQ(preview->GetText(), "12"); // key presses leave the preview alone

    // A limit of 3 with three characters: keys and space do nothing, delete works, and return
    // in a multi-line field still adds a new line.
    field->SetCharacterLimit(3);
    field->m_LineType = InputFieldLineType::MultiLineNewline;
    keyboard->ShowAlphanumericKeyboard(field, nullptr);
    EXPECT_EQ(keyboard->m_CurrentText, "123");
    // The text already has three characters, so both keys are refused at the limit instead of
    // replacing anything.
    Press({"4", "[SPACE]"});
    EXPECT_EQ(keyboard->m_CurrentText, "123");
    // The new line becomes a fourth character, past the limit of 3, and brings capitals back.
    Press({"[RETURN]"});
    EXPECT_EQ(keyboard->m_CurrentText, "123\n");
    EXPECT_EQ(Layout(), "U");
    // The first delete removes the new line and the second the 3, so "123\n" ends as "12" in both
    // the keyboard and the field.
    Press({"[DELETE]", "[DELETE]"});
    EXPECT_EQ(keyboard->m_CurrentText, "12");
    EXPECT_EQ(field->GetText(), "12");
    // A single-line field takes no new line from return.
    field->m_LineType = InputFieldLineType::SingleLine;
    Press({"[RETURN]"});
    EXPECT_EQ(keyboard->m_CurrentText, "12");

    // The free-text keyboard writes the field when it opens and with SetText.
    field->SetCharacterLimit(0);
    // With the limit back at 0, all five characters of Apple reach the field, two more than the
    // old limit of 3.
    keyboard->SetText("Apple");
    EXPECT_EQ(field->GetText(), "Apple");
}

// The helper is never handed the keyboard here. Its calls must find the live one, and must do
// nothing once that is destroyed.
TEST_F(KeyboardPopupTest, HelperAndInputReachTheLiveKeyboardOnly)
{
    KeyboardHelperObject helper;
    // The component is made on an inactive object so that its helper and input type are in place
    // before it wakes.
    auto* input = MakeInactive("Field")->AddComponent<KeyboardInput>();
    input->m_KeyboardHelper = &helper;
    input->m_InputType = KeyboardInputType::Decimals;
    input->GetObject().SetActive(true);
    Corvane::DataObjects::StaticStringArray options;
    options.m_Strings = {"1.5", "2.5"};
    input->ShowKeyboard(&options);
    EXPECT_EQ(keyboard->m_CurrentInputType, KeyboardInputType::Decimals);
    EXPECT_EQ(keyboard->m_AllAutoCompleteOptions, options.m_Strings);
    EXPECT_TRUE(keyboard->m_IsShown);
    helper.Hide();
    EXPECT_FALSE(keyboard->m_IsShown);

    // With the keyboard gone, the helper does nothing.
    world.Destroy(&keyboard->GetObject());
    // The step lets the destruction take effect. From here on the fixture's keyboard pointer must
    // not be used.
    Step();
    EXPECT_FALSE(KeyboardPopup::s_Instance);
    // These two calls have no result to compare: the test passes if they return without touching
    // the destroyed keyboard.
    helper.ShowAlphanumericKeyboard();
    input->ShowKeyboard(std::vector<std::string>{"x"});
}

TEST_F(KeyboardPopupTest, PhysicalKeysFireDownAndUpHooksPerListedKey)
{
    auto source = std::make_unique<ScriptedInput>();
    // The world takes ownership of the source, so a raw pointer is kept for scheduling taps
    // afterwards.
    ScriptedInput* script = source.get();
    world.GetInput().SetSource(std::move(source));
    auto* events = MakeInactive("Keys")->AddComponent<KeyboardInputEvent>();
    events->m_KeyCodesToListenFor = {KeyCode::Return, KeyCode::Space};
    std::string fired;
    std::function<void()> down = [&] { fired += "d"; };
    std::function<void()> up = [&] { fired += "u"; };
    events->m_OnKeyDown.AddListener(Delegate<>::Functor(&down));
    events->m_OnKeyUp.AddListener(Delegate<>::Functor(&up));
    events->GetObject().SetActive(true);
    // Taps are scheduled by frame number, and this is the frame the next Step will run. Each key
    // goes down in that frame and comes up in the following one, so two listed keys give "dd" and
    // then "dduu".
    const std::uint64_t next = world.Time().frameCount + 1;
    script->TapKey(next, KeyCode::Return);
    script->TapKey(next, KeyCode::Space);
    Step();
    EXPECT_EQ(fired, "dd");
    Step();
    EXPECT_EQ(fired, "dduu");
}

TEST_F(KeyboardPopupTest, TypingReusesItsListsAndAnIdleFrameAllocatesNothing)
{
    const std::vector<std::string> candidates = {"Apple", "Apricot", "Banana", "Pineapple"};
    keyboard->ShowAlphanumericKeyboard(nullptr, &candidates);
    // The fixture's listener stores a copy of the text for each key, which could allocate and be
    // counted against the keyboard.
    keyboard->m_OnKeyboardTextUpdated.RemoveAllListeners();
    // Typing once before counting lets the texts and lists reach their working size.
    Press({"A", "p"});
    Step(2);
    {
        TestSupport::AllocationCounter allocations;
        Step(30);
        EXPECT_EQ(allocations.Count(), 0u);
    }
    // The key strings are built before the counter starts, so their own allocations stay out of
    // the count. The keys take the text from "Ap" to "A" and back, both of which it has already
    // held.
    const std::vector<std::string> keys = {"[DELETE]", "p"};
    TestSupport::AllocationCounter allocations;
    Press(keys); // short texts, lists already sized
    EXPECT_EQ(allocations.Count(), 0u);
    // The capacity still equals the constant, so the option list has not outgrown its reserved
    // room.
    EXPECT_EQ(keyboard->m_CurrentAutoCompleteOptions.capacity(), KeyboardPopup::kSuggestionCapacity);
}

} // namespace
