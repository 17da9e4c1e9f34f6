/*
 * Turns tallies of analytics hits into a per-day report and writes that report as terminal text,
 * JSON or HTML. MakeUsageReport sorts the tallies into maps whose keys begin with the day, then
 * moves pages and events into their days and the days into the report, all in ascending key order.
 * The three writers only read the finished report; the text and JSON keep its order, while the
 * HTML walks the days backwards. Sums of hit values are clamped at the 64-bit limits, so an
 * extreme value cannot wrap a total round.
 */
#include "app/server/UsageReport.h"

#include <algorithm>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "app/server/HitStore.h"
#include "app/server/TrainerPage.h"

namespace TrussTrainer::Server
{

namespace
{

using Json = nlohmann::ordered_json;

// Categories are compared with these exactly, capitals included; a hit that differs in spelling is
// counted among the events.
constexpr const char* kApp = "App";
constexpr const char* kPage = "Page";

// a + b, stopping at the ends of the 64-bit range.
std::int64_t AddClamped(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // The builtin returns true when the exact sum does not fit. That takes two operands of the
    // same sign, so the sign of b alone tells which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
    {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

std::int64_t MultiplyClamped(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
    {
        // On overflow neither factor is 0, so the signs decide: different signs mean the exact
        // product lies below the range, equal signs above it.
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

// A name for a terminal: UTF-8 kept, control characters (C0, DEL, C1) shown as "?". Returns the
// text and its width in characters.
std::pair<std::string, std::size_t> Shown(const std::string& text)
{
    std::string shown;
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // pass for control characters below.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f)
        {
            shown += '?';
            ++width;
        }
        else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0)
        {
            // Both bytes of the character give way to one mark, so the second is skipped. A second
            // byte of 0xa0 or more is printable text and takes the branch below.
            shown += '?'; // U+0080 to U+009F
            ++width;
            ++i;
        }
        else
        {
            shown += text[i];
            // Continuation bytes have the form 10xxxxxx and add no width: the two bytes C3 A9 are
            // one character and count as 1.
            width += (byte & 0xc0) != 0x80 ? 1 : 0;
        }
    }
    return {shown, width};
}

// A text table: the first column left-aligned, the others right-aligned unless `leftColumns` says.
class TextTable
{
public:
    TextTable(std::vector<std::string> header, std::size_t leftColumns) : m_LeftColumns(leftColumns)
    {
        // The header is simply the first row, so it widens its columns like any other row.
        AddRow(std::move(header));
    }
    void AddRow(std::vector<std::string> cells) { m_Rows.push_back(std::move(cells)); }

    void Write(std::string& out, const std::string& indent) const
    {
        // Two passes: the first cleans each cell and finds the widest per column, the second pads.
        // Widths are in characters, not bytes, so names with accents still line up.
        std::vector<std::size_t> widths;
        std::vector<std::vector<std::pair<std::string, std::size_t>>> shown;
        for (const auto& row : m_Rows)
        {
            auto& cells = shown.emplace_back();
            for (std::size_t c = 0; c < row.size(); ++c)
            {
                cells.push_back(Shown(row[c]));
                // Grows with zeros when a row has more cells than those before it and never
                // shrinks, so rows may differ in length.
                widths.resize(std::max(widths.size(), c + 1));
                widths[c] = std::max(widths[c], cells.back().second);
            }
        }
        for (const auto& cells : shown)
        {
            std::string line = indent;
            for (std::size_t c = 0; c < cells.size(); ++c)
            {
                // The column width is the maximum over its cells, so this unsigned difference
                // cannot go below zero. With 12 and 5 in a right-aligned column, the 5 gets one
                // blank in front.
                const std::string pad(widths[c] - cells[c].second, ' ');
                line += c == 0 ? "" : "  ";
                line += c < m_LeftColumns ? cells[c].first + pad : pad + cells[c].first;
            }
            // Padding after a left-aligned last cell, or an empty one, would leave blanks at the
            // end of the line.
            while (!line.empty() && line.back() == ' ')
            {
                line.pop_back();
            }
            out += line + "\n";
        }
    }

private:
    std::size_t m_LeftColumns;
    std::vector<std::vector<std::string>> m_Rows;
};

std::string Number(std::int64_t value)
{
    return std::to_string(value);
}

std::string Plural(std::int64_t count, const char* one, const char* many)
{
    // Only exactly 1 takes the singular: "1 hit", but "0 hits".
    return Number(count) + " " + (count == 1 ? one : many);
}

} // namespace

UsageReport MakeUsageReport(const std::vector<HitTally>& hits, const std::vector<RefusedTally>& refused)
{
    std::map<std::string, DayUsage> days;
    std::map<std::pair<std::string, std::string>, PageUsage> pages;
    std::map<std::tuple<std::string, std::string, std::string, std::string>, EventUsage> events;
    UsageReport report;
    for (const HitTally& tally : hits)
    {
        // Created empty the first time a day is seen. Every hit counts towards its day here,
        // whichever branch below takes it.
        DayUsage& day = days[tally.day];
        day.day = tally.day;
        day.hits += tally.count;
        report.hits += tally.count;
        // A tally stands for `count` hits with the same value: value 30 seen 4 times adds 120.
        const std::int64_t total = MultiplyClamped(tally.value, tally.count);
        // Hits with a known category and action go to fixed counters. Whatever matches none of the
        // branches, including an unknown action of these two categories, ends in the events, so no
        // tally is dropped.
        if (tally.category == kApp && tally.action == "App Launched")
        {
            day.launches += tally.count;
        }
        else if (tally.category == kApp && tally.action == "App Closed")
        {
            day.closes += tally.count;
        }
        else if (tally.category == kApp && tally.action == "Time App Was Active")
        {
            day.idlePeriods += tally.count;
        }
        else if (tally.category == kPage &&
                 (tally.action == "Page Loaded" || tally.action == "Time Spent On Page"))
        {
            // Loads and time spent for the same day and label share one row. With 5 loads, and 3
            // visits of 20 seconds each, it shows 5, 3 and 60.
            PageUsage& page = pages[{tally.day, tally.label}];
            page.page = tally.label;
            if (tally.action == "Page Loaded")
            {
                page.loads += tally.count;
            }
            else
            {
                page.visits += tally.count;
                page.seconds = AddClamped(page.seconds, total);
            }
        }
        else
        {
            EventUsage& event = events[{tally.day, tally.category, tally.action, tally.label}];
            event.category = tally.category;
            event.action = tally.action;
            event.label = tally.label;
            event.count += tally.count;
            event.total = AddClamped(event.total, total);
        }
    }
    for (const RefusedTally& tally : refused)
    {
        // A day with nothing but refused requests gets an entry too, with no hits, pages or
        // events.
        DayUsage& day = days[tally.day];
        day.day = tally.day;
        day.refused += tally.count;
        report.refused += tally.count;
    }
    // Each of these days was already created in the first loop. The map is sorted by day and then
    // label, so the pages of a day arrive in label order.
    for (auto& [key, page] : pages)
    {
        days[key.first].pages.push_back(std::move(page));
    }
    for (auto& [key, event] : events)
    {
        days[std::get<0>(key)].events.push_back(std::move(event));
    }
    // Must come last: the days are moved out here, and pages or events added to the map afterwards
    // would not reach the report.
    for (auto& [name, day] : days)
    {
        report.days.push_back(std::move(day));
    }
    return report;
}

UsageReport MakeUsageReport(const HitStore& store)
{
    return MakeUsageReport(store.Tally(), store.TallyRefused());
}

std::string FormatUsageText(const UsageReport& report)
{
    std::string out;
    // A report with refused requests alone still has days, so this text appears only when there
    // are no tallies of either kind.
    if (report.days.empty())
    {
        return "No analytics hits have been collected yet.\n";
    }
    out += "Analytics hits: " + Number(report.hits) + " stored, " + Number(report.refused) +
           " refused. Days are UTC.\n";
    for (const DayUsage& day : report.days)
    {
        out += "\n" + day.day + ": " + Plural(day.hits, "hit", "hits") + ", " + Number(day.refused) +
               " refused\n";
        // This table has no heading; its first line of figures takes the header's place, which is
        // laid out like any other row.
        TextTable counts({"Launches", Number(day.launches)}, 1);
        counts.AddRow({"Closes", Number(day.closes)});
        counts.AddRow({"Idle periods", Number(day.idlePeriods)});
        counts.Write(out, "  ");
        if (!day.pages.empty())
        {
            TextTable pages({"Page", "Loads", "Visits", "Seconds"}, 1);
            for (const PageUsage& page : day.pages)
            {
                pages.AddRow({page.page, Number(page.loads), Number(page.visits), Number(page.seconds)});
            }
            out += "\n";
            pages.Write(out, "  ");
        }
        if (!day.events.empty())
        {
            // The three name columns are left-aligned and the two figures right-aligned.
            TextTable events({"Category", "Action", "Label", "Count", "Total"}, 3);
            for (const EventUsage& event : day.events)
            {
                events.AddRow(
                    {event.category, event.action, event.label, Number(event.count), Number(event.total)});
            }
            out += "\n";
            events.Write(out, "  ");
        }
    }
    return out;
}

nlohmann::ordered_json UsageJson(const UsageReport& report)
{
    Json days = Json::array();
    for (const DayUsage& day : report.days)
    {
        // Begun as an array because a default Json is null: a day without pages then gives [] and
        // readers can loop over it without a test.
        Json pages = Json::array();
        for (const PageUsage& page : day.pages)
        {
            // A braced list whose elements are all pairs beginning with a string becomes a JSON
            // object, so each page is added as one object. The ordered type keeps the keys as
            // written.
            pages.push_back({{"page", page.page},
                             {"loads", page.loads},
                             {"visits", page.visits},
                             {"seconds", page.seconds}});
        }
        Json events = Json::array();
        for (const EventUsage& event : day.events)
        {
            events.push_back({{"category", event.category},
                              {"action", event.action},
                              {"label", event.label},
                              {"count", event.count},
                              {"total", event.total}});
        }
        days.push_back({{"day", day.day},
                        {"hits", day.hits},
                        {"refused", day.refused},
                        {"launches", day.launches},
                        {"closes", day.closes},
                        {"idlePeriods", day.idlePeriods},
                        {"pages", std::move(pages)},
                        {"events", std::move(events)}});
    }
    return {{"hits", report.hits}, {"refused", report.refused}, {"days", std::move(days)}};
}

std::string RenderUsageHtml(const UsageReport& report)
{
    // Gives a fragment without head or body; RenderTrainerPage puts it before its closing tags,
    // and its style rules apply to these tables as well.
    std::string html = "<h1>Use of the lesson</h1>\n";
    if (report.days.empty())
    {
        return html + "<p>No analytics hits have been collected yet.</p>\n";
    }
    html += "<p>" + Plural(report.hits, "hit", "hits") + " stored, " + Number(report.refused) +
            " refused, newest day first. Days are UTC.</p>\n";
    // The report holds the days in ascending order, so going backwards puts the newest on top.
    for (auto day = report.days.rbegin(); day != report.days.rend(); ++day)
    {
        html += "<section>\n<h2>" + EscapeHtml(day->day) + "</h2>\n<p>" + Plural(day->hits, "hit", "hits") +
                " &#xB7; Launches: <b>" + Number(day->launches) + "</b> &#xB7; Closes: <b>" +
                Number(day->closes) + "</b> &#xB7; Idle periods: <b>" + Number(day->idlePeriods) +
                "</b> &#xB7; Refused: " + Number(day->refused) + "</p>\n";
        if (!day->pages.empty())
        {
            html += "<table>\n<tr><th>Page</th><th>Loads</th><th>Visits</th><th>Seconds</th></tr>\n";
            for (const PageUsage& page : day->pages)
            {
                // Page names come from the collected hits and are escaped; the figures are digits
                // with at most a minus sign and need no escaping.
                html += "<tr><td>" + EscapeHtml(page.page) + "</td><td>" + Number(page.loads) + "</td><td>" +
                        Number(page.visits) + "</td><td>" + Number(page.seconds) + "</td></tr>\n";
            }
            html += "</table>\n";
        }
        if (!day->events.empty())
        {
            html += "<table>\n<tr><th>Category</th><th>Action</th><th>Label</th><th>Count</th><th>Total</th>"
                    "</tr>\n";
            for (const EventUsage& event : day->events)
            {
                // All three names are taken from the hit as it was tallied, so each is escaped on
                // its own.
                html += "<tr><td>" + EscapeHtml(event.category) + "</td><td>" + EscapeHtml(event.action) +
                        "</td><td>" + EscapeHtml(event.label) + "</td><td>" + Number(event.count) +
                        "</td><td>" + Number(event.total) + "</td></tr>\n";
            }
            html += "</table>\n";
        }
        html += "</section>\n";
    }
    return html;
}

} // namespace TrussTrainer::Server
