#pragma once
// The selectable wrapper of a truss piece: owns its dwell selector and reports selection,
// attachment and reset.

#include <cstdint>

#include "lesson/SelectionController.h"
#include "lesson/TrussPiece.h"
#include "platform/event/EventHook.h"
#include "platform/scene/SceneComponent.h"

class TrussPieceController : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    Platform::Ref<TrussPiece> m_TrussPiece;
    bool m_IsPractice = false;
    std::int32_t m_PracticeIndex = 0; // practice: index of the one accepting slot in the controller's slots
    Platform::Ref<SelectionController> m_SelectionController;
    Platform::EventHook<TrussPieceController*> TrussSelectedEvent;
    Platform::EventHook<TrussPieceController*> AttachedTrussPieceEvent;
    Platform::EventHook<> ResetPieceEvent;
    bool m_Attached = false;

    // The selector has fired: announces the selection unless the piece sits in a slot.
    void TrussSelected();
    // The piece went into a slot: selector component disabled, AttachedTrussPieceEvent, attached.
    void Attached();
    // Back to selectable: selector enabled and interactable (alpha untouched), ring emptied, not
    // attached, then ResetPieceEvent. Does not move the piece.
    void Reset();
    // Selector enabled, not attached, ring emptied.
    void CanBeSelected();

protected:
    void OnCreate() override;
    void OnDestroy() override;
};
