#pragma once
// The trainer's page: every finished lesson the server has received, newest first, with its time,
// device, both scores and the rows of its board; then the use of the lesson from its analytics
// hits, per day.

#include <string>
#include <string_view>
#include <vector>

#include "app/server/ResultsStore.h"
#include "app/server/UsageReport.h"

namespace TrussTrainer::Server
{

// `text` with the characters that mean something in HTML (& < > " ') written as references.
std::string EscapeHtml(std::string_view text);

// The whole page, one self-contained HTML document (inline style, no scripts) that reloads itself
// every 30 seconds. Every value taken
// from a board or a request is escaped.
std::string RenderTrainerPage(const std::vector<StoredResult>& results, const UsageReport& usage = {});

} // namespace TrussTrainer::Server
