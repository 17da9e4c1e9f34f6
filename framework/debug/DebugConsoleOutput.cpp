/*
 * Fills the console's output rows and hands out their colours. SetMessage starts a row with a
 * repeat count of 1, AddMessage then counts further repeats on that same row, and ToggleMessage
 * filters by the type that SetMessage stored. The colours reach a row as arguments, so the row
 * itself never reads the colour record. Asking for a background colour moves a stored position on,
 * so it should be asked for once per new row.
 */
#include "framework/debug/DebugConsoleOutput.h"

#include <charconv>
#include <stdexcept>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Corvane::DebugConsole
{

Platform::Colour DebugConsoleColours::GetBackgroundColour()
{
    if (m_BackgroundColours.empty())
    {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // The index is a reflected field and the list is public, so either may have changed since the
    // last call; the range is checked before indexing.
    if (m_BackgroundColourIndex < 0 ||
        static_cast<std::size_t>(m_BackgroundColourIndex) >= m_BackgroundColours.size())
    {
        m_BackgroundColourIndex = 0; // the list shrank since the last row
    }
    const Platform::Colour colour = m_BackgroundColours[static_cast<std::size_t>(m_BackgroundColourIndex)];
    ++m_BackgroundColourIndex;
    // Wraps at once, so the stored index is valid for the next call: with three colours and the
    // index at 2, the third colour is returned and 0 is stored.
    if (static_cast<std::size_t>(m_BackgroundColourIndex) >= m_BackgroundColours.size())
    {
        m_BackgroundColourIndex = 0;
    }
    return colour;
}

const Platform::Colour& DebugConsoleColours::GetTextColour(DebugMessageType messageType) const
{
    switch (messageType)
    {
    case DebugMessageType::Log:
        return m_MessageColour;
    case DebugMessageType::Warning:
        return m_WarningColour;
    case DebugMessageType::Error:
        return m_ErrorColour;
    case DebugMessageType::Command:
        return m_CommandColour;
    }
    // The switch handles all four enumerators, so only a value cast from some other number gets
    // here.
    throw std::out_of_range("DebugConsoleColours::GetTextColour: messageType is out of range");
}

void DebugOutputElement::SetMessage(std::string_view text, DebugMessageType messageType,
                                    const Platform::Colour& messageColour,
                                    const Platform::Colour& backgroundColour)
{
    // Stored even when the row has no widgets, because ToggleMessage depends on the type kept
    // here.
    m_Message.Assign(text, messageType);
    if (Platform::Text* label = m_OutputText.Get())
    {
        label->m_Text.assign(text);
        label->SetColour(messageColour);
    }
    if (Platform::Image* background = m_BackgroundPanel.Get())
    {
        background->SetColour(backgroundColour);
    }
    m_MessageCount = 1;
    if (Platform::Text* count = m_MessageCountText.Get())
    {
        // Only hidden: the old digits stay in the text until AddMessage rewrites them.
        count->GetObject().SetActive(false);
    }
}

void DebugOutputElement::AddMessage()
{
    ++m_MessageCount;
    if (Platform::Text* count = m_MessageCountText.Get())
    {
        count->GetObject().SetActive(true);
        // A 32-bit count needs at most 11 characters with its sign, so the conversion cannot run
        // out of room and its error is ignored. No terminator is written, so the end pointer
        // bounds the text; the first repeat gives "2".
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, m_MessageCount);
        (void)error;
        count->m_Text.assign(digits, end);
    }
}

void DebugOutputElement::ToggleMessage(bool togglesShowMessages, bool togglesShowWarnings,
                                       bool togglesShowErrors)
{
    switch (m_Message.GetMessageType())
    {
    case DebugMessageType::Log:
        GetObject().SetActive(togglesShowMessages);
        break;
    case DebugMessageType::Warning:
        GetObject().SetActive(togglesShowWarnings);
        break;
    case DebugMessageType::Error:
        GetObject().SetActive(togglesShowErrors);
        break;
    case DebugMessageType::Command:
        break;
    }
}

void DebugConsoleColours::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Record<DebugConsoleColours>("Corvane::DebugConsole::DebugConsoleColours");
    REFLECT_FIELD(type, m_BackgroundColours);
    REFLECT_FIELD(type, m_MessageColour);
    REFLECT_FIELD(type, m_WarningColour);
    REFLECT_FIELD(type, m_ErrorColour);
    REFLECT_FIELD(type, m_CommandColour);
    REFLECT_FIELD(type, m_BackgroundColourIndex);
}

void DebugOutputElement::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::DebugConsole::DebugMessageType", DebugMessageType, Log, Warning, Error,
                 Command);
    auto type = registry.Component<DebugOutputElement>("Corvane::DebugConsole::DebugOutputElement")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_BackgroundPanel);
    REFLECT_FIELD(type, m_OutputText);
    REFLECT_FIELD(type, m_MessageCountText);
    REFLECT_NOT_AUTHORED(type, m_Message);
    REFLECT_NOT_AUTHORED(type, m_MessageCount);
}

} // namespace Corvane::DebugConsole
