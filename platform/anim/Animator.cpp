/*
 * Runs the animation state machine and resolves which clip plays when an override controller is in
 * use. Each frame Animator::OnFrame calls Update, which advances the time, tells the state's
 * behaviours and may call Play to move on. Current, InfoOf and Notify serve both Play and Update,
 * so a state's clip and timing are worked out in one place. The animator remembers its state as an
 * index plus the controller it belongs to, and override controllers forward their states to the
 * controller beneath them.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/World.h"

namespace Platform
{

// Skips references that yield no clip, so the result can be shorter than m_Clips and its indices
// need not match.
std::vector<AnimationClip*> AnimatorController::GetOriginalClips() const
{
    std::vector<AnimationClip*> clips;
    for (const Ref<AnimationClip>& clip : m_Clips)
    {
        if (AnimationClip* alive = clip.Get())
        {
            clips.push_back(alive);
        }
    }
    return clips;
}

// Returns a reference, so the case without a controller needs an empty list that outlives the
// call.
const std::vector<AnimatorState>& AnimatorOverrideController::GetStates() const
{
    static const std::vector<AnimatorState> none;
    const RuntimeAnimatorController* controller = m_Controller.Get();
    return controller ? controller->GetStates() : none;
}

AnimationClip* AnimatorOverrideController::ClipFor(AnimationClip* original) const
{
    AnimationClip* replacement = ReplacementOf(original);
    return replacement ? replacement : original;
}

// --- Animator: the state machine --------------------------------------------------------------

const AnimatorState* Animator::FindState(const std::string& name) const
{
    const RuntimeAnimatorController* controller = GetController();
    if (!controller)
    {
        return nullptr;
    }
    // The first state with the name wins. The returned pointer leads into the controller's own
    // list and holds only while that list is unchanged.
    for (const AnimatorState& state : controller->GetStates())
    {
        if (state.m_Name == name)
        {
            return &state;
        }
    }
    return nullptr;
}

// The name in the result is a view of the state's string, so the info must not outlive the state.
AnimatorStateInfo Animator::InfoOf(const AnimatorState& state) const
{
    AnimationClip* clip = state.m_Clip.Get();
    if (const auto* overrides = dynamic_cast<const AnimatorOverrideController*>(GetController());
        overrides && clip)
    {
        clip = overrides->ClipFor(clip);
    }
    AnimatorStateInfo info;
    info.m_Name = state.m_Name;
    info.m_Length = clip ? clip->m_Length : 0.0f;
    info.m_Loop = clip && clip->m_Loop;
    // Three seconds into a two-second clip gives 1.5. Without a clip or length the pass counts as
    // finished, so a state with the default exit time of 1 moves on at its first update.
    info.m_NormalizedTime = info.m_Length > 0.0f ? m_StateTime / info.m_Length : 1.0f;
    return info;
}

void Animator::Notify(const AnimatorState& state,
                      void (StateMachineBehaviour::*call)(Animator&, const AnimatorStateInfo&))
{
    // Taken once, so each behaviour in this round sees the same values even if one of them changes
    // the animator.
    const AnimatorStateInfo info = InfoOf(state);
    for (const Ref<StateMachineBehaviour>& behaviour : state.m_Behaviours)
    {
        if (StateMachineBehaviour* alive = behaviour.Get())
        {
            (alive->*call)(*this, info);
        }
    }
}

const AnimatorState* Animator::Current() const
{
    const RuntimeAnimatorController* controller = m_CurrentController.Get();
    // The index means nothing on another controller, so a swapped controller or a shortened list
    // counts as no state. The size test also catches kNoState, the largest possible value.
    if (!controller || controller != GetController() || m_CurrentIndex >= controller->GetStates().size())
    {
        return nullptr;
    }
    return &controller->GetStates()[m_CurrentIndex];
}

void Animator::Play(const std::string& stateName, std::int32_t layer, float normalizedTime)
{
    const AnimatorState* next = layer == 0 ? FindState(stateName) : nullptr;
    if (!next)
    {
        Log::Warning("<Animator> no state \"" + stateName + "\" on layer " + std::to_string(layer), this);
        return;
    }
    // Exit is announced before the index and time change, so behaviours get the old state's final
    // timing. Playing the current state again also exits and re-enters it.
    if (const AnimatorState* current = Current())
    {
        Notify(*current, &StateMachineBehaviour::OnStateExit);
    }
    m_CurrentController = GetController();
    // The state lies inside the controller's contiguous list, so its distance from the start is
    // its index: 2 for the third state.
    m_CurrentIndex = static_cast<std::size_t>(next - GetController()->GetStates().data());
    const AnimatorStateInfo info = InfoOf(*next);
    // Only the length of info is used, since its normalised time still reflects the old
    // m_StateTime. Starting at 0.5 in a two-second clip sets 1 second, and Notify then builds a
    // fresh info.
    m_StateTime = normalizedTime * info.m_Length;
    Notify(*next, &StateMachineBehaviour::OnStateEnter);
}

void Animator::Update(float delta)
{
    const AnimatorState* current = Current();
    if (!current)
    {
        return; // no state entered yet, or the controller changed
    }
    // The time is not wrapped, so a looping clip goes on past a normalised time of 1.
    m_StateTime += delta * m_Speed * current->m_Speed;
    const AnimatorState& state = *current;
    Notify(state, &StateMachineBehaviour::OnStateUpdate);
    // A behaviour may have called Play or swapped the controller during OnStateUpdate, so the
    // state is checked again; otherwise this move would override that choice.
    if (!state.m_NextState.empty() && Current() == &state &&
        InfoOf(state).m_NormalizedTime >= state.m_ExitTime)
    {
        // At most one move is made here per update, and the next state starts at 0: leaving a
        // two-second clip at 2.3 seconds drops the extra 0.3.
        Play(state.m_NextState);
    }
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const
{
    const AnimatorState* current = Current();
    return current ? InfoOf(*current) : AnimatorStateInfo{};
}

void Animator::OnFirstFrame()
{
    const RuntimeAnimatorController* controller = GetController();
    // A state already entered through Play is kept.
    if (controller && !controller->GetStates().empty() && !Current())
    {
        Play(controller->GetStates().front().m_Name);
    }
}

void Animator::OnFrame()
{
    Update(GetWorld().Time().deltaTime);
}

std::unique_ptr<AnimatorOverrideController>
AnimatorOverrideController::Create(RuntimeAnimatorController* controller)
{
    // Unwraps until a controller that is not an override remains. A null pointer fails the cast
    // and ends the loop too.
    while (auto* wrapper = dynamic_cast<AnimatorOverrideController*>(controller))
    {
        controller = wrapper->m_Controller.Get();
    }
    if (!controller)
    {
        return nullptr;
    }
    auto made = std::make_unique<AnimatorOverrideController>();
    made->m_Controller = controller;
    return made;
}

std::vector<AnimationClipPair> AnimatorOverrideController::GetOverrides() const
{
    std::vector<AnimationClipPair> pairs;
    for (AnimationClip* original : GetOriginalClips())
    {
        pairs.push_back({original, ReplacementOf(original)});
    }
    return pairs;
}

// Merges into the existing list: originals not mentioned keep their replacement. A pair without an
// override clip stays in the list but makes the original play again.
void AnimatorOverrideController::ApplyOverrides(const std::vector<AnimationClipPair>& overrides)
{
    const std::vector<AnimationClip*> originals = GetOriginalClips();
    for (const AnimationClipPair& pair : overrides)
    {
        if (std::find(originals.begin(), originals.end(), pair.m_OriginalClip.Get()) == originals.end())
        {
            continue;
        }
        bool replaced = false;
        for (AnimationClipPair& existing : m_Overrides)
        {
            if (existing.m_OriginalClip == pair.m_OriginalClip)
            {
                existing.m_OverrideClip = pair.m_OverrideClip;
                replaced = true;
            }
        }
        if (!replaced)
        {
            m_Overrides.push_back(pair);
        }
    }
}

std::vector<AnimationClip*> AnimatorOverrideController::GetOriginalClips() const
{
    RuntimeAnimatorController* controller = m_Controller.Get();
    return controller ? controller->GetOriginalClips() : std::vector<AnimationClip*>{};
}

std::vector<AnimationClip*> AnimatorOverrideController::GetAnimationClips() const
{
    std::vector<AnimationClip*> clips = GetOriginalClips();
    for (AnimationClip*& clip : clips)
    {
        if (AnimationClip* replacement = ReplacementOf(clip))
        {
            clip = replacement;
        }
    }
    return clips;
}

// Has no early exit, so the last matching pair decides, even when its override is empty: A to B
// followed by A to nothing yields null.
AnimationClip* AnimatorOverrideController::ReplacementOf(const AnimationClip* original) const
{
    AnimationClip* replacement = nullptr;
    for (const AnimationClipPair& pair : m_Overrides)
    {
        if (pair.m_OriginalClip.Get() == original)
        {
            replacement = pair.m_OverrideClip.Get();
        }
    }
    return replacement;
}

void Animator::InstallController(std::unique_ptr<RuntimeAnimatorController> controller)
{
    // The pointer must be read before the move empties it. This order also points m_Controller at
    // the new controller before the previously owned one is destroyed.
    m_Controller = controller.get();
    m_OwnedController = std::move(controller);
}

void RuntimeAnimatorController::Describe(TypeRegistry& registry)
{
    registry.Asset<RuntimeAnimatorController>("RuntimeAnimatorController").Base<DataAsset>();
}

void AnimatorController::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<AnimatorController>("AnimatorController").Base<RuntimeAnimatorController>();
    REFLECT_FIELD(type, m_Clips);
    REFLECT_FIELD(type, m_States);
}

void StateMachineBehaviour::Describe(TypeRegistry& registry)
{
    registry.Asset<StateMachineBehaviour>("StateMachineBehaviour").Base<DataAsset>();
}

void AnimatorState::Describe(TypeRegistry& registry)
{
    auto type = registry.Record<AnimatorState>("AnimatorState");
    REFLECT_FIELD(type, m_Name);
    REFLECT_FIELD(type, m_Clip);
    REFLECT_FIELD(type, m_Speed);
    REFLECT_FIELD(type, m_NextState);
    REFLECT_FIELD(type, m_ExitTime);
    REFLECT_FIELD(type, m_Behaviours);
}

void AnimationClipPair::Describe(TypeRegistry& registry)
{
    auto type = registry.Record<AnimationClipPair>("AnimationClipPair");
    REFLECT_FIELD(type, m_OriginalClip);
    REFLECT_FIELD(type, m_OverrideClip);
}

void AnimatorOverrideController::Describe(TypeRegistry& registry)
{
    auto type = registry.Asset<AnimatorOverrideController>("AnimatorOverrideController")
                    .Base<RuntimeAnimatorController>();
    REFLECT_FIELD(type, m_Controller);
    REFLECT_FIELD(type, m_Overrides);
    // Create meets this rule by unwrapping its argument; the check covers an m_Controller that was
    // set directly.
    type.Validate(
        [](const AnimatorOverrideController& c)
        {
            if (dynamic_cast<const AnimatorOverrideController*>(c.m_Controller.Get()))
            {
                throw std::invalid_argument(
                    "m_Controller must be a state machine, not another override controller");
            }
        });
}

// Only the controller and speed are reflected. The current state, its time and the owned
// controller exist at run time alone.
void Animator::Describe(TypeRegistry& registry)
{
    auto type = registry.Component<Animator>("Animator").Base<SceneComponent>();
    REFLECT_FIELD(type, m_Controller);
    REFLECT_FIELD(type, m_Speed);
}

} // namespace Platform
