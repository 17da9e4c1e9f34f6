#pragma once
// Frame routines: a component's coroutine that waits across frames.
//
//   FrameRoutine Blink() { for (;;) { Toggle(); co_await WaitForSeconds{0.5f}; } }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. It resumes in the routines step of a later
// frame: after `NextFrame` on the next frame, after `WaitForSeconds` once that much scaled
// time has passed, after an AsyncHandle once the operation is done. It ends when it returns or
// when its owner is destroyed. An exception thrown by a routine is logged and ends it.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine> // the browser build's libc++ (14) has them only there
#endif
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/event/AsyncOperation.h"

namespace Platform
{

#if __has_include(<coroutine>)
namespace coro = std;
#else
namespace coro = std::experimental;
#endif

class FrameRoutine
{
public:
    enum class Wait : std::uint8_t
    {
        None,
        NextFrame,
        Seconds,
        Operation,
    };

    struct promise_type
    {
        Wait wait = Wait::None;
        std::uint64_t suspendedFrame = 0;
        float seconds = 0.0f;
        AsyncHandle operation;
        std::exception_ptr error;

        FrameRoutine get_return_object()
        {
            return FrameRoutine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    FrameRoutine() = default;
    explicit FrameRoutine(Handle handle) : m_Handle(handle) {}
    FrameRoutine(FrameRoutine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    FrameRoutine& operator=(FrameRoutine&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    ~FrameRoutine() { Reset(); }

    bool IsValid() const { return static_cast<bool>(m_Handle); }
    bool IsFinished() const { return !m_Handle || m_Handle.done(); }
    Handle GetHandle() const { return m_Handle; }

private:
    void Reset()
    {
        if (m_Handle)
        {
            m_Handle.destroy();
            m_Handle = {};
        }
    }
    Handle m_Handle;
};

namespace detail
{
// The frame number the world is in; set by World::Step.
std::uint64_t CurrentFrameForRoutines();
} // namespace detail

// co_await NextFrame{} resumes on the next frame.
struct NextFrame
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameRoutine::Handle h) const noexcept
    {
        h.promise().wait = FrameRoutine::Wait::NextFrame;
        h.promise().suspendedFrame = detail::CurrentFrameForRoutines();
    }
    void await_resume() const noexcept {}
};

// co_await WaitForSeconds{s} resumes on the first frame by which `s` seconds of scaled time have passed.
struct WaitForSeconds
{
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameRoutine::Handle h) const noexcept
    {
        h.promise().wait = FrameRoutine::Wait::Seconds;
        h.promise().seconds = seconds;
        h.promise().suspendedFrame = detail::CurrentFrameForRoutines();
    }
    void await_resume() const noexcept {}
};

// co_await handle resumes on the first frame on which the operation is done.
struct WaitForOperation
{
    AsyncHandle operation;
    bool await_ready() const noexcept { return !operation || operation->IsDone(); }
    void await_suspend(FrameRoutine::Handle h) const noexcept
    {
        h.promise().wait = FrameRoutine::Wait::Operation;
        h.promise().operation = operation;
        h.promise().suspendedFrame = detail::CurrentFrameForRoutines();
    }
    void await_resume() const noexcept {}
};

inline WaitForOperation operator co_await(AsyncHandle operation)
{
    return WaitForOperation{std::move(operation)};
}

} // namespace Platform
