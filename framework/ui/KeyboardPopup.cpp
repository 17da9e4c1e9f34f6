/*
 * Runs the on-screen keyboard: each key or chosen suggestion changes one UTF-8 string,
 * m_CurrentText, which is then copied into the bound input field and used to pick the layout and
 * the suggestions. Opening with a field goes through Open, which binds the field, takes its text
 * and copies the candidate list; keys then go through ProcessInput, while whole texts go through
 * SetText. KeyboardInput starts this from a scene by way of KeyboardHelperObject, which forwards
 * to the keyboard in s_Instance. The free functions at the top handle text by code point, so that
 * no step cuts a multi-byte character in half. KeyboardInputEvent is separate and only watches
 * physical keys.
 */
#include "framework/ui/KeyboardPopup.h"

#include "framework/ui/StaticDataAssets.h"
#include "platform/core/UnicodeCategory.h"
#include "platform/core/Utf16.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"
#include "platform/ui/EventSystem.h"

namespace Corvane::UI
{

namespace
{

// The code point that starts at byte `i` and its length; a bad byte reads as itself.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length)
{
    // `i` must lie inside the text. The high bits of the first byte give the sequence length; a
    // stray continuation byte, or a byte that can start no sequence, counts as one. The length
    // returned is at least 1, so loops that step by it always move on.
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t expected = b0 < 0x80           ? 1
                           : (b0 >> 5) == 0x6  ? 2
                           : (b0 >> 4) == 0xe  ? 3
                           : (b0 >> 3) == 0x1e ? 4
                                               : 1;
    // A sequence cut off by the end of the text is read as a single byte, which keeps the loop
    // below from reading past the end.
    if (i + expected > text.size())
    {
        expected = 1;
    }
    if (expected == 1)
    {
        length = 1;
        return b0;
    }
    // The mask keeps the payload bits of the first byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four. For C3 A9, C3 gives 3, and (3 << 6) | 0x29 gives 0xE9, "é".
    char32_t c = b0 & (0x7fu >> expected);
    for (std::size_t k = 1; k < expected; ++k)
    {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xc0) != 0x80)
        {
            length = 1;
            return b0;
        }
        c = (c << 6) | (b & 0x3fu);
    }
    length = expected;
    return c;
}

// The byte offset where the last code point of `text` starts.
std::size_t LastCharacterStart(std::string_view text)
{
    // The text must not be empty, or the subtraction wraps round. The walk steps back over
    // continuation bytes, but no further than four bytes from the end, the longest sequence. For
    // 61 E2 82 AC ("a€") it goes from 3 to 2 to 1 and stops at E2.
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80 && text.size() - i < 4)
    {
        --i;
    }
    return i;
}

// The last code point, or nothing for empty text. When the sequence found does not reach exactly
// to the end, as in 'a' followed by a lone 0x80, the final byte is returned by itself.
std::optional<char32_t> LastCharacter(std::string_view text)
{
    if (text.empty())
    {
        return std::nullopt;
    }
    std::size_t length = 1;
    const std::size_t start = LastCharacterStart(text);
    const char32_t c = DecodeAt(text, start, length);
    return start + length == text.size() ? c : static_cast<char32_t>(static_cast<unsigned char>(text.back()));
}

// Only category Lu counts, so title-case letters and letters of scripts without case are not upper
// case.
bool IsUpper(char32_t c)
{
    return Platform::GetUnicodeCategory(c) == Platform::UnicodeCategory::Lu;
}

// Wider than the digits 0 to 9: letter numbers such as "Ⅷ" and other numbers such as "½" count
// too.
bool IsNumeric(char32_t c)
{
    const Platform::UnicodeCategory category = Platform::GetUnicodeCategory(c);
    return category == Platform::UnicodeCategory::Nd || category == Platform::UnicodeCategory::Nl ||
           category == Platform::UnicodeCategory::No;
}

// Lower case for ASCII, Latin-1 and the Greek and Cyrillic capitals; others stay as they are.
char32_t ToLower(char32_t c)
{
    // In these ranges the small letter lies 0x20 above the capital: 'A' 0x41 becomes 0x61, and
    // U+0410 becomes U+0430. 0xD7 is the multiplication sign and 0x3A2 is unassigned, so both are
    // left out.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    {
        return c + 0x20;
    }
    // This Cyrillic block has its small letters 0x50 higher: U+0401 becomes U+0451.
    if (c >= 0x400 && c <= 0x40F)
    {
        return c + 0x50;
    }
    return c;
}

// Whether `text` in lower case has `query` in lower case at byte `at`.
bool FoldedMatchAt(std::string_view text, std::size_t at, std::string_view query)
{
    // Both sides are compared one code point at a time and each moves on by its own length. An
    // empty query matches anywhere; a text that runs out before the query does not match.
    std::size_t i = at;
    std::size_t j = 0;
    while (j < query.size())
    {
        if (i >= text.size())
        {
            return false;
        }
        std::size_t li = 1;
        std::size_t lj = 1;
        if (ToLower(DecodeAt(text, i, li)) != ToLower(DecodeAt(query, j, lj)))
        {
            return false;
        }
        i += li;
        j += lj;
    }
    return true;
}

// Tries a match at each character start, never in the middle of a sequence. The final return
// matters only for an empty text, which contains just the empty query.
bool FoldedContains(std::string_view text, std::string_view query)
{
    for (std::size_t i = 0; i < text.size();)
    {
        if (FoldedMatchAt(text, i, query))
        {
            return true;
        }
        std::size_t length = 1;
        DecodeAt(text, i, length);
        i += length;
    }
    return query.empty();
}

// Only ASCII white space counts, so a no-break space makes the text non-blank. Empty text is
// blank.
bool IsBlank(std::string_view text)
{
    for (const char c : text)
    {
        if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
        {
            return false;
        }
    }
    return true;
}

// An unset reference is skipped, so a keyboard without one of its layouts or buttons still works
// with the rest.
void SetActive(const Platform::Ref<Platform::SceneObject>& object, bool active)
{
    if (Platform::SceneObject* o = object.Get())
    {
        o->SetActive(active);
    }
}

} // namespace

// Reserves room up front so that ordinary lists do not reallocate while typing. The capacities are
// not limits: 100 candidates are all kept, and the vector grows.
KeyboardPopup::KeyboardPopup()
{
    m_CurrentAutoCompleteOptions.reserve(kSuggestionCapacity);
    m_AllAutoCompleteOptions.reserve(kCandidateCapacity);
}

void KeyboardPopup::OnCreate()
{
    s_Instance = this;
}

// --- Opening and closing -------------------------------------------------------------------

void KeyboardPopup::ShowAlphanumericKeyboard()
{
    // The forms without arguments invoke the hooks and show the panel, nothing more. The bound
    // field, the text, the input type and the candidates stay as the last Open or edit left them.
    m_OnAlphanumericKeyboardSelected.Invoke();
    SetShown(true);
}

void KeyboardPopup::ShowIntegerKeyboard()
{
    // The shared numeric hook comes before the specific one, so a listener on the second can
    // refine what the first set up. Open keeps the same order.
    m_OnNumericKeyboardSelected.Invoke();
    m_OnIntegerKeyboardSelected.Invoke();
    SetShown(true);
}

void KeyboardPopup::ShowDecimalKeyboard()
{
    m_OnNumericKeyboardSelected.Invoke();
    m_OnDecimalKeyboardSelected.Invoke();
    SetShown(true);
}

void KeyboardPopup::ShowAlphanumericKeyboard(Platform::InputField* inputField,
                                             const std::vector<std::string>* options)
{
    Open(KeyboardInputType::Alphanumeric, inputField, options);
}

void KeyboardPopup::ShowIntegerKeyboard(Platform::InputField* inputField,
                                        const std::vector<std::string>* options)
{
    Open(KeyboardInputType::Integers, inputField, options);
}

void KeyboardPopup::ShowDecimalKeyboard(Platform::InputField* inputField,
                                        const std::vector<std::string>* options)
{
    Open(KeyboardInputType::Decimals, inputField, options);
}

void KeyboardPopup::Open(KeyboardInputType type, Platform::InputField* inputField,
                         const std::vector<std::string>* options)
{
    // Field and type are set before anything else because SetText reads both: the type decides
    // whether the layout follows the text, and the field receives the text. A null field opens the
    // keyboard on empty text.
    m_CurrentInputField = inputField;
    m_CurrentInputType = type;
    const std::string fieldText = inputField ? inputField->GetText() : std::string();
    if (type == KeyboardInputType::Alphanumeric)
    {
        m_CurrentText = fieldText;
        SetText(m_CurrentText);
        m_OnAlphanumericKeyboardSelected.Invoke();
    }
    else
    {
        // Numbers skip SetText: the numerical layout is chosen outright and the field is not
        // written back, so only the preview needs filling.
        MoveToNumericalKeyboard();
        m_CurrentText = fieldText;
        if (Platform::Text* preview = m_PreviewOutput.Get())
        {
            preview->m_Text = m_CurrentText;
        }
        m_OnNumericKeyboardSelected.Invoke();
        if (type == KeyboardInputType::Integers)
        {
            m_OnIntegerKeyboardSelected.Invoke();
        }
        else
        {
            m_OnDecimalKeyboardSelected.Invoke();
        }
    }
    SetShown(true);
    // SetText in the first branch has already worked out suggestions, but from the previous
    // candidates. The list must be replaced and assessed again here, or the slots would show
    // entries meant for another field.
    TakeCandidates(options);
    AssessAutoCompleteOptions();
}

void KeyboardPopup::TakeCandidates(const std::vector<std::string>* options)
{
    // Given its own list, clearing first would destroy the source, so it is kept as it is. A null
    // list leaves no candidates, and those of an earlier opening do not linger.
    if (options == &m_AllAutoCompleteOptions)
    {
        return;
    }
    m_AllAutoCompleteOptions.clear();
    if (options)
    {
        m_AllAutoCompleteOptions.insert(m_AllAutoCompleteOptions.end(), options->begin(), options->end());
    }
}

// Only the visibility changes. Field, text and candidates are kept, so a later
// ShowAlphanumericKeyboard() without arguments brings them back.
void KeyboardPopup::Hide()
{
    SetShown(false);
}

void KeyboardPopup::SetShown(bool shown)
{
    // The flag is recorded even when no popup manager is set.
    m_IsShown = shown;
    if (PopupManager* popup = m_PopupManager.Get())
    {
        popup->SetShown(shown);
    }
}

// --- Keys ----------------------------------------------------------------------------------

void KeyboardPopup::PlayClick()
{
    if (Platform::AudioSource* source = m_AudioHelper.Get())
    {
        // Without a clip of its own the keyboard leaves the source's clip alone and plays that
        // one.
        if (Platform::AudioClip* clip = m_ButtonClickAudio.Get())
        {
            source->m_Clip = clip;
        }
        source->Play();
    }
}

void KeyboardPopup::InputKeyClicked(const std::string& inputValue)
{
    PlayClick();
    ProcessInput(inputValue);
}

// The special keys share ProcessInput with ordinary ones through bracketed tokens, so a key whose
// own text is exactly "[DELETE]" acts as delete. The click belongs to these handlers; calling
// ProcessInput directly is silent.
void KeyboardPopup::DeleteClicked()
{
    PlayClick();
    ProcessInput("[DELETE]");
}

void KeyboardPopup::ReturnClicked()
{
    PlayClick();
    ProcessInput("[RETURN]");
}

void KeyboardPopup::SpaceClicked()
{
    PlayClick();
    ProcessInput("[SPACE]");
}

void KeyboardPopup::AutoCompleteOptionClicked(Platform::Text* textComponent)
{
    PlayClick();
    // A copy: setting the text refreshes the slots, this label among them.
    const std::string chosen = textComponent ? textComponent->GetText() : std::string();
    // The suggestion replaces the whole text and is not appended to it. A null label gives an
    // empty string and so empties the text. m_OnKeyboardTextUpdated is not invoked on this path;
    // listeners get m_OnReceivedAutoCompleteOption instead.
    SetText(chosen);
    m_OnReceivedAutoCompleteOption.Invoke(chosen);
}

void KeyboardPopup::ClearText()
{
    // The suggestion slots are not refreshed and no hook is invoked. The field keeps its text
    // until the next key, when ProcessInput writes m_CurrentText over it.
    m_CurrentText.clear();
    if (Platform::Text* preview = m_PreviewOutput.Get())
    {
        preview->m_Text.clear();
    }
    MoveToUppercaseKeyboard();
}

void KeyboardPopup::SetText(const std::string& text)
{
    // Open passes m_CurrentText itself, in which case there is nothing to copy.
    if (&text != &m_CurrentText)
    {
        m_CurrentText = text;
    }
    // Only free text moves the layout. Empty text shows capitals for a first letter, a capital is
    // followed by small letters, and a number keeps the numerical layout: "" gives uppercase, "R"
    // and "Room" lowercase, "Room 4" numerical.
    if (m_CurrentInputType == KeyboardInputType::Alphanumeric)
    {
        const auto last = LastCharacter(m_CurrentText);
        if (!last)
        {
            MoveToUppercaseKeyboard();
        }
        else if (IsUpper(*last))
        {
            MoveToLowercaseKeyboard();
        }
        else if (IsNumeric(*last))
        {
            MoveToNumericalKeyboard();
        }
        else
        {
            MoveToLowercaseKeyboard();
        }
    }
    // Suggestions are computed from m_CurrentText, so this must follow the assignment above. The
    // field is written without being selected, which leaves the current selection to the caller.
    AssessAutoCompleteOptions();
    WriteToField(false);
    if (Platform::Text* preview = m_PreviewOutput.Get())
    {
        preview->m_Text = m_CurrentText;
    }
}

void KeyboardPopup::ProcessInput(const std::string& input)
{
    if (input == "[DELETE]")
    {
        // Removes a whole code point, so "é" goes in one press although it takes two bytes. The
        // test for empty text is needed because LastCharacterStart requires at least one byte.
        if (!m_CurrentText.empty())
        {
            m_CurrentText.erase(LastCharacterStart(m_CurrentText));
        }
        const auto last = LastCharacter(m_CurrentText);
        // The layout follows what is now last. Deleting from "Hi 5" leaves "Hi " and shows
        // capitals for a new word; deleting again leaves "Hi" and shows small letters.
        if (!last || *last == U' ')
        {
            MoveToUppercaseKeyboard();
        }
        else if (Platform::IsLetter(Platform::GetUnicodeCategory(*last)))
        {
            MoveToLowercaseKeyboard();
        }
        else
        {
            MoveToNumericalKeyboard();
        }
    }
    else if (input == "[RETURN]")
    {
        // A line break is added only where the field takes one. Elsewhere the text stays the same,
        // but the steps at the end still run.
        if (IsFieldMultiLine())
        {
            m_CurrentText.push_back('\n');
            MoveToUppercaseKeyboard();
        }
    }
    else if (input == "[SPACE]")
    {
        if (!IsFieldFull())
        {
            m_CurrentText.push_back(' ');
            MoveToUppercaseKeyboard();
        }
    }
    else if (!IsFieldFull())
    {
        if (m_CurrentInputType == KeyboardInputType::Decimals)
        {
            // Refuses a second decimal point: "1.5" stays "1.5", while "1" becomes "1.". The test
            // looks for a key whose text is exactly ".".
            if (!(input == "." && m_CurrentText.find('.') != std::string::npos))
            {
                m_CurrentText.append(input);
            }
        }
        else
        {
            m_CurrentText.append(input);
            std::size_t length = 1;
            // One capital and then small letters, as in a name. The empty test comes first because
            // DecodeAt reads a byte at once; the length it returns is not needed here.
            if (!input.empty() && IsUpper(DecodeAt(input, 0, length)))
            {
                MoveToLowercaseKeyboard();
            }
        }
    }
    // Reached by every key, including one that changed nothing, so the field is selected again and
    // the hook is invoked each time. The hook comes last, when listeners can already see the new
    // field text and suggestions.
    WriteToField(true);
    AssessAutoCompleteOptions();
    m_OnKeyboardTextUpdated.Invoke(m_CurrentText);
}

// --- The field -----------------------------------------------------------------------------

void KeyboardPopup::WriteToField(bool selectField)
{
    // Without a bound field the keyboard still edits m_CurrentText, and only this copy is skipped.
    Platform::InputField* field = m_CurrentInputField.Get();
    if (!field)
    {
        return;
    }
    field->SetText(m_CurrentText);
    if (!selectField)
    {
        return;
    }
    if (Platform::EventSystem* events = Platform::EventSystem::GetCurrent())
    {
        events->SetSelectedGameObject(&field->GetObject());
    }
    // The caret is moved only in an active field, whereas the text and the selection are set
    // either way.
    if (field->GetObject().IsActiveInHierarchy())
    {
        field->MoveTextEnd(false);
    }
}

bool KeyboardPopup::IsFieldFull() const
{
    const Platform::InputField* field = m_CurrentInputField.Get();
    // A limit of 0 means no limit, and without a field nothing is ever full.
    if (!field || field->GetCharacterLimit() == 0)
    {
        return false;
    }
    // Counts UTF-16 units and not bytes: "é" counts 1, but a character beyond U+FFFF counts 2, so
    // two of those fill a limit of 4. The comparison is >= because the field may already hold more
    // than the limit.
    return Platform::Utf16Length(field->GetText()) >= static_cast<std::size_t>(field->GetCharacterLimit());
}

bool KeyboardPopup::IsFieldMultiLine() const
{
    const Platform::InputField* field = m_CurrentInputField.Get();
    return field && field->GetLineType() == Platform::InputFieldLineType::MultiLineNewline;
}

// --- Layouts and suggestions ---------------------------------------------------------------

void KeyboardPopup::MoveToUppercaseKeyboard()
{
    // Exactly one of the three layouts is left active. The two return buttons record which letter
    // layout was last in use, here the uppercase one, so that the numerical layout can lead back
    // to it.
    SetActive(m_UppercaseKeyboardParent, true);
    SetActive(m_LowercaseKeyboardParent, false);
    SetActive(m_NumericalKeyboardParent, false);
    SetActive(m_ReturnToLowercaseButton, false);
    SetActive(m_ReturnToUppercaseButton, true);
}

void KeyboardPopup::MoveToLowercaseKeyboard()
{
    SetActive(m_LowercaseKeyboardParent, true);
    SetActive(m_UppercaseKeyboardParent, false);
    SetActive(m_NumericalKeyboardParent, false);
    SetActive(m_ReturnToLowercaseButton, true);
    SetActive(m_ReturnToUppercaseButton, false);
}

void KeyboardPopup::MoveToNumericalKeyboard()
{
    // The return buttons are deliberately left out here: they keep the state set by the last
    // letter layout, and changing them would lose the way back.
    SetActive(m_NumericalKeyboardParent, true);
    SetActive(m_UppercaseKeyboardParent, false);
    SetActive(m_LowercaseKeyboardParent, false);
}

// Rebuilds the suggestions from m_CurrentText and the candidates, then fills the slots. It must
// run after either of them changes. Comparison ignores case within what ToLower covers, and spaces
// around the query are not trimmed.
void KeyboardPopup::AssessAutoCompleteOptions()
{
    m_CurrentAutoCompleteOptions.clear();
    const std::string_view query = m_CurrentText;
    if (query.empty() || IsBlank(query))
    {
        // With nothing typed yet, the first three candidates serve as a starting offer.
        for (std::size_t i = 0; i < m_AllAutoCompleteOptions.size() && i < 3; ++i)
        {
            m_CurrentAutoCompleteOptions.push_back(m_AllAutoCompleteOptions[i]);
        }
    }
    else
    {
        for (const std::string& candidate : m_AllAutoCompleteOptions)
        {
            if (FoldedMatchAt(candidate, 0, query))
            {
                m_CurrentAutoCompleteOptions.push_back(candidate);
            }
        }
        // Candidates that begin with the query come first; those that hold it elsewhere are added
        // only when there are two or fewer. For "ap" in Apple, Pineapple, Grape, Apricot the
        // result is Apple, Apricot, Pineapple, Grape. With a third prefix match the second pass
        // would not run.
        if (m_CurrentAutoCompleteOptions.size() <= 2)
        {
            for (const std::string& candidate : m_AllAutoCompleteOptions)
            {
                // Leaves out the prefix matches already added, so the second pass does not repeat
                // them.
                if (!FoldedMatchAt(candidate, 0, query) && FoldedContains(candidate, query))
                {
                    m_CurrentAutoCompleteOptions.push_back(candidate);
                }
            }
        }
    }
    for (std::size_t i = 0; i < m_AutoCompleteObjects.size(); ++i)
    {
        const AutoCompleteObject& slot = m_AutoCompleteObjects[i];
        // Slots beyond the suggestions are hidden and keep their old label text. Suggestions
        // beyond the slots stay in the list but are not displayed.
        const bool shown = i < m_CurrentAutoCompleteOptions.size();
        if (shown)
        {
            if (Platform::Text* label = slot.m_TextComponent.Get())
            {
                label->m_Text.assign(m_CurrentAutoCompleteOptions[i]);
            }
        }
        SetActive(slot.m_MainObject, shown);
    }
}

// --- Helper asset --------------------------------------------------------------------------

namespace
{

// Calls `operation` on the live keyboard; nothing without one.
template <auto Operation, class... Args>
void OnLiveKeyboard(Args... args)
{
    if (KeyboardPopup* keyboard = KeyboardPopup::s_Instance.Get())
    {
        (keyboard->*Operation)(args...);
    }
}

using Show = void (KeyboardPopup::*)();
using ShowFor = void (KeyboardPopup::*)(Platform::InputField*, const std::vector<std::string>*);

} // namespace

void KeyboardHelperObject::Hide()
{
    OnLiveKeyboard<&KeyboardPopup::Hide>();
}

void KeyboardHelperObject::ShowAlphanumericKeyboard()
{
    // The cast picks the overload without arguments: an `auto` template parameter cannot choose
    // between functions of the same name. Hide has no overloads and needs none.
    OnLiveKeyboard<static_cast<Show>(&KeyboardPopup::ShowAlphanumericKeyboard)>();
}

void KeyboardHelperObject::ShowIntegerKeyboard()
{
    OnLiveKeyboard<static_cast<Show>(&KeyboardPopup::ShowIntegerKeyboard)>();
}

void KeyboardHelperObject::ShowDecimalKeyboard()
{
    OnLiveKeyboard<static_cast<Show>(&KeyboardPopup::ShowDecimalKeyboard)>();
}

void KeyboardHelperObject::ShowAlphanumericKeyboard(Platform::InputField* inputField,
                                                    const std::vector<std::string>* options)
{
    // Both pointers are passed straight on. The list has to last only for this call, since
    // TakeCandidates copies it.
    OnLiveKeyboard<static_cast<ShowFor>(&KeyboardPopup::ShowAlphanumericKeyboard)>(inputField, options);
}

void KeyboardHelperObject::ShowIntegerKeyboard(Platform::InputField* inputField,
                                               const std::vector<std::string>* options)
{
    OnLiveKeyboard<static_cast<ShowFor>(&KeyboardPopup::ShowIntegerKeyboard)>(inputField, options);
}

void KeyboardHelperObject::ShowDecimalKeyboard(Platform::InputField* inputField,
                                               const std::vector<std::string>* options)
{
    OnLiveKeyboard<static_cast<ShowFor>(&KeyboardPopup::ShowDecimalKeyboard)>(inputField, options);
}

// --- Descriptions --------------------------------------------------------------------------

void AutoCompleteObject::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<AutoCompleteObject>("Corvane::UI::AutoCompleteObject");
    REFLECT_FIELD(type, m_MainObject);
    REFLECT_FIELD(type, m_TextComponent);
}

void KeyboardPopup::Describe(Platform::TypeRegistry& registry)
{
    // KeyboardInput has a field of this enum too, but its own description does not register it;
    // the names come from here.
    REFLECT_ENUM(registry, "Corvane::UI::KeyboardInputType", KeyboardInputType, Alphanumeric, Integers,
                 Decimals);
    auto type =
        registry.Component<KeyboardPopup>("Corvane::UI::KeyboardPopup").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_AudioHelper);
    REFLECT_FIELD(type, m_ButtonClickAudio);
    REFLECT_FIELD(type, m_PopupManager);
    REFLECT_FIELD(type, m_LowercaseKeyboardParent);
    REFLECT_FIELD(type, m_NumericalKeyboardParent);
    REFLECT_FIELD(type, m_UppercaseKeyboardParent);
    REFLECT_FIELD(type, m_ReturnToLowercaseButton);
    REFLECT_FIELD(type, m_ReturnToUppercaseButton);
    REFLECT_FIELD(type, m_PreviewOutput);
    REFLECT_FIELD(type, m_AutoCompleteObjects);
    REFLECT_FIELD(type, m_OnAlphanumericKeyboardSelected);
    REFLECT_FIELD(type, m_OnDecimalKeyboardSelected);
    REFLECT_FIELD(type, m_OnIntegerKeyboardSelected);
    REFLECT_FIELD(type, m_OnNumericKeyboardSelected);
    REFLECT_FIELD(type, m_OnKeyboardTextUpdated);
    REFLECT_FIELD(type, m_OnReceivedAutoCompleteOption);
    REFLECT_FIELD(type, m_CurrentInputField);
    REFLECT_FIELD(type, m_CurrentText);
    REFLECT_FIELD(type, m_CurrentInputType);
    // Worked out while running and so kept out of authored data: the suggestions by
    // AssessAutoCompleteOptions, the candidates by TakeCandidates, the flag by SetShown.
    REFLECT_NOT_AUTHORED(type, m_CurrentAutoCompleteOptions);
    REFLECT_NOT_AUTHORED(type, m_AllAutoCompleteOptions);
    REFLECT_NOT_AUTHORED(type, m_IsShown);
    // Only the forms without arguments are offered by name. Those taking a field and a list are
    // reached from C++, as in KeyboardInput::Dispatch.
    REFLECT_OVERLOAD(type, ShowAlphanumericKeyboard, void());
    REFLECT_OVERLOAD(type, ShowIntegerKeyboard, void());
    REFLECT_OVERLOAD(type, ShowDecimalKeyboard, void());
    REFLECT_OPERATION(type, Hide);
    REFLECT_OPERATION(type, InputKeyClicked);
    REFLECT_OPERATION(type, DeleteClicked);
    REFLECT_OPERATION(type, ReturnClicked);
    REFLECT_OPERATION(type, SpaceClicked);
    REFLECT_OPERATION(type, AutoCompleteOptionClicked);
    REFLECT_OPERATION(type, ClearText);
    REFLECT_OPERATION(type, SetText);
    REFLECT_OPERATION(type, ProcessInput);
    REFLECT_OPERATION(type, MoveToUppercaseKeyboard);
    REFLECT_OPERATION(type, MoveToLowercaseKeyboard);
    REFLECT_OPERATION(type, MoveToNumericalKeyboard);
    REFLECT_OPERATION(type, AssessAutoCompleteOptions);
}

void KeyboardHelperObject::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<KeyboardHelperObject>("Corvane::UI::KeyboardHelperObject").Base<Platform::DataAsset>();
    REFLECT_OPERATION(type, Hide);
    REFLECT_OVERLOAD(type, ShowAlphanumericKeyboard, void());
    REFLECT_OVERLOAD(type, ShowIntegerKeyboard, void());
    REFLECT_OVERLOAD(type, ShowDecimalKeyboard, void());
}

} // namespace Corvane::UI

// --- KeyboardInput and KeyboardInputEvent --------------------------------------------------

void KeyboardInput::ShowKeyboard(Corvane::DataObjects::StaticStringArray* options)
{
    // The strings are gathered in a member, whose reserved room is reused at each opening. Without
    // an asset the list goes on empty, which also clears the keyboard's earlier candidates.
    m_AutoCompleteOptions.clear();
    if (options)
    {
        m_AutoCompleteOptions.insert(m_AutoCompleteOptions.end(), options->m_Strings.begin(),
                                     options->m_Strings.end());
    }
    Dispatch(m_AutoCompleteOptions);
}

void KeyboardInput::ShowKeyboard(const std::vector<std::string>& options)
{
    // Passes the caller's list directly and leaves m_AutoCompleteOptions untouched.
    Dispatch(options);
}

void KeyboardInput::Dispatch(const std::vector<std::string>& options)
{
    Corvane::UI::KeyboardHelperObject* helper = m_KeyboardHelper.Get();
    if (!helper)
    {
        return;
    }
    // There is no default case, so a value outside the three opens nothing. The list is passed by
    // address and, as long as a keyboard is live, copied before the call returns.
    switch (m_InputType)
    {
    case Corvane::UI::KeyboardInputType::Alphanumeric:
        helper->ShowAlphanumericKeyboard(m_InputField.Get(), &options);
        break;
    case Corvane::UI::KeyboardInputType::Integers:
        helper->ShowIntegerKeyboard(m_InputField.Get(), &options);
        break;
    case Corvane::UI::KeyboardInputType::Decimals:
        helper->ShowDecimalKeyboard(m_InputField.Get(), &options);
        break;
    }
}

void KeyboardInputEvent::OnFrame()
{
    Platform::Input& input = GetWorld().GetInput();
    // The size is read again on each pass and the key is copied before any hook runs, so a hook
    // that changes the list cannot push the index past its end.
    for (std::size_t i = 0; i < m_KeyCodesToListenFor.size(); ++i)
    {
        const Platform::KeyCode key = m_KeyCodesToListenFor[i];
        // A key that went down and up within one frame invokes only m_OnKeyDown. The hooks do not
        // say which key it was, and two listed keys pressed together invoke the hook twice.
        if (input.GetKeyDown(key))
        {
            m_OnKeyDown.Invoke();
        }
        else if (input.GetKeyUp(key))
        {
            m_OnKeyUp.Invoke();
        }
    }
}

void KeyboardInput::Describe(Platform::TypeRegistry& registry)
{
    // Registered without a namespace because both of these classes are declared outside
    // Corvane::UI.
    auto type = registry.Component<KeyboardInput>("KeyboardInput").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_InputField);
    REFLECT_FIELD(type, m_KeyboardHelper);
    REFLECT_FIELD(type, m_InputType);
    REFLECT_NOT_AUTHORED(type, m_AutoCompleteOptions);
    REFLECT_OVERLOAD(type, ShowKeyboard, void(Corvane::DataObjects::StaticStringArray*));
}

void KeyboardInputEvent::Describe(Platform::TypeRegistry& registry)
{
    using Platform::KeyCode;
    // The key names are registered here for m_KeyCodesToListenFor. A key code missing from this
    // list has no name in the registry.
    REFLECT_ENUM(registry, "Platform::KeyCode", KeyCode, None, Escape, Return, Space, Backspace, Tab, Delete,
                 BackQuote, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, UpArrow, DownArrow,
                 LeftArrow, RightArrow, PageUp, PageDown, Home, End, Alpha0, Alpha1, Alpha2, Alpha3, Alpha4,
                 Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R,
                 S, T, U, V, W, X, Y, Z, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Mouse0, Mouse1,
                 Mouse2);
    auto type = registry.Component<KeyboardInputEvent>("KeyboardInputEvent").Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_KeyCodesToListenFor);
    REFLECT_FIELD(type, m_OnKeyDown);
    REFLECT_FIELD(type, m_OnKeyUp);
}
