#include "lesson/PracticeHelper.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"

namespace
{
void SetInteractable(const Platform::Ref<TrussPieceController>& piece, bool interactable)
{
    if (piece && piece->m_SelectionController)
    {
        if (interactable)
        {
            piece->m_SelectionController->AllowInteraction();
        }
        else
        {
            piece->m_SelectionController->DisableInteraction();
        }
    }
}
} // namespace

void PracticeHelper::Reset()
{
    for (std::size_t i = 0; i < m_TrussPieceControllerPracticeButtons.size(); ++i)
    {
        SetInteractable(m_TrussPieceControllerPracticeButtons[i], i == 0);
    }
}

void PracticeHelper::PieceSelected(TrussPieceController* trussPieceController)
{
    Platform::Log::Info("Practice PieceSelected");
    const auto& pieces = m_TrussPieceControllerPracticeButtons;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
    {
        if (trussPieceController && pieces[i] == trussPieceController && pieces[i + 1])
        {
            SetInteractable(pieces[i], false);
            SetInteractable(pieces[i + 1], true);
        }
    }
}

void PracticeHelper::Describe(Platform::TypeRegistry& registry)
{
    auto type = registry.Component<PracticeHelper>("PracticeHelper").Base<SceneComponent>();
    REFLECT_FIELD(type, m_TrussPieceControllerPracticeButtons);
    REFLECT_OPERATION(type, Reset);
    REFLECT_OPERATION(type, PieceSelected);
}
