#include "lesson/LessonTypes.h"

#include <map>
#include <stdexcept>
#include <string>

#include "lesson/CorvaneScreenshotter.h"
#include "lesson/DropdownSelectionListener.h"
#include "lesson/FadeMaterial.h"
#include "lesson/LookAtCamera.h"
#include "lesson/PracticeHelper.h"
#include "lesson/SelectionController.h"
#include "lesson/TrussPiece.h"
#include "lesson/TrussPieceController.h"
#include "lesson/TrussPlacementController.h"
#include "lesson/TrussPosition.h"
#include "lesson/UIExtensions.h"
#include "lesson/UIResultRow.h"
#include "lesson/UIResultsController.h"
#include "lesson/ViewerInput.h"
#include "platform/reflect/TypeRegistry.h"

namespace
{

// The invariants the placing cycle and the scoring rely on.
void CheckPlacementController(const TrussPlacementController& c)
{
    if (c.m_UIResultRows.size() != c.m_ExpectedResults.size())
    {
        throw std::invalid_argument("m_ExpectedResults has " + std::to_string(c.m_ExpectedResults.size()) +
                                    " entries but m_UIResultRows has " +
                                    std::to_string(c.m_UIResultRows.size()) +
                                    "; every expected truss needs exactly one results row");
    }
    if (c.m_OrderText.size() < c.m_TrussPositions.size())
    {
        throw std::invalid_argument(
            "m_OrderText has " + std::to_string(c.m_OrderText.size()) + " labels but m_TrussPositions has " +
            std::to_string(c.m_TrussPositions.size()) + " slots; every placement order needs a label");
    }
    if (c.m_Placements.size() > c.m_ExpectedResults.size())
    {
        throw std::invalid_argument("m_Placements has more entries than m_ExpectedResults");
    }
    std::map<std::string, std::size_t> seen;
    for (std::size_t k = 0; k < c.m_TrussPositions.size(); ++k)
    {
        const TrussPosition* slot = c.m_TrussPositions[k].Get();
        if (!slot)
        {
            continue;
        }
        const auto [it, inserted] = seen.emplace(slot->m_TrussID, k);
        if (!inserted)
        {
            throw std::invalid_argument("m_TrussPositions/" + std::to_string(it->second) +
                                        " and m_TrussPositions/" + std::to_string(k) +
                                        " share the slot identifier \"" + slot->m_TrussID +
                                        "\"; slot identifiers must be unique");
        }
    }
}

} // namespace

void RegisterLessonTypes()
{
    using Platform::SceneComponent;
    Platform::TypeRegistry& r = Platform::TypeRegistry::Get();

    r.Component<SelectionController>("SelectionController")
        .Base<SceneComponent>()
        .Field("m_BaseImage", &SelectionController::m_BaseImage)
        .Field("m_SelectionCircleImage", &SelectionController::m_SelectionCircleImage)
        .Field("m_EventToTrigger", &SelectionController::m_EventToTrigger)
        .Field("m_Collider", &SelectionController::m_Collider)
        .Field("m_SelectionLength", &SelectionController::m_SelectionLength)
        .Field("m_ForceFill", &SelectionController::m_ForceFill)
        .Field("m_CanvasGroup", &SelectionController::m_CanvasGroup)
        .Field("m_ResetOnComplete", &SelectionController::m_ResetOnComplete)
        .Field("m_Interactable", &SelectionController::m_Interactable)
        .Field("m_Triggered", &SelectionController::m_Triggered)
        .Field("m_NotInteractableAlpha", &SelectionController::m_NotInteractableAlpha)
        .Field("m_ResetDelayed", &SelectionController::m_ResetDelayed)
        .Field("m_ResetDelayDuration", &SelectionController::m_ResetDelayDuration)
        .Field("m_DelayedResetTime", &SelectionController::m_DelayedResetTime)
        .Field("m_WaitingToReset", &SelectionController::m_WaitingToReset)
        .Field("m_CurrentSelectionCount", &SelectionController::m_CurrentSelectionCount)
        .Operation<&SelectionController::IncreaseSelection>("IncreaseSelection")
        .Operation<&SelectionController::DecreaseSelection>("DecreaseSelection")
        .Operation<&SelectionController::ResetSelection>("ResetSelection")
        .Operation<&SelectionController::AllowInteraction>("AllowInteraction")
        .Operation<&SelectionController::DisableInteraction>("DisableInteraction");

    r.Component<ViewerInput>("ViewerInput").Base<SceneComponent>();

    r.Component<TrussPiece>("TrussPiece")
        .Base<SceneComponent>()
        .Field("m_TrussID", &TrussPiece::m_TrussID)
        .Field("m_ExpectedOrderStringTrussID", &TrussPiece::m_ExpectedOrderStringTrussID)
        .Field("m_CorrectOptions", &TrussPiece::m_CorrectOptions)
        .Field("m_Moving", &TrussPiece::m_Moving)
        .Field("m_Time", &TrussPiece::m_Time)
        .Field("m_AnimationCurve", &TrussPiece::m_AnimationCurve)
        .Field("m_StartPos", &TrussPiece::m_StartPos)
        .Field("m_StartRot", &TrussPiece::m_StartRot)
        .Field("m_TargetPos", &TrussPiece::m_TargetPos)
        .Field("m_TargetRot", &TrussPiece::m_TargetRot)
        .Field("MoveCompleteEvent", &TrussPiece::MoveCompleteEvent)
        .Field("m_OriginPos", &TrussPiece::m_OriginPos)
        .Field("m_OriginRot", &TrussPiece::m_OriginRot)
        .Operation<&TrussPiece::ReturnToOrigin>("ReturnToOrigin");

    r.Component<TrussPieceController>("TrussPieceController")
        .Base<SceneComponent>()
        .Field("m_TrussPiece", &TrussPieceController::m_TrussPiece)
        .Field("m_IsPractice", &TrussPieceController::m_IsPractice)
        .Field("m_PracticeIndex", &TrussPieceController::m_PracticeIndex)
        .Field("m_SelectionController", &TrussPieceController::m_SelectionController)
        .Field("TrussSelectedEvent", &TrussPieceController::TrussSelectedEvent)
        .Field("AttachedTrussPieceEvent", &TrussPieceController::AttachedTrussPieceEvent)
        .Field("ResetPieceEvent", &TrussPieceController::ResetPieceEvent)
        .Field("m_Attached", &TrussPieceController::m_Attached)
        .Operation<&TrussPieceController::TrussSelected>("TrussSelected")
        .Operation<&TrussPieceController::Attached>("Attached")
        .Operation<&TrussPieceController::Reset>("Reset")
        .Operation<&TrussPieceController::CanBeSelected>("CanBeSelected");

    r.Component<TrussPosition>("TrussPosition")
        .Base<SceneComponent>()
        .Field("m_TrussID", &TrussPosition::m_TrussID)
        .Field("m_SelectionController", &TrussPosition::m_SelectionController)
        .Field("PositionSelectedEvent", &TrussPosition::PositionSelectedEvent)
        .Field("PositionCanBeSelectedEvent", &TrussPosition::PositionCanBeSelectedEvent)
        .Field("m_InUse", &TrussPosition::m_InUse)
        .Field("m_DebugIDText", &TrussPosition::m_DebugIDText)
        .Operation<&TrussPosition::PositionSelected>("PositionSelected")
        .Operation<&TrussPosition::Reset>("Reset")
        .Operation<&TrussPosition::EnableSelection>("EnableSelection")
        .Operation<&TrussPosition::DisableSelection>("DisableSelection");

    r.Component<UIResultRow>("UIResultRow")
        .Base<SceneComponent>()
        .Field("m_ExpectedTrussText", &UIResultRow::m_ExpectedTrussText)
        .Field("m_YouPlacedText", &UIResultRow::m_YouPlacedText)
        .Field("m_PlacedOrderText", &UIResultRow::m_PlacedOrderText)
        .Field("m_ExpectedOrderText", &UIResultRow::m_ExpectedOrderText)
        .Field("m_TrussPlaceImage", &UIResultRow::m_TrussPlaceImage)
        .Field("m_TrussOrderImage", &UIResultRow::m_TrussOrderImage)
        .Field("m_TickSprite", &UIResultRow::m_TickSprite)
        .Field("m_CrossSprite", &UIResultRow::m_CrossSprite);

    r.Record<UIPage>("UIPage").Field("m_UIResultRow", &UIPage::m_UIResultRow);
    r.Component<UIResultsController>("UIResultsController")
        .Base<SceneComponent>()
        .Field("m_UIPages", &UIResultsController::m_UIPages)
        .Field("m_PageIndex", &UIResultsController::m_PageIndex)
        .Field("m_ForwardArrow", &UIResultsController::m_ForwardArrow)
        .Field("m_BackArrow", &UIResultsController::m_BackArrow)
        .Operation<&UIResultsController::DisplayPageOne>("DisplayPageOne")
        .Operation<&UIResultsController::PageForwardSelected>("PageForwardSelected")
        .Operation<&UIResultsController::PageBackSelected>("PageBackSelected")
        .Operation<&UIResultsController::UpdatePages>("UpdatePages");

    r.Asset<UIExtensions>("UIExtensions")
        .Base<Platform::DataAsset>()
        .Operation<&UIExtensions::TriggerButton>("TriggerButton");

    r.Component<DropdownSelectionListener>("DropdownSelectionListener")
        .Base<SceneComponent>()
        .Field("m_ListeningEnabled", &DropdownSelectionListener::m_ListeningEnabled)
        .Field("m_ExpectedValue", &DropdownSelectionListener::m_ExpectedValue)
        .Field("m_OnSelectedExpectedValue", &DropdownSelectionListener::m_OnSelectedExpectedValue)
        .Field("m_OnSelectedOtherValue", &DropdownSelectionListener::m_OnSelectedOtherValue)
        .Operation<&DropdownSelectionListener::SetEnabled>("SetEnabled");

    r.Record<TrussResult>("TrussResult")
        .Field("m_PlacedTrussPieceControllers", &TrussResult::m_PlacedTrussPieceControllers)
        .Field("m_PlacedTrussPositions", &TrussResult::m_PlacedTrussPositions);
    r.Record<Result>("Result")
        .Field("m_ExpectedID", &Result::m_ExpectedID)
        .Field("m_ExpectedPlacement", &Result::m_ExpectedPlacement)
        .Field("m_ActualID", &Result::m_ActualID)
        .Field("m_ActualPlacement", &Result::m_ActualPlacement)
        .Field("m_Placed", &Result::m_Placed);

    r.Component<TrussPlacementController>("TrussPlacementController")
        .Base<SceneComponent>()
        .Field("m_TrussPieceController", &TrussPlacementController::m_TrussPieceController)
        .Field("m_TrussPositions", &TrussPlacementController::m_TrussPositions)
        .Field("m_SelectedLocation", &TrussPlacementController::m_SelectedLocation)
        .Field("m_SelectedTruss", &TrussPlacementController::m_SelectedTruss)
        .Field("m_ExpectedResults", &TrussPlacementController::m_ExpectedResults)
        .Field("m_PracticeModeComplete", &TrussPlacementController::m_PracticeModeComplete)
        .Field("m_AssessmentModeComplete", &TrussPlacementController::m_AssessmentModeComplete)
        .Field("m_Placements", &TrussPlacementController::m_Placements)
        .Field("m_UIResultRows", &TrussPlacementController::m_UIResultRows)
        .Field("m_OrderText", &TrussPlacementController::m_OrderText)
        .Field("m_TrussLocationScoreUpdate", &TrussPlacementController::m_TrussLocationScoreUpdate)
        .Field("m_TrussOrderScoreUpdate", &TrussPlacementController::m_TrussOrderScoreUpdate)
        .Field("m_IsPractice", &TrussPlacementController::m_IsPractice)
        .Field("m_CheckCompleteNextFrame", &TrussPlacementController::m_CheckCompleteNextFrame)
        .Field("m_SelectedPieceIndex", &TrussPlacementController::m_SelectedPieceIndex)
        .Operation<&TrussPlacementController::TrussSelected>("TrussSelected")
        .Operation<&TrussPlacementController::TrussPositionSelected>("TrussPositionSelected")
        .Operation<&TrussPlacementController::TrussCanBePlaced>("TrussCanBePlaced")
        .Operation<&TrussPlacementController::TrussAttached>("TrussAttached")
        .Operation<&TrussPlacementController::ActivatePositionButtons>("ActivatePositionButtons")
        .Operation<&TrussPlacementController::DeactivateTrussPositionButtons>(
            "DeactivateTrussPositionButtons")
        .Operation<&TrussPlacementController::CheckComplete>("CheckComplete")
        .Operation<&TrussPlacementController::GameComplete>("GameComplete")
        .Operation<&TrussPlacementController::SubmitResults>("SubmitResults")
        .Operation<&TrussPlacementController::Undo>("Undo")
        .Operation<&TrussPlacementController::ResetAll>("ResetAll")
        .Operation<&TrussPlacementController::AddResults>("AddResults")
        .Operation<&TrussPlacementController::ResetAssessment>("ResetAssessment")
        .Validate(&CheckPlacementController);

    r.Component<CorvaneScreenshotter>("CorvaneScreenshotter")
        .Base<SceneComponent>()
        .Field("m_TakePicture", &CorvaneScreenshotter::m_TakePicture)
        .Field("m_Camera", &CorvaneScreenshotter::m_Camera)
        .Field("m_ObjectsToToggle", &CorvaneScreenshotter::m_ObjectsToToggle)
        .Field("m_RenderTexture", &CorvaneScreenshotter::m_RenderTexture)
        .Operation<&CorvaneScreenshotter::SaveImageAtRectTransform>("SaveImageAtRectTransform");

    r.Component<FadeMaterial>("FadeMaterial")
        .Base<SceneComponent>()
        .Field("m_MeshRenderer", &FadeMaterial::m_MeshRenderer)
        .Field("m_FadeStarted", &FadeMaterial::m_FadeStarted)
        .Field("m_FadeDuration", &FadeMaterial::m_FadeDuration)
        .Field("m_StartAlpha", &FadeMaterial::m_StartAlpha)
        .Field("m_EndAlpha", &FadeMaterial::m_EndAlpha)
        .Field("m_FadeTime", &FadeMaterial::m_FadeTime)
        .Field("m_FadeCompleteEvent", &FadeMaterial::m_FadeCompleteEvent)
        .Field("m_InitialColor", &FadeMaterial::m_InitialColor)
        .Field("m_FadedColor", &FadeMaterial::m_FadedColor)
        .Operation<&FadeMaterial::Trigger>("Trigger");

    r.Component<LookAtCamera>("LookAtCamera").Base<SceneComponent>();

    r.Component<PracticeHelper>("PracticeHelper")
        .Base<SceneComponent>()
        .Field("m_TrussPieceControllerPracticeButtons",
               &PracticeHelper::m_TrussPieceControllerPracticeButtons)
        .Operation<&PracticeHelper::Reset>("Reset")
        .Operation<&PracticeHelper::PieceSelected>("PieceSelected");
}
