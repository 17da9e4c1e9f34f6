#include "app/LessonRunner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "app/App.h"
#include "lesson/TrussPlacementController.h"
#include "platform/core/Log.h"
#include "platform/reflect/Json.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"

namespace TrussTrainer
{

namespace
{
constexpr const char* kLessonScene = "Lesson";

// The controller of the assessment: the one whose pieces are not practice pieces.
TrussPlacementController* FindAssessment(const Platform::Scene& scene)
{
    TrussPlacementController* found = nullptr;
    std::vector<const Platform::SceneObject*> stack;
    for (std::size_t i = scene.GetRootCount(); i-- > 0;)
    {
        stack.push_back(scene.GetRoot(i));
    }
    while (!stack.empty() && !found)
    {
        const Platform::SceneObject* o = stack.back();
        stack.pop_back();
        for (TrussPlacementController* c : o->GetComponents<TrussPlacementController>())
        {
            const bool assessment =
                std::any_of(c->m_TrussPieceController.begin(), c->m_TrussPieceController.end(),
                            [](const auto& p) { return p && !p->m_IsPractice; });
            if (assessment)
            {
                found = c;
                break;
            }
        }
        for (std::size_t i = o->GetChildCount(); i-- > 0;)
        {
            stack.push_back(o->GetChild(i));
        }
    }
    return found;
}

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

LessonRunner::LessonRunner(std::string contentDir) : m_ContentDir(std::move(contentDir)) {}

LessonRunner::~LessonRunner()
{
    Platform::Log::OnLine().RemoveListener<&LessonRunner::OnLogLine>(this);
    m_World.reset();
}

void LessonRunner::Start()
{
    RegisterAllTypes();
    m_World = std::make_unique<Platform::World>();
    const std::filesystem::path content(m_ContentDir);
    try
    {
        for (const std::string& file : ContentAssetFiles(m_ContentDir))
        {
            m_World->Assets().LoadFile(file);
        }
    }
    catch (const Platform::LoadError& e)
    {
        throw std::runtime_error(e.what());
    }
    const std::string scenePath = (content / "scenes" / (std::string(kLessonScene) + ".scene.json")).string();
    // Checked in full first, so that a broken scene is reported by itself, before anything runs.
    try
    {
        Platform::SceneLoader::Prepare(*m_World, Platform::SceneLoader::ReadJsonFile(scenePath), scenePath);
    }
    catch (const Platform::LoadError& e)
    {
        throw std::runtime_error(e.what());
    }
    m_World->Scenes().RegisterScene(kLessonScene, scenePath);
    Platform::AsyncHandle load = m_World->Scenes().LoadSceneAsync(kLessonScene);
    for (int i = 0; i < 100 && !load->IsDone(); ++i)
    {
        m_World->Step(0.0f);
    }
    if (!load->IsDone() || load->HasFailed())
    {
        throw std::runtime_error(scenePath + ": " +
                                 (load->IsDone() ? load->GetError() : "did not finish loading"));
    }
    m_Scene = m_World->Scenes().GetSceneByName(kLessonScene);
    Platform::Camera* camera = Platform::Camera::GetMain(m_World.get());
    if (!m_Scene || !camera)
    {
        throw std::runtime_error(scenePath +
                                 ": the lesson needs a main camera (a Camera tagged \"MainCamera\")");
    }
    m_Head = &camera->GetObject();
    m_Assessment = FindAssessment(*m_Scene);
    if (!m_Assessment)
    {
        throw std::runtime_error(scenePath +
                                 ": the lesson has no TrussPlacementController with assessment pieces");
    }
    m_Assessment->m_TrussLocationScoreUpdate.AddListener<&LessonRunner::OnLocationScore>(this);
    m_Assessment->m_TrussOrderScoreUpdate.AddListener<&LessonRunner::OnOrderScore>(this);
    Platform::Log::OnLine().AddListener<&LessonRunner::OnLogLine>(this);
}

void LessonRunner::OnLogLine(const Platform::LogLine& line)
{
    if (line.level == Platform::LogLevel::Error || line.level == Platform::LogLevel::Exception ||
        line.level == Platform::LogLevel::Assert)
    {
        m_Errors.emplace_back(line.text);
    }
}

LessonResults LessonRunner::Run(HeadDriver& driver, HeadTrack* record)
{
    if (!m_World)
    {
        throw std::logic_error("LessonRunner::Run before Start");
    }
    const float delta = 1.0f / static_cast<float>(kFramesPerSecond);
    const long long maxFrames = static_cast<long long>(kMaxSeconds * kFramesPerSecond);
    double time = 0.0;
    long long frame = 0;
    for (; frame < maxFrames; ++frame)
    {
        time = static_cast<double>(frame) / kFramesPerSecond;
        Platform::Quat rotation = m_Head->GetRotation();
        if (!driver.Pose(time, rotation))
        {
            break;
        }
        m_Head->SetRotation(rotation);
        if (record)
        {
            record->Add(time, m_Head->GetRotation());
        }
        m_World->Step(delta);
        const std::size_t placed = m_Assessment->m_Placements.size();
        m_PlacementTimes.resize(std::min(m_PlacementTimes.size(), placed));
        while (m_PlacementTimes.size() < placed)
        {
            m_PlacementTimes.push_back(time);
        }
        if (!m_Errors.empty() || m_World->IsQuitRequested())
        {
            break;
        }
    }
    if (const char* failure = driver.GetFailure())
    {
        throw std::runtime_error(failure);
    }
    if (!m_Errors.empty())
    {
        throw std::runtime_error("the lesson reported an error: " + m_Errors.front());
    }
    if (frame == maxFrames)
    {
        throw std::runtime_error("the lesson did not end within " +
                                 std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
    }
    return Collect(time);
}

LessonResults LessonRunner::Collect(double duration) const
{
    LessonResults results;
    results.duration = duration;
    for (const auto& rowRef : m_Assessment->m_UIResultRows)
    {
        BoardRow row;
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
    results.locationScore = m_LocationScore;
    results.orderScore = m_OrderScore;
    for (std::size_t j = 0; j < m_Assessment->m_Placements.size(); ++j)
    {
        const TrussResult& p = m_Assessment->m_Placements[j];
        PlacementRecord record;
        if (p.m_PlacedTrussPieceControllers && p.m_PlacedTrussPieceControllers->m_TrussPiece)
        {
            record.piece = p.m_PlacedTrussPieceControllers->m_TrussPiece->m_TrussID;
        }
        if (p.m_PlacedTrussPositions)
        {
            record.slot = p.m_PlacedTrussPositions->m_TrussID;
        }
        record.time = j < m_PlacementTimes.size() ? m_PlacementTimes[j] : 0.0;
        results.placements.push_back(std::move(record));
    }
    results.orderLabels = m_Assessment->m_OrderText;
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
        out += Mark(results.rows[i].location) + std::string("        ") + Mark(results.rows[i].order) + "\n";
    }
    out += "Location score: " + results.locationScore.value_or("not submitted") + "\n";
    out += "Order score: " + results.orderScore.value_or("not submitted") + "\n";
    return out;
}

std::string FormatJson(const LessonResults& results)
{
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
    return document.dump(2) + "\n";
}

} // namespace TrussTrainer
