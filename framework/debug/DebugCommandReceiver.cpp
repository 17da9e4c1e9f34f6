#include "framework/debug/DebugCommandReceiver.h"

#include "framework/debug/CommandLine.h"
#include "framework/debug/DebugConsole.h"
#include "platform/reflect/TypeRegistry.h"

namespace Corvane::DebugConsole
{

void DebugCommandReceiver::OnIntCommandReceived(const std::string& command, std::int32_t value)
{
    for (std::size_t i = 0; i < m_Commands.size(); ++i)
    {
        DebugConsoleCommand& record = m_Commands[i];
        if (record.m_ValueType == DebugConsoleCommandType::Int &&
            CommandNamesMatch(record.m_Command, command))
        {
            record.m_IntEvent.Invoke(value);
        }
    }
}

void DebugCommandReceiver::OnFloatCommandReceived(const std::string& command, float value)
{
    for (std::size_t i = 0; i < m_Commands.size(); ++i)
    {
        DebugConsoleCommand& record = m_Commands[i];
        if (record.m_ValueType == DebugConsoleCommandType::Float &&
            CommandNamesMatch(record.m_Command, command))
        {
            record.m_FloatEvent.Invoke(value);
        }
    }
}

void DebugCommandReceiver::OnBoolCommandReceived(const std::string& command, bool value)
{
    for (std::size_t i = 0; i < m_Commands.size(); ++i)
    {
        DebugConsoleCommand& record = m_Commands[i];
        if (record.m_ValueType == DebugConsoleCommandType::Bool &&
            CommandNamesMatch(record.m_Command, command))
        {
            record.m_BoolEvent.Invoke(value);
        }
    }
}

void DebugCommandReceiver::OnStringCommandReceived(const std::string& command, const std::string& value)
{
    for (std::size_t i = 0; i < m_Commands.size(); ++i)
    {
        DebugConsoleCommand& record = m_Commands[i];
        if (record.m_ValueType == DebugConsoleCommandType::String &&
            CommandNamesMatch(record.m_Command, command))
        {
            record.m_StringEvent.Invoke(value);
        }
    }
}

void DebugCommandReceiver::OnCommandReceived(const std::string& command)
{
    for (std::size_t i = 0; i < m_Commands.size(); ++i)
    {
        DebugConsoleCommand& record = m_Commands[i];
        if (record.m_ValueType == DebugConsoleCommandType::Command &&
            CommandNamesMatch(record.m_Command, command))
        {
            record.m_CommandEvent.Invoke();
        }
    }
}

void DebugCommandReceiver::OnEnable()
{
    DebugConsole::m_OnIntCommandReceived.Subscribe<&DebugCommandReceiver::OnIntCommandReceived>(this);
    DebugConsole::m_OnFloatCommandReceived.Subscribe<&DebugCommandReceiver::OnFloatCommandReceived>(this);
    DebugConsole::m_OnBoolCommandReceived.Subscribe<&DebugCommandReceiver::OnBoolCommandReceived>(this);
    DebugConsole::m_OnStringCommandReceived.Subscribe<&DebugCommandReceiver::OnStringCommandReceived>(this);
    DebugConsole::m_OnCommandReceived.Subscribe<&DebugCommandReceiver::OnCommandReceived>(this);
    for (const DebugConsoleCommand& record : m_Commands)
    {
        DebugConsole::RegisterCommand(record.m_Command);
    }
}

void DebugCommandReceiver::OnDisable()
{
    DebugConsole::m_OnIntCommandReceived.Unsubscribe<&DebugCommandReceiver::OnIntCommandReceived>(this);
    DebugConsole::m_OnFloatCommandReceived.Unsubscribe<&DebugCommandReceiver::OnFloatCommandReceived>(this);
    DebugConsole::m_OnBoolCommandReceived.Unsubscribe<&DebugCommandReceiver::OnBoolCommandReceived>(this);
    DebugConsole::m_OnStringCommandReceived.Unsubscribe<&DebugCommandReceiver::OnStringCommandReceived>(this);
    DebugConsole::m_OnCommandReceived.Unsubscribe<&DebugCommandReceiver::OnCommandReceived>(this);
    for (const DebugConsoleCommand& record : m_Commands)
    {
        DebugConsole::UnRegisterCommand(record.m_Command);
    }
}

void DebugConsoleCommand::Describe(Platform::TypeRegistry& registry)
{
    REFLECT_ENUM(registry, "Corvane::DebugConsole::DebugConsoleCommandType", DebugConsoleCommandType, Int,
                 Float, Bool, String, Command);
    auto type = registry.Record<DebugConsoleCommand>("Corvane::DebugConsole::DebugConsoleCommand");
    REFLECT_FIELD(type, m_Command);
    REFLECT_FIELD(type, m_ValueType);
    REFLECT_FIELD(type, m_IntEvent);
    REFLECT_FIELD(type, m_FloatEvent);
    REFLECT_FIELD(type, m_BoolEvent);
    REFLECT_FIELD(type, m_StringEvent);
    REFLECT_FIELD(type, m_CommandEvent);
}

void DebugCommandReceiver::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<DebugCommandReceiver>("Corvane::DebugConsole::DebugCommandReceiver")
                    .Base<Platform::SceneComponent>();
    REFLECT_FIELD(type, m_Commands);
}

void DebugOptions::Describe(Platform::TypeRegistry& registry)
{
    auto type =
        registry.Asset<DebugOptions>("Corvane::DebugConsole::DebugOptions").Base<Platform::DataAsset>();
    REFLECT_FIELD(type, m_Commands);
}

} // namespace Corvane::DebugConsole
