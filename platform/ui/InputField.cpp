/*
 * Turns keyboard input and pointer presses into edits of a UTF-8 string, and shows a caret and a
 * selection as child objects of the label. The offsets m_Anchor and m_Focus count UTF-16 units, so
 * editing converts the text to UTF-16, changes it there and converts it back. Insertions and
 * deletions go through Edit, which filters and limits, then Commit, which stores, redraws and
 * notifies. OnFrame feeds in the keyboard only while the field is focused; focus starts from
 * selection or a press and ends in DeactivateInputField, which raises the end-edit event.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

#include "platform/core/Utf16.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextMetrics.h"

namespace Platform
{

namespace
{

// The first unit of a two-unit character: U+1F600 is stored as D83D DE00, and D83D is the high
// half. The caret and the edits use these tests to treat such a pair as one step.
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

bool IsAsciiLetter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

// The line height the renderer uses for a font size of 1.
constexpr float kLineHeightEm = 1.16f;

} // namespace

// --- Text ----------------------------------------------------------------------------------

std::int32_t InputField::Length() const
{
    // Counted in UTF-16 units, not in the bytes of m_Text, to match the caret offsets and
    // m_CharacterLimit.
    return static_cast<std::int32_t>(Utf16Length(m_Text));
}

// Keeps both ends of the selection within 0..Length(). It must follow a change of text: with a
// shorter text, a stale offset would make substr in GetSelectedText throw.
void InputField::Clamp()
{
    const std::int32_t length = Length();
    m_Anchor = std::clamp(m_Anchor, 0, length);
    m_Focus = std::clamp(m_Focus, 0, length);
}

void InputField::SetTextWithoutNotify(const std::string& text)
{
    std::u16string units = ToUtf16(text);
    // A limit of 0 or less means no limit. Only the length is enforced on this path; the content
    // type is checked in Edit.
    if (m_CharacterLimit > 0 && units.size() > static_cast<std::size_t>(m_CharacterLimit))
    {
        units = std::u16string(Utf16Prefix(units, static_cast<std::size_t>(m_CharacterLimit)));
        m_Text = ToUtf8(units);
    }
    else
    {
        m_Text = text;
    }
    Clamp();
    UpdateVisuals();
}

void InputField::SetText(const std::string& text)
{
    // Compared after the limit has been applied: with a limit of 3 and "abc" stored, setting
    // "abcd" stores "abc" again and raises no event.
    const std::string before = m_Text;
    SetTextWithoutNotify(text);
    if (m_Text != before)
    {
        m_OnValueChanged.Invoke(m_Text);
    }
}

bool InputField::IsFull() const
{
    return m_CharacterLimit > 0 && Length() >= m_CharacterLimit;
}

// --- Focus ---------------------------------------------------------------------------------

void InputField::ActivateInputField()
{
    EventSystem* events = EventSystem::GetCurrent();
    // Selecting the object can call OnSelect, which calls back into this method and may start
    // entry itself. That is why m_Focused is tested only afterwards.
    if (events && events->GetCurrentSelectedGameObject() != &GetObject())
    {
        events->SetSelectedGameObject(&GetObject()); // OnSelect starts entry when it should
    }
    if (!m_Focused)
    {
        m_Focused = true;
        // Kept so that Escape can put this text back.
        m_TextAtFocus = m_Text;
        m_BlinkTime = 0.0f;
        // Also redraws through SetSelection. m_Focused is already true here, which UpdateVisuals
        // requires before it creates the caret and selection objects.
        SelectAll();
    }
}

void InputField::DeactivateInputField()
{
    // Makes repeated calls harmless: Submit ends entry, and a later deselect or disable comes here
    // again without a second end-edit event.
    if (!m_Focused)
    {
        return;
    }
    // Cleared before the event, so a listener that calls back finds the field already out of
    // entry.
    m_Focused = false;
    m_Anchor = m_Focus;
    UpdateVisuals();
    m_OnEndEdit.Invoke(m_Text);
}

void InputField::OnSelect(const BaseEventData& eventData)
{
    Selectable::OnSelect(eventData);
    m_OnSelect.Invoke(m_Text);
    // Selection alone does not start entry when m_ShouldActivateOnSelect is off; a press still
    // does, through OnPointerDown.
    if (m_ShouldActivateOnSelect && !m_Focused && IsInteractable())
    {
        ActivateInputField();
    }
}

void InputField::OnDeselect(const BaseEventData& eventData)
{
    // Ends entry first, so listeners get end-edit before the deselect event.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
    m_OnDeselect.Invoke(m_Text);
}

void InputField::OnDisable()
{
    DeactivateInputField();
    Selectable::OnDisable();
}

// --- Caret and selection -------------------------------------------------------------------

void InputField::SetCaretPosition(std::int32_t position)
{
    m_Focus = m_Anchor = position;
    Clamp();
    // Restarts the blink in its visible half, so the caret shows at once after a move.
    m_BlinkTime = 0.0f;
    UpdateVisuals();
}

void InputField::SetSelection(std::int32_t anchor, std::int32_t focus)
{
    m_Anchor = anchor;
    m_Focus = focus;
    Clamp();
    UpdateVisuals();
}

std::string InputField::GetSelectedText() const
{
    const std::u16string units = ToUtf16(m_Text);
    // The anchor lies after the focus when a selection was extended leftwards, so the two are put
    // in order first.
    const auto from = static_cast<std::size_t>(std::min(m_Anchor, m_Focus));
    const auto to = static_cast<std::size_t>(std::max(m_Anchor, m_Focus));
    return ToUtf8(std::u16string_view(units).substr(from, to - from));
}

void InputField::SelectAll()
{
    SetSelection(0, Length());
}

// Goes to the start of the whole text, not of the current line. With shift the anchor stays put,
// which extends the selection.
void InputField::MoveTextStart(bool shift)
{
    m_Focus = 0;
    if (!shift)
    {
        m_Anchor = 0;
    }
    m_BlinkTime = 0.0f;
    UpdateVisuals();
}

void InputField::MoveTextEnd(bool shift)
{
    m_Focus = Length();
    if (!shift)
    {
        m_Anchor = m_Focus;
    }
    m_BlinkTime = 0.0f;
    UpdateVisuals();
}

void InputField::MoveLeft(bool shift)
{
    // Without shift, an existing selection collapses to its left edge instead of moving one
    // further: anchor 2 and focus 5 both become 2.
    if (!shift && HasSelection())
    {
        m_Focus = m_Anchor = std::min(m_Anchor, m_Focus);
    }
    else if (m_Focus > 0)
    {
        const std::u16string units = ToUtf16(m_Text);
        // Steps over a surrogate pair as a whole: with one letter followed by a pair, the caret
        // goes from 3 to 1, not into the middle at 2.
        m_Focus -= (m_Focus >= 2 && IsLowSurrogate(units[static_cast<std::size_t>(m_Focus - 1)]) &&
                    IsHighSurrogate(units[static_cast<std::size_t>(m_Focus - 2)]))
                       ? 2
                       : 1;
        if (!shift)
        {
            m_Anchor = m_Focus;
        }
    }
    m_BlinkTime = 0.0f;
    UpdateVisuals();
}

void InputField::MoveRight(bool shift)
{
    const std::int32_t length = Length();
    // The mirror of MoveLeft: a selection collapses to its right edge.
    if (!shift && HasSelection())
    {
        m_Focus = m_Anchor = std::max(m_Anchor, m_Focus);
    }
    else if (m_Focus < length)
    {
        const std::u16string units = ToUtf16(m_Text);
        m_Focus +=
            (m_Focus + 1 < length && IsHighSurrogate(units[static_cast<std::size_t>(m_Focus)])) ? 2 : 1;
        if (!shift)
        {
            m_Anchor = m_Focus;
        }
    }
    m_BlinkTime = 0.0f;
    UpdateVisuals();
}

// --- Editing -------------------------------------------------------------------------------

bool InputField::Allows(char16_t unit, const std::u16string& text, std::size_t at) const
{
    // A newline needs both the newline line type and the Standard content type, so Return in a
    // multi-line number field inserts nothing.
    if (unit == u'\n')
    {
        return m_LineType == InputFieldLineType::MultiLineNewline &&
               m_ContentType == InputFieldContentType::Standard;
    }
    // Drops control characters, tab and carriage return among them, whatever the content type.
    if (unit < 0x20 || unit == 0x7F)
    {
        return false;
    }
    switch (m_ContentType)
    {
    case InputFieldContentType::Standard:
        return true;
    case InputFieldContentType::Alphanumeric:
        return IsDigit(unit) || IsAsciiLetter(unit);
    case InputFieldContentType::IntegerNumber:
    case InputFieldContentType::DecimalNumber:
        if (IsDigit(unit))
        {
            // Refuses a digit in front of a leading minus, which would turn "-3" into "5-3".
            return !(at == 0 && !text.empty() && text[0] == u'-');
        }
        if (unit == u'-')
        {
            // A minus goes only at the very start, and only once: "12" can become "-12" but not
            // "1-2".
            return at == 0 && (text.empty() || text[0] != u'-');
        }
        // Allows one decimal point. Edit has already erased the selection from `text`, so a
        // selected point can be replaced by a new one.
        return m_ContentType == InputFieldContentType::DecimalNumber && unit == u'.' &&
               text.find(u'.') == std::u16string::npos;
    }
    return false;
}

// Replaces the selection with the accepted part of `insert` and leaves the caret after it; an
// empty `insert` just deletes. With a limit of 5, "abcd" with "b" selected and "xyz" inserted
// becomes "acd", then "axcd", then "axycd"; "z" no longer fits and the caret ends at 3.
void InputField::Edit(std::u16string& text, std::u16string_view insert)
{
    const auto from = static_cast<std::size_t>(std::min(m_Anchor, m_Focus));
    const auto to = static_cast<std::size_t>(std::max(m_Anchor, m_Focus));
    text.erase(from, to - from);
    std::size_t at = from;
    for (std::size_t i = 0; i < insert.size();)
    {
        const std::size_t width =
            (IsHighSurrogate(insert[i]) && i + 1 < insert.size() && IsLowSurrogate(insert[i + 1])) ? 2 : 1;
        // Stops at the first character that does not fit. The width counts a pair as two units, so
        // a pair is never cut in half by the limit.
        if (m_CharacterLimit > 0 && text.size() + width > static_cast<std::size_t>(m_CharacterLimit))
        {
            break;
        }
        // Allows judges single units, so pairs are decided here and pass only in Standard fields.
        // Rejected characters are skipped and the rest goes on: "1a2" enters an integer field as
        // "12". Each test sees the text built so far, so "1.2.3" enters an empty decimal field as
        // "1.23".
        if (width == 2 ? m_ContentType == InputFieldContentType::Standard : Allows(insert[i], text, at))
        {
            text.insert(at, insert.substr(i, width));
            at += width;
        }
        i += width;
    }
    m_Anchor = m_Focus = static_cast<std::int32_t>(at);
}

void InputField::Commit(std::u16string text, std::int32_t caret)
{
    std::string utf8 = ToUtf8(text);
    // Compared before m_Text is replaced, so an edit whose characters were all refused moves the
    // caret but raises no event.
    const bool changed = utf8 != m_Text;
    m_Text = std::move(utf8);
    m_Anchor = m_Focus = caret;
    Clamp();
    m_BlinkTime = 0.0f;
    UpdateVisuals();
    // Notifies last, when text, caret and visuals agree, because a listener may read or change the
    // field.
    if (changed)
    {
        m_OnValueChanged.Invoke(m_Text);
    }
}

void InputField::InsertText(std::string_view utf8)
{
    // An empty string still goes on when there is a selection, and then deletes it.
    if (m_ReadOnly || (utf8.empty() && !HasSelection()))
    {
        return;
    }
    std::u16string text = ToUtf16(m_Text);
    Edit(text, ToUtf16(utf8));
    // Edit leaves the new caret in m_Focus, so it has to run before this call reads it.
    Commit(std::move(text), m_Focus);
}

void InputField::Backspace()
{
    if (m_ReadOnly)
    {
        return;
    }
    std::u16string text = ToUtf16(m_Text);
    if (!HasSelection())
    {
        if (m_Focus == 0)
        {
            return;
        }
        const auto at = static_cast<std::size_t>(m_Focus);
        const std::size_t width =
            (at >= 2 && IsLowSurrogate(text[at - 1]) && IsHighSurrogate(text[at - 2])) ? 2 : 1;
        // Selects the character before the caret, so that Edit erases it like any selection. A
        // caret at 3 behind a pair puts the anchor at 1, and units 1 and 2 go.
        m_Anchor = static_cast<std::int32_t>(at - width);
    }
    Edit(text, {});
    Commit(std::move(text), m_Focus);
}

void InputField::DeleteForward()
{
    if (m_ReadOnly)
    {
        return;
    }
    std::u16string text = ToUtf16(m_Text);
    if (!HasSelection())
    {
        const auto at = static_cast<std::size_t>(m_Focus);
        if (at >= text.size())
        {
            return;
        }
        const std::size_t width = (IsHighSurrogate(text[at]) && at + 1 < text.size()) ? 2 : 1;
        // Selects the character after the caret for Edit to erase; the caret itself stays where it
        // was.
        m_Anchor = static_cast<std::int32_t>(at + width);
    }
    Edit(text, {});
    Commit(std::move(text), m_Focus);
}

void InputField::Submit()
{
    // Ends entry first, so end-edit is raised before submit.
    DeactivateInputField();
    m_OnSubmit.Invoke(m_Text);
}

void InputField::ProcessInput(const Input& input)
{
    const bool shift = input.GetKey(KeyCode::LeftShift) || input.GetKey(KeyCode::RightShift);
    const bool control = input.GetKey(KeyCode::LeftControl) || input.GetKey(KeyCode::RightControl);
    // Characters typed while control is held are not inserted, so Ctrl+A selects everything
    // without replacing it by a letter.
    if (!control && !input.GetInputString().empty())
    {
        InsertText(input.GetInputString());
    }
    if (control && input.GetKeyDown(KeyCode::A))
    {
        SelectAll();
    }
    if (input.GetKeyDown(KeyCode::Backspace))
    {
        Backspace();
    }
    if (input.GetKeyDown(KeyCode::Delete))
    {
        DeleteForward();
    }
    if (input.GetKeyDown(KeyCode::LeftArrow))
    {
        MoveLeft(shift);
    }
    if (input.GetKeyDown(KeyCode::RightArrow))
    {
        MoveRight(shift);
    }
    if (input.GetKeyDown(KeyCode::Home))
    {
        MoveTextStart(shift);
    }
    if (input.GetKeyDown(KeyCode::End))
    {
        MoveTextEnd(shift);
    }
    if (input.GetKeyDown(KeyCode::Escape))
    {
        // Restores the text before ending entry, so the end-edit event carries the restored text.
        // The return keeps a Return pressed in the same frame from submitting.
        SetText(m_TextAtFocus);
        DeactivateInputField();
        return;
    }
    if (input.GetKeyDown(KeyCode::Return))
    {
        // Both other line types submit on Return.
        if (m_LineType == InputFieldLineType::MultiLineNewline)
        {
            InsertText("\n");
        }
        else
        {
            Submit();
        }
    }
}

void InputField::OnFrame()
{
    if (!m_Focused)
    {
        return;
    }
    // A field that stops being interactable during entry loses its focus before it takes more
    // input.
    if (!IsInteractable())
    {
        DeactivateInputField();
        return;
    }
    ProcessInput(GetWorld().GetInput());
    m_BlinkTime += GetWorld().Time().unscaledDeltaTime;
    // Only the alpha changes from frame to frame, so the full layout is not redone. If the input
    // just ended entry, IsCaretVisible is false and the caret is hidden here.
    if (Image* caret = m_CaretObject ? m_CaretObject->GetComponent<Image>() : nullptr)
    {
        caret->m_Colour.a = IsCaretVisible() ? m_CaretColour.a : 0.0f;
    }
}

bool InputField::IsCaretVisible() const
{
    if (!m_Focused || HasSelection())
    {
        return false;
    }
    // A rate of 0 or less means a steady caret, and also keeps the division below from dividing by
    // zero.
    if (m_CaretBlinkRate <= 0.0f)
    {
        return true;
    }
    const float period = 1.0f / m_CaretBlinkRate;
    // The time within the current period; the caret shows in the first half. At 2 blinks per
    // second the period is 0.5: a time of 1.3 gives a phase of 0.3, past 0.25, so it is hidden.
    const float phase = m_BlinkTime - period * static_cast<float>(static_cast<int>(m_BlinkTime / period));
    return phase < period * 0.5f;
}

// --- Placement -----------------------------------------------------------------------------

float InputField::GetCaretX(std::int32_t position) const
{
    const Text* label = m_TextComponent.Get();
    if (!label)
    {
        return 0.0f;
    }
    const std::u16string units = ToUtf16(m_Text);
    const auto at =
        static_cast<std::size_t>(std::clamp(position, 0, static_cast<std::int32_t>(units.size())));
    std::size_t lineStart = 0;
    if (at > 0)
    {
        // Searches from at - 1, so a newline at the caret itself still ends the current line. In
        // "ab\ncd", offset 2 is the end of the first line and offset 3 the start of the second.
        // The test for at > 0 keeps the subtraction from wrapping.
        const std::size_t newline = units.rfind(u'\n', at - 1);
        lineStart = newline == std::u16string::npos ? 0 : newline + 1;
    }
    std::size_t lineEnd = units.find(u'\n', at);
    lineEnd = lineEnd == std::u16string::npos ? units.size() : lineEnd;
    const std::u16string_view view(units);
    const float prefix = MeasureLineWidth(ToUtf8(view.substr(lineStart, at - lineStart)), label->m_FontSize);
    // The whole line's width is needed too, because centred and right-aligned lines start at a
    // place that depends on it.
    const float width =
        MeasureLineWidth(ToUtf8(view.substr(lineStart, lineEnd - lineStart)), label->m_FontSize);
    Rect box{0.0f, 0.0f, 0.0f, 0.0f};
    if (const auto* rect = label->GetObject().GetComponent<RectTransform>())
    {
        box = rect->GetRect();
    }
    // The alignment values run row by row, three columns to a row: the remainder is the column
    // here, and the quotient is the row in UpdateVisuals. Value 4 is the middle column of the
    // middle row.
    switch (static_cast<int>(label->m_Alignment) % 3)
    {
    case 0:
        return box.x + prefix;
    case 1:
        return box.x + box.width * 0.5f - width * 0.5f + prefix;
    default:
        return box.XMax() - width + prefix;
    }
}

void InputField::UpdateVisuals()
{
    Text* label = m_TextComponent.Get();
    if (label && label->m_Text != m_Text)
    {
        label->SetText(m_Text);
    }
    if (Text* placeholder = m_Placeholder.Get())
    {
        const bool show = m_Text.empty();
        if (placeholder->IsEnabled() != show)
        {
            placeholder->SetEnabled(show);
        }
    }
    // The text and placeholder are updated even while inactive; the caret and selection need a
    // label and an active object.
    if (!label || !GetObject().IsActiveInHierarchy())
    {
        return;
    }
    SceneObject& labelObject = label->GetObject();
    // Created on the first focus and then reused, so a field that is never entered has no extra
    // objects.
    if (!m_CaretObject && m_Focused)
    {
        m_SelectionObject = GetWorld().CreateObject("Selection", &labelObject);
        // This pivot makes the position mean the left edge and the vertical middle of the line, as
        // the placement below assumes.
        m_SelectionObject->AddComponent<RectTransform>()->m_Pivot = {0.0f, 0.5f};
        // Keeps pointer raycasts from hitting the highlight instead of the field; the caret is set
        // the same way.
        m_SelectionObject->AddComponent<Image>()->m_RaycastTarget = false;
        m_CaretObject = GetWorld().CreateObject("Caret", &labelObject);
        m_CaretObject->AddComponent<RectTransform>()->m_Pivot = {0.0f, 0.5f};
        m_CaretObject->AddComponent<Image>()->m_RaycastTarget = false;
    }
    if (!m_CaretObject || !m_SelectionObject)
    {
        return;
    }
    const float lineHeight = label->m_FontSize * kLineHeightEm;
    Rect box{0.0f, 0.0f, 0.0f, 0.0f};
    if (const auto* rect = labelObject.GetComponent<RectTransform>())
    {
        box = rect->GetRect();
    }
    const int row = static_cast<int>(label->m_Alignment) / 3;
    std::size_t lines = 1;
    std::size_t caretLine = 0;
    const std::u16string units = ToUtf16(m_Text);
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        if (units[i] == u'\n')
        {
            ++lines;
            caretLine += i < static_cast<std::size_t>(m_Focus) ? 1 : 0;
        }
    }
    const float block = static_cast<float>(lines) * lineHeight;
    // The top edge of the text block for top, middle and bottom rows. Two lines of 11.6 in the
    // middle of a box from -20 to 20 start at 11.6, so a caret on the second line is centred at
    // 11.6 - 1.5 * 11.6 = -5.8.
    const float top =
        row == 0 ? box.YMax() : (row == 1 ? box.y + box.height * 0.5f + block * 0.5f : box.y + block);
    const float y = top - (static_cast<float>(caretLine) + 0.5f) * lineHeight;

    const float caretX = GetCaretX(m_Focus);
    m_CaretObject->SetLocalPosition({caretX, y, 0.0f});
    m_CaretObject->GetComponent<RectTransform>()->m_SizeDelta = {m_CaretWidth, lineHeight};
    if (Image* caret = m_CaretObject->GetComponent<Image>())
    {
        caret->m_Colour = m_CaretColour;
        caret->m_Colour.a = IsCaretVisible() ? m_CaretColour.a : 0.0f;
    }
    const float anchorX = GetCaretX(m_Anchor);
    // The anchor may be on either side of the caret, so the smaller x is the left edge and the
    // absolute difference the width.
    m_SelectionObject->SetLocalPosition({std::min(anchorX, caretX), y, 0.0f});
    m_SelectionObject->GetComponent<RectTransform>()->m_SizeDelta = {std::abs(caretX - anchorX), lineHeight};
    if (Image* selection = m_SelectionObject->GetComponent<Image>())
    {
        selection->m_Colour = m_SelectionColour;
        // Hidden through alpha; the object stays in place for the next selection.
        selection->m_Colour.a = m_Focused && HasSelection() ? m_SelectionColour.a : 0.0f;
    }
}

void InputField::OnPointerDown(const PointerEventData& eventData)
{
    Selectable::OnPointerDown(eventData);
    if (!IsInteractable())
    {
        return;
    }
    // Has to come before the caret is placed: starting entry selects all the text, and
    // SetCaretPosition then collapses that to the pressed point. When the point cannot be found,
    // the full selection remains.
    ActivateInputField();
    Vec2 local{0.0f};
    const Text* label = m_TextComponent.Get();
    if (!label || !UiRaycast::ToLocalPoint(label->GetObject(), eventData, local))
    {
        return;
    }
    // The caret goes to the code point boundary nearest the pointer, on the first line.
    const std::u16string units = ToUtf16(m_Text);
    std::int32_t best = 0;
    // Offset 0 is the first candidate, so empty text works. Later ones must be strictly nearer:
    // with carets at 0, 6 and 12 and the pointer at 8, the distances 8, 2 and 4 choose offset 1.
    float bestDistance = std::abs(GetCaretX(0) - local.x);
    for (std::size_t i = 1; i <= units.size() && units[i - 1] != u'\n'; ++i)
    {
        // An offset before a low surrogate would put the caret inside a pair.
        if (i < units.size() && IsLowSurrogate(units[i]))
        {
            continue;
        }
        const float distance = std::abs(GetCaretX(static_cast<std::int32_t>(i)) - local.x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<std::int32_t>(i);
        }
    }
    SetCaretPosition(best);
}

// Registers settings, text, events and callable operations under their names. Entry state such as
// the caret offsets, the focus flag and the blink time is not registered.
void InputField::Describe(TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "InputFieldLineType", InputFieldLineType, SingleLine, MultiLineSubmit,
                 MultiLineNewline);
    REFLECT_ENUM(registry, "InputFieldContentType", InputFieldContentType, Standard, IntegerNumber,
                 DecimalNumber, Alphanumeric);
    auto type = registry.Component<InputField>("InputField").Base<Selectable>();
    REFLECT_FIELD(type, m_TextComponent);
    REFLECT_FIELD(type, m_Placeholder);
    REFLECT_FIELD(type, m_Text);
    REFLECT_FIELD(type, m_CharacterLimit);
    REFLECT_FIELD(type, m_ContentType);
    REFLECT_FIELD(type, m_LineType);
    REFLECT_FIELD(type, m_ReadOnly);
    REFLECT_FIELD(type, m_ShouldActivateOnSelect);
    REFLECT_FIELD(type, m_CaretBlinkRate);
    REFLECT_FIELD(type, m_CaretWidth);
    REFLECT_FIELD(type, m_CaretColour);
    REFLECT_FIELD(type, m_SelectionColour);
    REFLECT_FIELD(type, m_OnValueChanged);
    REFLECT_FIELD(type, m_OnSubmit);
    REFLECT_FIELD(type, m_OnEndEdit);
    REFLECT_FIELD(type, m_OnSelect);
    REFLECT_FIELD(type, m_OnDeselect);
    REFLECT_OPERATION(type, SetText);
    REFLECT_OPERATION(type, ActivateInputField);
    REFLECT_OPERATION(type, DeactivateInputField);
    REFLECT_OPERATION(type, SelectAll);
    REFLECT_OPERATION(type, Submit);
}

} // namespace Platform
