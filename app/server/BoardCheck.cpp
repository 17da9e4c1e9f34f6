/*
 * Walks a parsed board from the top down and throws at the first value that does not fit.
 * CheckBoard has CheckMembers confirm an object's members before it reads them by name, because
 * looking up a missing key in a const JSON object is not allowed. The path of a value travels with
 * it through the checks, so that Fail can say where the difference lies. The board itself is not
 * changed.
 */
#include "app/server/BoardCheck.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace TrussTrainer::Server
{

namespace
{

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& path, const std::string& expected)
{
    throw BoardShapeError(path + ": expected " + expected);
}

std::string Member(const std::string& path, const char* name)
{
    // The top level has an empty path and gets no leading dot: "rows" stays "rows", while
    // "rows[2]" and "order" give "rows[2].order".
    return path.empty() ? name : path + "." + name;
}

// `value` is an object with exactly the members `names`, and perhaps some of `optional`.
void CheckMembers(const Json& value, const std::string& path, std::initializer_list<const char*> names,
                  std::initializer_list<const char*> optional = {})
{
    if (!value.is_object())
    {
        Fail(path.empty() ? "board" : path, "an object");
    }
    // Missing members are looked for before unknown ones, so a misspelt required name is reported
    // as the right name missing.
    for (const char* name : names)
    {
        if (!value.contains(name))
        {
            Fail(Member(path, name), "a member here (it is missing)");
        }
    }
    for (const auto& item : value.items())
    {
        bool known = false;
        for (const char* name : names)
        {
            known = known || item.key() == name;
        }
        for (const char* name : optional)
        {
            known = known || item.key() == name;
        }
        if (!known)
        {
            // This name comes from the board itself, so it is shortened before it goes into the
            // message.
            Fail(Member(path, item.key().substr(0, kMaxBoardText).c_str()), "no such member");
        }
    }
}

void CheckText(const Json& value, const std::string& path)
{
    if (!value.is_string())
    {
        Fail(path, "a string");
    }
    // The limit counts bytes, not characters: 200 bytes hold only 100 letters of two bytes each.
    // The reference avoids copying the text just to measure it.
    if (value.get_ref<const std::string&>().size() > kMaxBoardText)
    {
        Fail(path, "at most " + std::to_string(kMaxBoardText) + " bytes of text");
    }
}

void CheckTextOrNull(const Json& value, const std::string& path)
{
    if (!value.is_null())
    {
        CheckText(value, path);
    }
}

void CheckMark(const Json& value, const std::string& path)
{
    if (!value.is_boolean() && !value.is_null())
    {
        Fail(path, "true, false or null");
    }
}

void CheckSeconds(const Json& value, const std::string& path)
{
    // The type is tested first because get<double>() throws its own exception on a value that is
    // not a number. Whole numbers pass as well as fractions.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0.0)
    {
        Fail(path, "a number of seconds, 0 or more");
    }
}

const Json& CheckArray(const Json& value, const std::string& path, std::size_t maxSize)
{
    if (!value.is_array())
    {
        Fail(path, "an array");
    }
    // Tested before the caller's loop starts, so an oversized array is refused without looking at
    // its entries.
    if (value.size() > maxSize)
    {
        Fail(path, "at most " + std::to_string(maxSize) + " entries");
    }
    return value;
}

std::string Index(const char* name, std::size_t i)
{
    return std::string(name) + "[" + std::to_string(i) + "]";
}

} // namespace

void CheckBoard(const Json& board)
{
    CheckMembers(board, "", {"rows", "scores", "placements", "duration"}, {"device"});
    if (board.contains("device"))
    {
        CheckText(board["device"], "device");
    }

    const Json& rows = CheckArray(board["rows"], "rows", kMaxBoardRows);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const std::string path = Index("rows", i);
        const Json& row = rows[i];
        CheckMembers(row, path,
                     {"expectedTruss", "youPlaced", "placedOrder", "expectedOrder", "location", "order"});
        for (const char* text : {"expectedTruss", "youPlaced", "placedOrder", "expectedOrder"})
        {
            CheckText(row[text], Member(path, text));
        }
        CheckMark(row["location"], Member(path, "location"));
        CheckMark(row["order"], Member(path, "order"));
    }

    const Json& scores = board["scores"];
    CheckMembers(scores, "scores", {"location", "order"});
    CheckTextOrNull(scores["location"], "scores.location");
    CheckTextOrNull(scores["order"], "scores.order");

    const Json& placements = CheckArray(board["placements"], "placements", kMaxBoardPlacements);
    for (std::size_t i = 0; i < placements.size(); ++i)
    {
        const std::string path = Index("placements", i);
        const Json& placement = placements[i];
        CheckMembers(placement, path, {"order", "orderLabel", "piece", "slot", "time"});
        const Json& order = placement["order"];
        // The second placement must hold the integer 1: a gap, a repeat or a swapped pair fails,
        // and so does 1.0, which is parsed as a floating-point number.
        if (!order.is_number_integer() || order.get<long long>() != static_cast<long long>(i))
        {
            Fail(Member(path, "order"), "the placement's position, " + std::to_string(i));
        }
        for (const char* text : {"orderLabel", "piece", "slot"})
        {
            CheckText(placement[text], Member(path, text));
        }
        CheckSeconds(placement["time"], Member(path, "time"));
    }

    // Checked on its own; it is not compared with the placements' times.
    CheckSeconds(board["duration"], "duration");
}

} // namespace TrussTrainer::Server
