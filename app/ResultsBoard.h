#pragma once
// The results board of a lesson run: read from the assessment's board in the lesson scene, and
// written as the text board or as JSON.

#include <optional>
#include <string>
#include <vector>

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

// Reads the board rows, the standing placements and their order labels from the assessment;
// `placementTimes` holds the lesson time of each placement, and the scores are as last sent.
LessonResults ReadResults(const TrussPlacementController& assessment,
                          const std::optional<std::string>& locationScore,
                          const std::optional<std::string>& orderScore,
                          const std::vector<double>& placementTimes, double duration);

// The board, one row per line, then both scores.
std::string FormatBoard(const LessonResults& results);
// The results as JSON: rows, scores, the placements with their times and the lesson's length.
std::string FormatJson(const LessonResults& results);

} // namespace TrussTrainer
