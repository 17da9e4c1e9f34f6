#include "lesson/LessonTypes.h"

#include "lesson/CorvaneScreenshotter.h"
#include "lesson/DropdownSelectionListener.h"
#include "lesson/FadeMaterial.h"
#include "lesson/IntroductionVideo.h"
#include "lesson/LessonAnalytics.h"
#include "lesson/LessonCommands.h"
#include "lesson/LessonSounds.h"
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

void RegisterLessonTypes()
{
    // Each class describes itself beside its definition. This order is the order of the file
    // schema.
    Platform::TypeRegistry& registry = Platform::TypeRegistry::Get();
    SelectionController::Describe(registry);
    ViewerInput::Describe(registry);
    TrussPiece::Describe(registry);
    TrussPieceController::Describe(registry);
    TrussPosition::Describe(registry);
    UIResultRow::Describe(registry);
    UIPage::Describe(registry);
    UIResultsController::Describe(registry);
    UIExtensions::Describe(registry);
    DropdownSelectionListener::Describe(registry);
    TrussResult::Describe(registry);
    Result::Describe(registry);
    TrussPlacementController::Describe(registry);
    CorvaneScreenshotter::Describe(registry);
    FadeMaterial::Describe(registry);
    LookAtCamera::Describe(registry);
    PracticeHelper::Describe(registry);
    LessonCommands::Describe(registry);
    LessonAnalytics::Describe(registry);
    LessonSounds::Describe(registry);
    IntroductionVideo::Describe(registry);
}
