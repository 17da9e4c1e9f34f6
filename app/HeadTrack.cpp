#include "app/HeadTrack.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace TrussTrainer
{

namespace
{
constexpr const char* kHeader = "# truss-trainer head track: time qx qy qz qw";
constexpr double kSameTime = 1e-9;

std::string Trim(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
    {
        return {};
    }
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}
} // namespace

HeadTrack HeadTrack::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error(path + ": cannot open the head track");
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path);
}

HeadTrack HeadTrack::Parse(const std::string& text, const std::string& name)
{
    HeadTrack track;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw))
    {
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        auto fail = [&](const std::string& what)
        { throw std::runtime_error(name + ":" + std::to_string(lineNumber) + ": " + what); };
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        double values[5];
        for (double& v : values)
        {
            std::string token;
            if (!(fields >> token))
            {
                fail("expected five numbers \"time qx qy qz qw\", got \"" + line + "\"");
            }
            std::size_t used = 0;
            try
            {
                v = std::stod(token, &used);
            }
            catch (const std::exception&)
            {
                used = 0;
            }
            if (used != token.size() || !std::isfinite(v))
            {
                fail("expected a finite number, got \"" + token + "\"");
            }
        }
        std::string extra;
        if (fields >> extra)
        {
            fail("expected five numbers \"time qx qy qz qw\", got more: \"" + line + "\"");
        }
        const double time = values[0];
        if (time < 0.0)
        {
            fail("the time must not be negative");
        }
        if (!track.m_Samples.empty() && !(time > track.m_Samples.back().time))
        {
            fail("times must increase from line to line");
        }
        const Platform::Quat q(static_cast<float>(values[4]), static_cast<float>(values[1]),
                               static_cast<float>(values[2]), static_cast<float>(values[3]));
        const float length = glm::length(q);
        if (!(length > 1e-6f) || !std::isfinite(length))
        {
            fail("the rotation must be a quaternion of non-zero length");
        }
        // Kept as written when it is unit length already, so that a recorded track replays exactly.
        track.m_Samples.push_back({time, std::abs(length - 1.0f) < 1e-6f ? q : q / length});
    }
    if (track.m_Samples.empty())
    {
        throw std::runtime_error(name + ": the head track has no samples");
    }
    return track;
}

std::string HeadTrack::ToText() const
{
    std::string text = std::string(kHeader) + "\n";
    char line[160];
    for (const HeadSample& s : m_Samples)
    {
        // Nine significant digits bring every float back exactly; seventeen every double.
        std::snprintf(line, sizeof line, "%.17g %.9g %.9g %.9g %.9g\n", s.time, s.rotation.x, s.rotation.y,
                      s.rotation.z, s.rotation.w);
        text += line;
    }
    return text;
}

void HeadTrack::Save(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
    {
        throw std::runtime_error(path + ": cannot write the head track");
    }
    out << ToText();
    out.flush();
    if (!out)
    {
        throw std::runtime_error(path + ": cannot write the head track");
    }
}

Platform::Quat HeadTrack::Sample(double time) const
{
    if (m_Samples.empty())
    {
        return Platform::IdentityRotation();
    }
    if (m_Cursor >= m_Samples.size() || m_Samples[m_Cursor].time > time)
    {
        m_Cursor = 0;
    }
    while (m_Cursor + 1 < m_Samples.size() && m_Samples[m_Cursor + 1].time <= time + kSameTime)
    {
        ++m_Cursor;
    }
    const HeadSample& a = m_Samples[m_Cursor];
    if (std::abs(a.time - time) <= kSameTime || time < a.time || m_Cursor + 1 == m_Samples.size())
    {
        return a.rotation;
    }
    const HeadSample& b = m_Samples[m_Cursor + 1];
    const double t = (time - a.time) / (b.time - a.time);
    return Platform::Slerp(a.rotation, b.rotation, static_cast<float>(t));
}

} // namespace TrussTrainer
