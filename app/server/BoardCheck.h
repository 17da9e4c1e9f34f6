#pragma once
// The shape of one results board as `truss-trainer --json` prints it, checked before a board
// posted to the server is kept.

#include <cstddef>
#include <stdexcept>

#include <nlohmann/json_fwd.hpp>

namespace TrussTrainer::Server
{

// A board that is not shaped as a run prints it. The message names the JSON path and what was
// expected there, for example "rows[2].location: expected true, false or null".
class BoardShapeError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Bounds of a board the server accepts; a lesson's board is far inside them.
inline constexpr std::size_t kMaxBoardRows = 64;
inline constexpr std::size_t kMaxBoardPlacements = 256;
inline constexpr std::size_t kMaxBoardText = 200; // bytes of one text field

// Checks that `board` has exactly the members of a printed board (rows, scores, placements,
// duration), each of its type, and nothing else but an optional "device" text that a page may add
// to name the phone; placements are numbered 0, 1, 2, ... in order.
// Throws BoardShapeError at the first difference.
void CheckBoard(const nlohmann::ordered_json& board);

} // namespace TrussTrainer::Server
