/*
 * Builds the trainer's page by appending to one string: the head, a line with the number of
 * lessons, a section per stored result, and last the usage section from RenderUsageHtml. Results
 * are walked backwards, so "newest first" holds only when the caller passes them oldest first. A
 * board that does not parse costs its own section the table and leaves the others alone. Text from
 * results goes through EscapeHtml before it is appended, while marks and dashes are ready-made
 * references and must not be escaped again.
 */
#include "app/server/TrainerPage.h"

#include <nlohmann/json.hpp>

namespace TrussTrainer::Server
{

namespace
{

using Json = nlohmann::ordered_json;

// A tick, a cross, or a dash where the board has no mark (null).
const char* Mark(const Json& value)
{
    // A key missing from the row arrives here as null and gets the dash, as does a value of
    // another type, such as the string "true".
    if (value.is_boolean())
    {
        return value.get<bool>() ? "<span class=\"yes\">&#x2714;</span>"
                                 : "<span class=\"no\">&#x2718;</span>";
    }
    return "&#x2013;";
}

std::string Score(const std::optional<std::string>& score)
{
    // Only the stored score is escaped; escaping the dash too would turn its & into &amp; and show
    // the reference as text.
    return score ? EscapeHtml(*score) : std::string("&#x2013;");
}

std::string Text(const Json& value)
{
    return value.is_string() ? EscapeHtml(value.get_ref<const std::string&>()) : std::string();
}

void RenderLesson(std::string& page, const StoredResult& result)
{
    page += "<section>\n<h2>" + EscapeHtml(result.receivedAt) + " &#x2014; " + EscapeHtml(result.device) +
            "</h2>\n<p>Location score: <b>" + Score(result.locationScore) + "</b> &#xB7; Order score: <b>" +
            Score(result.orderScore) + "</b></p>\n";
    // With exceptions off, malformed text gives a discarded value, and the test below turns that
    // into a message. contains() is false for anything but an object, so a bare number or array
    // stops there too, and "rows" is read only once it is known to exist.
    const Json board = Json::parse(result.board, nullptr, false);
    if (board.is_discarded() || !board.contains("rows") || !board["rows"].is_array())
    {
        page += "<p>The board of this lesson cannot be read.</p>\n</section>\n";
        return;
    }
    page += "<table>\n<tr><th>Expected truss</th><th>You placed</th><th>Placed order</th>"
            "<th>Expected order</th><th>Location</th><th>Order</th></tr>\n";
    for (const Json& row : board["rows"])
    {
        // value() throws on anything but an object, so a stray element is skipped and the
        // remaining rows still show.
        if (!row.is_object())
        {
            continue;
        }
        page += "<tr><td>" + Text(row.value("expectedTruss", Json())) + "</td><td>" +
                Text(row.value("youPlaced", Json())) + "</td><td>" + Text(row.value("placedOrder", Json())) +
                "</td><td>" + Text(row.value("expectedOrder", Json())) + "</td><td>" +
                Mark(row.value("location", Json())) + "</td><td>" + Mark(row.value("order", Json())) +
                "</td></tr>\n";
    }
    page += "</table>\n</section>\n";
}

} // namespace

std::string EscapeHtml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Going byte by byte is enough for UTF-8, since the bytes of a multi-byte character never
    // equal one of these five. For example, a<b becomes a&lt;b.
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string RenderTrainerPage(const std::vector<StoredResult>& results, const UsageReport& usage)
{
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<meta http-equiv=\"refresh\" content=\"30\">\n"
                       "<title>Truss Trainer: finished lessons</title>\n<style>\n"
                       "body { font-family: sans-serif; margin: 1.5em; }\n"
                       "table { border-collapse: collapse; margin-bottom: 1em; }\n"
                       "th, td { border: 1px solid #999; padding: 0.25em 0.6em; text-align: left; }\n"
                       ".yes { color: #080; } .no { color: #c00; }\n"
                       "</style>\n</head>\n<body>\n<h1>Finished lessons</h1>\n";
    if (results.empty())
    {
        page += "<p>No lesson has been finished yet.</p>\n";
    }
    else
    {
        page += "<p>" + std::to_string(results.size()) + (results.size() == 1 ? " lesson" : " lessons") +
                ", newest first. Times are UTC.</p>\n";
    }
    for (auto result = results.rbegin(); result != results.rend(); ++result)
    {
        RenderLesson(page, *result);
    }
    page += RenderUsageHtml(usage);
    page += "</body>\n</html>\n";
    return page;
}

} // namespace TrussTrainer::Server
