#pragma once
// Leads the trainee through the practice pieces by making only the current one interactable.

#include <vector>

#include "lesson/TrussPieceController.h"
#include "platform/scene/SceneComponent.h"

// Leads the trainee through the practice pieces by making only the current one interactable.
class PracticeHelper : public Platform::SceneComponent
{
public:
    static void Describe(Platform::TypeRegistry& registry);

    std::vector<Platform::Ref<TrussPieceController>>
        m_TrussPieceControllerPracticeButtons; // in practice order

    // Only the first practice piece interactable.
    void Reset();
    // The given piece has been taken: the next one becomes the interactable one.
    void PieceSelected(TrussPieceController* trussPieceController);
};
