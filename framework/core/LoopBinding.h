#pragma once
// The six loop registrations of a loop-driven component, made through `Api` (LoopManager, or
// CorvaneLoop's forwarding operations, which have the same class-wide names). Bound and
// unbound in the same order: physics step, per-frame, late, pause, resume, time modifier.

#include "framework/core/CorvaneLoop.h"

namespace Corvane::detail
{

template <class Api, class Self>
struct LoopBinding
{
    using FloatHandler = Events::FloatEvent::Handler;
    using VoidHandler = Events::VoidEvent::Handler;

    template <auto Fixed, auto Update, auto Late, auto Paused, auto Resumed, auto Modifier>
    static void Bind(const CorvaneLoop* loop, Self* self)
    {
        Api::BindToFixedUpdateEvent(loop, FloatHandler::template Bind<Fixed>(self));
        Api::BindToUpdateEvent(loop, FloatHandler::template Bind<Update>(self));
        Api::BindToLateUpdateEvent(loop, FloatHandler::template Bind<Late>(self));
        Api::BindToPauseEvent(loop, VoidHandler::template Bind<Paused>(self));
        Api::BindToResumeEvent(loop, VoidHandler::template Bind<Resumed>(self));
        Api::BindToOnTimeModifierChangedEvent(loop, FloatHandler::template Bind<Modifier>(self));
    }

    template <auto Fixed, auto Update, auto Late, auto Paused, auto Resumed, auto Modifier>
    static void Unbind(const CorvaneLoop* loop, Self* self)
    {
        Api::UnbindFromFixedUpdateEvent(loop, FloatHandler::template Bind<Fixed>(self));
        Api::UnbindFromUpdateEvent(loop, FloatHandler::template Bind<Update>(self));
        Api::UnbindFromLateUpdateEvent(loop, FloatHandler::template Bind<Late>(self));
        Api::UnbindFromPauseEvent(loop, VoidHandler::template Bind<Paused>(self));
        Api::UnbindFromResumeEvent(loop, VoidHandler::template Bind<Resumed>(self));
        Api::UnbindFromOnTimeModifierChangedEvent(loop, FloatHandler::template Bind<Modifier>(self));
    }
};

} // namespace Corvane::detail
