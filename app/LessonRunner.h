#pragma once
// Starts the truss lesson in a headless world and runs it frame by frame, with the head turned
// by a HeadDriver; collects the results board, the scores and the placements.
//
// The lesson's start (which content is loaded and how the lesson scene is opened) is in
// LessonRunner::Start and nowhere else.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadDriver.h"
#include "app/HeadTrack.h"
#include "platform/core/Log.h"
#include "platform/scene/World.h"

class TrussPlacementController;

namespace TrussTrainer
{

struct BoardRow
{
    std::string expectedTruss;
    std::string youPlaced;
    std::string placedOrder;
    std::string expectedOrder;
    std::optional<bool> location; // tick (true), cross (false) or no mark
    std::optional<bool> order;
};

struct PlacementRecord
{
    std::string piece; // the piece's identifier
    std::string slot;  // the slot's identifier
    double time = 0.0; // lesson time of the frame it was made in
};

struct LessonResults
{
    std::vector<BoardRow> rows;
    std::optional<std::string> locationScore; // as last sent to the score hooks; none before a submission
    std::optional<std::string> orderScore;
    std::vector<PlacementRecord> placements; // the standing placements, in order
    std::vector<std::string> orderLabels;    // label of each placement order
    double duration = 0.0;                   // lesson seconds run
};

class LessonRunner
{
public:
    static constexpr int kFramesPerSecond = 60;
    static constexpr double kMaxSeconds = 3600.0; // a run that goes on longer than this is stopped

    explicit LessonRunner(std::string contentDir);
    ~LessonRunner();

    // Loads the content and opens the lesson scene. Throws std::runtime_error with one line
    // saying what is wrong when the content cannot be loaded.
    void Start();

    // Runs frames until the driver ends; records the head's rotation per frame into `record`
    // when given. Throws std::runtime_error when the driver fails or the lesson reports errors.
    LessonResults Run(HeadDriver& driver, HeadTrack* record = nullptr);

    Platform::World& GetWorld() { return *m_World; }
    Platform::Scene& GetScene() { return *m_Scene; }
    Platform::SceneObject& GetHead() { return *m_Head; }

private:
    void OnLocationScore(const std::string& score) { m_LocationScore = score; }
    void OnOrderScore(const std::string& score) { m_OrderScore = score; }
    void OnLogLine(const Platform::LogLine& line);
    LessonResults Collect(double duration) const;

    std::string m_ContentDir;
    std::unique_ptr<Platform::World> m_World;
    Platform::Scene* m_Scene = nullptr;
    Platform::SceneObject* m_Head = nullptr;
    TrussPlacementController* m_Assessment = nullptr;
    std::optional<std::string> m_LocationScore;
    std::optional<std::string> m_OrderScore;
    std::vector<double> m_PlacementTimes;
    std::vector<std::string> m_Errors;
};

// The board, one row per line, then both scores.
std::string FormatBoard(const LessonResults& results);
// The results as JSON: rows, scores, the placements with their times and the lesson's length.
std::string FormatJson(const LessonResults& results);

} // namespace TrussTrainer
