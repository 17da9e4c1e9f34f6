#pragma once
// The on-screen keyboard: a panel that edits the text of one input field at a time, with an
// uppercase, a lowercase and a numerical layout that follow the text by themselves, free text,
// integer and decimal input (one decimal point), and completion suggestions from a candidate
// list given when it opens. Every key plays a click.
//
// The most recently created keyboard is the one used (s_Instance); KeyboardHelperObject lets
// authored hooks reach it, and KeyboardInput opens it for the field beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Hooks.h"
#include "framework/ui/PopupManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/scene/DataAsset.h"
#include "platform/scene/SceneComponent.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Widgets.h"

namespace Corvane::DataObjects
{
class StaticStringArray;
}

namespace Corvane::UI
{

enum class KeyboardInputType : std::int32_t
{
    Alphanumeric = 0,
    Integers = 1,
    Decimals = 2,
};

// One suggestion slot: its object is active while it shows a suggestion.
class AutoCompleteObject
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::SceneObject> m_MainObject;
    Platform::Ref<Platform::Text> m_TextComponent;
};

class KeyboardPopup final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    static constexpr std::size_t kSuggestionCapacity = 32;
    static constexpr std::size_t kCandidateCapacity = 64;

    // --- Authored ----------------------------------------------------------------------------
    Platform::Ref<Platform::AudioSource> m_AudioHelper; // plays the key click
    Platform::Ref<Platform::AudioClip> m_ButtonClickAudio;
    Platform::Ref<PopupManager> m_PopupManager; // slides the panel in and out
    Platform::Ref<Platform::SceneObject> m_LowercaseKeyboardParent;
    Platform::Ref<Platform::SceneObject> m_NumericalKeyboardParent;
    Platform::Ref<Platform::SceneObject> m_UppercaseKeyboardParent;
    Platform::Ref<Platform::SceneObject> m_ReturnToLowercaseButton; // on the numerical layout
    Platform::Ref<Platform::SceneObject> m_ReturnToUppercaseButton; // on the numerical layout
    Platform::Ref<Platform::Text> m_PreviewOutput;
    std::vector<AutoCompleteObject> m_AutoCompleteObjects; // suggestion slots in display order
    Events::VoidEvent m_OnAlphanumericKeyboardSelected;
    Events::VoidEvent m_OnDecimalKeyboardSelected;
    Events::VoidEvent m_OnIntegerKeyboardSelected;
    Events::VoidEvent m_OnNumericKeyboardSelected; // before the integer or decimal hook
    Events::StringEvent m_OnKeyboardTextUpdated;   // the whole text after every key
    Events::StringEvent m_OnReceivedAutoCompleteOption;
    Platform::Ref<Platform::InputField> m_CurrentInputField; // the field being edited
    std::string m_CurrentText;
    KeyboardInputType m_CurrentInputType = KeyboardInputType::Alphanumeric;

    // --- Run-time ----------------------------------------------------------------------------
    std::vector<std::string> m_CurrentAutoCompleteOptions; // the suggestions on offer
    // The candidates given when opened. Copied from the caller's list, so that a caller that
    // goes away leaves nothing dangling.
    std::vector<std::string> m_AllAutoCompleteOptions;
    bool m_IsShown = false; // the panel is shown (the popup manager's target)

    static inline Platform::Ref<KeyboardPopup> s_Instance;

    KeyboardPopup();

    // --- Opening and closing -----------------------------------------------------------------
    void ShowAlphanumericKeyboard();
    void ShowIntegerKeyboard();
    void ShowDecimalKeyboard();
    void ShowAlphanumericKeyboard(Platform::InputField* inputField, const std::vector<std::string>* options);
    void ShowIntegerKeyboard(Platform::InputField* inputField, const std::vector<std::string>* options);
    void ShowDecimalKeyboard(Platform::InputField* inputField, const std::vector<std::string>* options);
    void Hide();

    // --- Keys --------------------------------------------------------------------------------
    void InputKeyClicked(const std::string& inputValue);
    void DeleteClicked();
    void ReturnClicked();
    void SpaceClicked();
    void AutoCompleteOptionClicked(Platform::Text* textComponent);
    // Empties the text and the preview and shows capitals; the field is not touched.
    void ClearText();
    void SetText(const std::string& text);
    // A key's text, or one of "[DELETE]", "[RETURN]" and "[SPACE]".
    void ProcessInput(const std::string& input);

    // --- Layouts and suggestions -------------------------------------------------------------
    void MoveToUppercaseKeyboard();
    void MoveToLowercaseKeyboard();
    void MoveToNumericalKeyboard();
    void AssessAutoCompleteOptions();

protected:
    void OnCreate() override;

private:
    void PlayClick();
    void SetShown(bool shown);
    void Open(KeyboardInputType type, Platform::InputField* inputField,
              const std::vector<std::string>* options);
    void TakeCandidates(const std::vector<std::string>* options);
    // Writes the text into the bound field; with `selectField` also selects it, caret at the end.
    void WriteToField(bool selectField);
    bool IsFieldFull() const;
    bool IsFieldMultiLine() const;
};

// Forwards authored calls to the live keyboard; does nothing without one.
class KeyboardHelperObject final : public Platform::DataAsset
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    void Hide();
    void ShowAlphanumericKeyboard();
    void ShowIntegerKeyboard();
    void ShowDecimalKeyboard();
    void ShowAlphanumericKeyboard(Platform::InputField* inputField, const std::vector<std::string>* options);
    void ShowIntegerKeyboard(Platform::InputField* inputField, const std::vector<std::string>* options);
    void ShowDecimalKeyboard(Platform::InputField* inputField, const std::vector<std::string>* options);
};

} // namespace Corvane::UI

// Opens the keyboard for the input field beside it.
class KeyboardInput final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<Platform::InputField> m_InputField;
    Platform::Ref<Corvane::UI::KeyboardHelperObject> m_KeyboardHelper;
    Corvane::UI::KeyboardInputType m_InputType = Corvane::UI::KeyboardInputType::Alphanumeric;
    std::vector<std::string> m_AutoCompleteOptions; // run-time

    KeyboardInput() { m_AutoCompleteOptions.reserve(Corvane::UI::KeyboardPopup::kCandidateCapacity); }

    // Candidates from the asset's strings (none without an asset).
    void ShowKeyboard(Corvane::DataObjects::StaticStringArray* options);
    void ShowKeyboard(const std::vector<std::string>& options);

private:
    void Dispatch(const std::vector<std::string>& options);
};

// Turns physical key presses into authored hooks: for each listed key, in order, m_OnKeyDown
// when it went down this frame, else m_OnKeyUp when it went up.
class KeyboardInputEvent final : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::KeyCode> m_KeyCodesToListenFor;
    Corvane::Events::VoidEvent m_OnKeyDown;
    Corvane::Events::VoidEvent m_OnKeyUp;

protected:
    void OnFrame() override;
};
