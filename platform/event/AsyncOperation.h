#pragma once
// A platform operation that completes over later frames (a scene load or unload, a content
// bundle load, a web request). Polled from the frame; frame routines can wait for it.

#include <memory>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/event/EventHook.h"

namespace Platform
{

namespace detail
{
// Raises a notification of the platform's own (scene loaded, operation completed, camera
// rendered): a listener's exception is logged as "<source>: <what>" and the frame goes on.
template <class Hook, class... Args>
void InvokeLogged(Hook& hook, const char* source, Args&&... args)
{
    try
    {
        hook.Invoke(std::forward<Args>(args)...);
    }
    catch (const std::exception& e)
    {
        Log::Exception(std::string(source) + ": " + e.what());
    }
    catch (...)
    {
        Log::Exception(std::string(source) + ": an exception of unknown type");
    }
}
} // namespace detail

class AsyncOperation
{
public:
    virtual ~AsyncOperation() = default;

    // 0 to 1. A scene load waiting for activation stays at 0.9.
    float GetProgress() const { return m_Progress; }
    bool IsDone() const { return m_Done; }
    bool HasFailed() const { return m_Failed; }
    const std::string& GetError() const { return m_Error; }

    // While false, a scene load stops at 0.9 and its scene is not activated.
    bool GetAllowSceneActivation() const { return m_AllowActivation; }
    void SetAllowSceneActivation(bool allow) { m_AllowActivation = allow; }
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }

    // Raised once, when the operation is done (also when it failed).
    EventHook<AsyncOperation*>& OnCompleted() { return m_Completed; }

protected:
    void SetProgress(float progress) { m_Progress = progress; }
    void Complete()
    {
        if (m_Done)
        {
            return;
        }
        m_Progress = 1.0f;
        m_Done = true;
        detail::InvokeLogged(m_Completed, "AsyncOperation.OnCompleted", this);
    }
    void Fail(std::string error)
    {
        m_Failed = true;
        m_Error = std::move(error);
        Complete();
    }

private:
    float m_Progress = 0.0f;
    bool m_Done = false;
    bool m_Failed = false;
    bool m_AllowActivation = true;
    int m_Priority = 0;
    std::string m_Error;
    EventHook<AsyncOperation*> m_Completed;
};

using AsyncHandle = std::shared_ptr<AsyncOperation>;

} // namespace Platform
