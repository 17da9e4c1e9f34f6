#include "lesson/SelectionController.h"

#include <algorithm>

#include "framework/io/SaveController.h"
#include "platform/input/Input.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/World.h"

void SelectionController::OnFrame()
{
    const bool groupAllows = !m_CanvasGroup || m_CanvasGroup->m_Interactable;
    if (m_Interactable && groupAllows)
    {
        // The count from before this frame's change: the ring shows the previous frame's progress.
        if (m_SelectionCircleImage)
        {
            m_SelectionCircleImage->SetFillAmount(m_CurrentSelectionCount / m_SelectionLength);
        }
        const bool gazed = IsGazedAt();
        if (gazed || m_ForceFill)
        {
            if (gazed && IsTapSelecting())
            {
                // A tap completes the dwell at once; the frame's increase then fires it.
                m_CurrentSelectionCount = std::max(m_CurrentSelectionCount, m_SelectionLength);
            }
            IncreaseSelection();
        }
        else if (m_ResetOnComplete || !m_Triggered)
        {
            ResetSelection();
        }
        // Otherwise it has fired and holds until an owner resets it.
    }
    if (m_WaitingToReset)
    {
        m_DelayedResetTime += GetWorld().Time().deltaTime;
        if (m_DelayedResetTime >= m_ResetDelayDuration)
        {
            m_DelayedResetTime = 0.0f;
            m_WaitingToReset = false;
            ResetSelection();
        }
    }
}

bool SelectionController::IsTapSelecting()
{
    if (!GetWorld().GetInput().GetKeyDown(Platform::KeyCode::Mouse0))
    {
        return false;
    }
    using Corvane::IO::SaveController;
    return SaveController::s_SaveController.Get() &&
           SaveController::GetBoolSetting(false, kTapToSelectSetting);
}

bool SelectionController::IsGazedAt() const
{
    const Platform::Camera* camera = Platform::Camera::GetMain(&GetWorld());
    if (!camera || !m_Collider)
    {
        return false;
    }
    const Platform::Ray ray{camera->GetPosition(), camera->GetForward()};
    Platform::RaycastHit hit;
    return m_Collider->Raycast(ray, hit, kMaxGazeDistance);
}

void SelectionController::IncreaseSelection()
{
    m_CurrentSelectionCount += GetWorld().Time().deltaTime;
    if (m_CurrentSelectionCount < m_SelectionLength)
    {
        return;
    }
    if (!m_Triggered)
    {
        m_ForceFill = false;
        m_EventToTrigger.Invoke();
        m_Triggered = true;
    }
    if (m_ResetOnComplete)
    {
        if (m_ResetDelayed)
        {
            m_WaitingToReset = true;
            m_DelayedResetTime = 0.0f;
        }
        else
        {
            ResetSelection();
        }
    }
}

void SelectionController::DecreaseSelection()
{
    m_CurrentSelectionCount =
        std::clamp(m_CurrentSelectionCount - GetWorld().Time().deltaTime, 0.0f, m_SelectionLength);
}

void SelectionController::ResetSelection()
{
    m_CurrentSelectionCount = 0.0f;
    if (m_SelectionCircleImage)
    {
        m_SelectionCircleImage->SetFillAmount(0.0f);
    }
    m_Triggered = false;
}

void SelectionController::AllowInteraction()
{
    SetBaseAlpha(1.0f);
    m_Interactable = true;
}

void SelectionController::DisableInteraction()
{
    m_Interactable = false;
    SetBaseAlpha(m_NotInteractableAlpha);
    ResetSelection();
}

void SelectionController::SetBaseAlpha(float alpha)
{
    if (m_BaseImage)
    {
        Platform::Colour colour = m_BaseImage->GetColour();
        colour.a = alpha;
        m_BaseImage->SetColour(colour);
    }
}

void SelectionController::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<SelectionController>("SelectionController").Base<SceneComponent>();
    REFLECT_FIELD(type, m_BaseImage);
    REFLECT_FIELD(type, m_SelectionCircleImage);
    REFLECT_FIELD(type, m_EventToTrigger);
    REFLECT_FIELD(type, m_Collider);
    REFLECT_FIELD(type, m_SelectionLength);
    REFLECT_FIELD(type, m_ForceFill);
    REFLECT_FIELD(type, m_CanvasGroup);
    REFLECT_FIELD(type, m_ResetOnComplete);
    REFLECT_FIELD(type, m_Interactable);
    REFLECT_FIELD(type, m_Triggered);
    REFLECT_FIELD(type, m_NotInteractableAlpha);
    REFLECT_FIELD(type, m_ResetDelayed);
    REFLECT_FIELD(type, m_ResetDelayDuration);
    REFLECT_FIELD(type, m_DelayedResetTime);
    REFLECT_FIELD(type, m_WaitingToReset);
    REFLECT_FIELD(type, m_CurrentSelectionCount);
    REFLECT_OPERATION(type, IncreaseSelection);
    REFLECT_OPERATION(type, DecreaseSelection);
    REFLECT_OPERATION(type, ResetSelection);
    REFLECT_OPERATION(type, AllowInteraction);
    REFLECT_OPERATION(type, DisableInteraction);
}
