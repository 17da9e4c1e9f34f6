#pragma once
// A single-line (or multi-line) text input field.
//
// The field's text lives in m_Text and is shown by m_TextComponent (m_Placeholder shows while
// the text is empty). Focus: selecting the field (a click, Select(), ActivateInputField())
// starts text entry; while focused, the keys of the physical keyboard edit it each frame:
// typed characters, Backspace, Delete, Left/Right, Home/End (with Shift to extend the
// selection), Ctrl+A, Return (submit, or a new line in a multi-line field) and Escape (the text
// goes back to what it was at focus, and entry ends). An on-screen keyboard edits it through
// the same public operations (InsertText, Backspace, ...), focused or not.
//
// Positions (caret, selection anchor and focus) and the character limit count 16-bit code
// units, 0 .. the text's length; a selection is the text between anchor and focus.
//
// Reports, each with the whole text: m_OnValueChanged after every change, m_OnSubmit when
// Return submits, m_OnEndEdit when text entry ends, m_OnSelect / m_OnDeselect when the field
// becomes or stops being the dispatcher's selection.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/event/EventHook.h"
#include "platform/ui/Widgets.h"

namespace Platform
{

class Input;

enum class InputFieldLineType : std::int32_t
{
    SingleLine,       // Return submits
    MultiLineSubmit,  // wraps, Return submits
    MultiLineNewline, // Return starts a new line
};

enum class InputFieldContentType : std::int32_t
{
    Standard,      // any text (new lines only in a multi-line field)
    IntegerNumber, // digits, with a minus sign first
    DecimalNumber, // digits and one '.', with a minus sign first
    Alphanumeric,  // letters and digits
};

class InputField : public Selectable
{
public:
    static void Describe(TypeRegistry& registry);

    Ref<Text> m_TextComponent; // shows the text
    Ref<Text> m_Placeholder;   // shown while the text is empty
    std::string m_Text;
    std::int32_t m_CharacterLimit = 0; // 16-bit code units; 0: no limit
    InputFieldContentType m_ContentType = InputFieldContentType::Standard;
    InputFieldLineType m_LineType = InputFieldLineType::SingleLine;
    bool m_ReadOnly = false;
    bool m_ShouldActivateOnSelect = true; // selection starts text entry
    float m_CaretBlinkRate = 0.85f;       // blinks per second; 0: a steady caret
    float m_CaretWidth = 1.0f;            // in the text's units
    Colour m_CaretColour{0.2f, 0.2f, 0.2f, 1.0f};
    Colour m_SelectionColour{0.66f, 0.81f, 1.0f, 0.75f};
    EventHook<std::string> m_OnValueChanged;
    EventHook<std::string> m_OnSubmit;
    EventHook<std::string> m_OnEndEdit;
    EventHook<std::string> m_OnSelect;
    EventHook<std::string> m_OnDeselect;

    // --- Text ----------------------------------------------------------------------------
    const std::string& GetText() const { return m_Text; }
    // Sets the text (cut to the character limit); m_OnValueChanged when it changed. The caret
    // and selection are kept inside the new text.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    // The character limit is reached: no further character can be inserted.
    bool IsFull() const;
    bool IsMultiLine() const { return m_LineType != InputFieldLineType::SingleLine; }
    void SetCharacterLimit(std::int32_t limit) { m_CharacterLimit = limit < 0 ? 0 : limit; }
    std::int32_t GetCharacterLimit() const { return m_CharacterLimit; }
    InputFieldLineType GetLineType() const { return m_LineType; }

    // --- Focus ---------------------------------------------------------------------------
    bool IsFocused() const { return m_Focused; }
    // Selects the field and starts text entry, with the whole text selected.
    void ActivateInputField();
    // Ends text entry (m_OnEndEdit); the field stays selected.
    void DeactivateInputField();

    // --- Caret and selection -------------------------------------------------------------
    std::int32_t GetCaretPosition() const { return m_Focus; }
    // Moves the caret there (clamped) without selecting.
    void SetCaretPosition(std::int32_t position);
    std::int32_t GetSelectionAnchorPosition() const { return m_Anchor; }
    std::int32_t GetSelectionFocusPosition() const { return m_Focus; }
    // Selects from `anchor` to `focus` (clamped); the caret is at `focus`.
    void SetSelection(std::int32_t anchor, std::int32_t focus);
    bool HasSelection() const { return m_Anchor != m_Focus; }
    std::string GetSelectedText() const;
    void SelectAll();
    // Caret to the start / end of the text; `shift` extends the selection instead.
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    // One code point left / right; without `shift` a selection collapses to its edge.
    void MoveLeft(bool shift);
    void MoveRight(bool shift);

    // --- Editing (the physical keyboard, an on-screen keyboard, code) --------------------
    // Each does nothing in a read-only field. InsertText replaces the selection with the
    // characters of `utf8` that the content type allows, up to the character limit.
    void InsertText(std::string_view utf8);
    void Backspace();     // the selection, or the code point before the caret
    void DeleteForward(); // the selection, or the code point after the caret
    // m_OnSubmit with the text; a single-line field also ends text entry.
    void Submit();

    // One frame of the physical keyboard, as a focused field takes it in OnFrame.
    void ProcessInput(const Input& input);

    // Whether the caret shows now (focused, no selection, and in the blink's on phase).
    bool IsCaretVisible() const;
    // The caret's x in the text component's rectangle, for a caret at `position`.
    float GetCaretX(std::int32_t position) const;

    std::uint32_t HandledMessages() const override { return Selectable::HandledMessages() | kPointerClick; }
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnSelect(const BaseEventData& eventData) override;
    void OnDeselect(const BaseEventData& eventData) override;

protected:
    void OnDisable() override;

private:
    void OnFrame() override;
    void Edit(std::u16string& text, std::u16string_view insert);
    void Commit(std::u16string text, std::int32_t caret);
    bool Allows(char16_t unit, const std::u16string& text, std::size_t at) const;
    std::int32_t Length() const;
    void Clamp();
    void UpdateVisuals();

    bool m_Focused = false;
    std::int32_t m_Anchor = 0;
    std::int32_t m_Focus = 0;
    std::string m_TextAtFocus; // restored by Escape
    float m_BlinkTime = 0.0f;
    Ref<SceneObject> m_CaretObject;
    Ref<SceneObject> m_SelectionObject;
};

} // namespace Platform
