#pragma once
// What the collected hits say, per day (UTC): launches, closes, the time spent on each page, idle
// periods and every other event, with the requests that were refused. `truss-trainer report`
// prints it as a text table or as JSON, and the trainer's page shows it.
//
// The lesson's sender reports a launch as App / "App Launched", a close as App / "App Closed", an
// idle period as App / "Time App Was Active", a page as Page / "Page Loaded" and, when it is left,
// Page / "Time Spent On Page" with the whole seconds as the value; everything else is an event.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace TrussTrainer::Server
{

class HitStore;
struct HitTally;
struct RefusedTally;

struct PageUsage
{
    std::string page;
    std::int64_t loads = 0;   // "Page Loaded" hits
    std::int64_t visits = 0;  // "Time Spent On Page" hits
    std::int64_t seconds = 0; // their values added
};

struct EventUsage
{
    std::string category;
    std::string action;
    std::string label;
    std::int64_t count = 0;
    std::int64_t total = 0; // the values added
};

struct DayUsage
{
    std::string day; // "YYYY-MM-DD"
    std::int64_t hits = 0;
    std::int64_t launches = 0;
    std::int64_t closes = 0;
    std::int64_t idlePeriods = 0;
    std::int64_t refused = 0;
    std::vector<PageUsage> pages;   // by page name
    std::vector<EventUsage> events; // by category, action and label
};

struct UsageReport
{
    std::int64_t hits = 0;
    std::int64_t refused = 0;
    std::vector<DayUsage> days; // oldest first
};

// Sums that would leave the 64-bit range stop at its end.
UsageReport MakeUsageReport(const std::vector<HitTally>& hits, const std::vector<RefusedTally>& refused);
UsageReport MakeUsageReport(const HitStore& store);

// The report as text tables, one block per day; names are shown printable (see Printable).
std::string FormatUsageText(const UsageReport& report);
nlohmann::ordered_json UsageJson(const UsageReport& report);
// The report as a part of an HTML page (a heading, then a table per day), every name escaped.
std::string RenderUsageHtml(const UsageReport& report);

} // namespace TrussTrainer::Server
