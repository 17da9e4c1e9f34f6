/*
 * Takes a snapshot of the assessment's board and placements and formats it. ReadResults() copies
 * what the board shows, texts and marks, into plain values, so FormatBoard() and FormatJson() work
 * without the scene. Things that are absent stay distinct from wrong answers: an unset mark or
 * score becomes a dash, "not submitted" or a JSON null.
 */
#include "app/ResultsBoard.h"

#include <algorithm>
#include <cmath>

#include "lesson/TrussPlacementController.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/JsonText.h"

namespace TrussTrainer
{

namespace
{
// Recovers the verdict from the picture on display, by comparing its sprite with the row's own
// tick and cross sprites. No image, no sprite or some other sprite means that the row is not
// marked.
std::optional<bool> MarkOf(const Platform::Image* image, const UIResultRow& row)
{
    if (!image || !image->GetSprite())
    {
        return std::nullopt;
    }
    if (image->GetSprite() == row.m_TickSprite.Get())
    {
        return true;
    }
    if (image->GetSprite() == row.m_CrossSprite.Get())
    {
        return false;
    }
    return std::nullopt;
}

std::string TextOf(const Platform::Ref<Platform::Text>& label)
{
    return label ? label->GetText() : std::string();
}
} // namespace

LessonResults ReadResults(const TrussPlacementController& assessment,
                          const std::optional<std::string>& locationScore,
                          const std::optional<std::string>& orderScore,
                          const std::vector<double>& placementTimes, double duration)
{
    LessonResults results;
    results.duration = duration;
    for (const auto& rowRef : assessment.m_UIResultRows)
    {
        BoardRow row;
        // An empty row reference still adds a blank row, so the row numbers keep matching the
        // board.
        if (const UIResultRow* r = rowRef.Get())
        {
            row.expectedTruss = TextOf(r->m_ExpectedTrussText);
            row.youPlaced = TextOf(r->m_YouPlacedText);
            row.placedOrder = TextOf(r->m_PlacedOrderText);
            row.expectedOrder = TextOf(r->m_ExpectedOrderText);
            row.location = MarkOf(r->m_TrussPlaceImage.Get(), *r);
            row.order = MarkOf(r->m_TrussOrderImage.Get(), *r);
        }
        results.rows.push_back(std::move(row));
    }
    results.locationScore = locationScore;
    results.orderScore = orderScore;
    for (std::size_t j = 0; j < assessment.m_Placements.size(); ++j)
    {
        const TrussResult& p = assessment.m_Placements[j];
        PlacementRecord record;
        // Each reference is checked on its own: a placement that lacks its piece or slot keeps its
        // place in the list, with an empty identifier.
        if (p.m_PlacedTrussPieceControllers && p.m_PlacedTrussPieceControllers->m_TrussPiece)
        {
            record.piece = p.m_PlacedTrussPieceControllers->m_TrussPiece->m_TrussID;
        }
        if (p.m_PlacedTrussPositions)
        {
            record.slot = p.m_PlacedTrussPositions->m_TrussID;
        }
        // Times are matched to placements by index, so both lists must be in the same order; a
        // placement without a time gets 0.
        record.time = j < placementTimes.size() ? placementTimes[j] : 0.0;
        results.placements.push_back(std::move(record));
    }
    results.orderLabels = assessment.m_OrderText;
    return results;
}

namespace
{
const char* Mark(const std::optional<bool>& mark)
{
    if (!mark)
    {
        return "-";
    }
    return *mark ? "\u2713" : "\u2717";
}

std::string Cell(const std::string& text)
{
    return text.empty() ? "-" : text;
}

// Fills up to the width and adds one space as a gap: "ab" at width 5 gets four spaces and takes
// six places. The length is counted in bytes.
std::string Pad(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text + " " : text + std::string(width - text.size() + 1, ' ');
}
} // namespace

std::string FormatBoard(const LessonResults& results)
{
    const std::vector<std::string> headers = {"Row", "Expected truss", "You placed", "Placed order",
                                              "Expected order"};
    std::vector<std::vector<std::string>> cells;
    for (std::size_t i = 0; i < results.rows.size(); ++i)
    {
        const BoardRow& r = results.rows[i];
        cells.push_back({std::to_string(i + 1), Cell(r.expectedTruss), Cell(r.youPlaced), Cell(r.placedOrder),
                         Cell(r.expectedOrder)});
    }
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < headers.size(); ++c)
    {
        // A column starts at the width of its header, so short or missing cells never make it
        // narrower than the title.
        std::size_t w = headers[c].size();
        for (const auto& row : cells)
        {
            w = std::max(w, row[c].size());
        }
        widths.push_back(w);
    }
    std::string out = "Results board\n";
    for (std::size_t c = 0; c < headers.size(); ++c)
    {
        out += Pad(headers[c], widths[c]);
    }
    out += "Location Order\n";
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        for (std::size_t c = 0; c < headers.size(); ++c)
        {
            out += Pad(cells[i][c], widths[c]);
        }
        // The marks skip Pad() because a tick or cross is three bytes in UTF-8 but one character
        // on screen. One mark and eight spaces take the nine places of "Location " in the header.
        out += Mark(results.rows[i].location) + std::string("        ") + Mark(results.rows[i].order) + "\n";
    }
    out += "Location score: " + results.locationScore.value_or("not submitted") + "\n";
    out += "Order score: " + results.orderScore.value_or("not submitted") + "\n";
    return out;
}

std::string FormatJson(const LessonResults& results)
{
    // Three outcomes are kept apart: true for a tick, false for a cross and null for no mark.
    auto mark = [](const std::optional<bool>& m) { return m ? Platform::Json(*m) : Platform::Json(nullptr); };
    Platform::Json rows = Platform::Json::array();
    for (const BoardRow& r : results.rows)
    {
        rows.push_back({{"expectedTruss", r.expectedTruss},
                        {"youPlaced", r.youPlaced},
                        {"placedOrder", r.placedOrder},
                        {"expectedOrder", r.expectedOrder},
                        {"location", mark(r.location)},
                        {"order", mark(r.order)}});
    }
    Platform::Json placements = Platform::Json::array();
    for (std::size_t j = 0; j < results.placements.size(); ++j)
    {
        const PlacementRecord& p = results.placements[j];
        // The order counts from 0 here, while the text board numbers its rows from 1. A placement
        // beyond the list of labels gets an empty label.
        placements.push_back({{"order", j},
                              {"orderLabel", j < results.orderLabels.size() ? results.orderLabels[j] : ""},
                              {"piece", p.piece},
                              {"slot", p.slot},
                              {"time", std::round(p.time * 1000.0) / 1000.0}});
    }
    auto score = [](const std::optional<std::string>& s)
    { return s ? Platform::Json(*s) : Platform::Json(nullptr); };
    Platform::Json document = {
        {"rows", rows},
        {"scores", {{"location", score(results.locationScore)}, {"order", score(results.orderScore)}}},
        {"placements", placements},
        {"duration", std::round(results.duration * 1000.0) / 1000.0}};
    return Platform::WriteJsonText(document, 2) + "\n";
}

} // namespace TrussTrainer
