#include "app/HeadTrack.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/io/Files.h"

namespace TrussTrainer
{

namespace
{
constexpr const char* kHeader = "# truss-trainer head track: time qx qy qz qw";
constexpr double kSameTime = 1e-9;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// How much of a bad line or token an error message shows.
constexpr std::size_t kExcerptLength = 40;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
    {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back()))
    {
        s.remove_suffix(1);
    }
    return s;
}

// The next field separated by spaces or tabs; empty at the end of the line.
std::string_view NextField(std::string_view& rest)
{
    std::size_t begin = 0;
    while (begin < rest.size() && IsBlank(rest[begin]))
    {
        ++begin;
    }
    std::size_t end = begin;
    while (end < rest.size() && !IsBlank(rest[end]))
    {
        ++end;
    }
    const std::string_view field = rest.substr(begin, end - begin);
    rest.remove_prefix(end);
    return field;
}

// A short excerpt of text from the file for a message, in quotes: bytes other than printable
// ASCII are written as \xNN, and a long text is cut with "..." and its length.
std::string Quote(std::string_view text)
{
    std::string out = "\"";
    const std::string_view shown = text.substr(0, kExcerptLength);
    for (const char c : shown)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\')
        {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
        else
        {
            out += c;
        }
    }
    out += '"';
    if (shown.size() < text.size())
    {
        out.insert(out.size() - 1, "...");
        out += " (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

// A decimal number as the format writes it: an optional sign, digits with an optional `.`
// fraction, an optional exponent. Hexadecimal and other spellings are not numbers here.
bool ReadNumber(std::string_view token, double& value)
{
    if (token.size() > 1 && token[0] == '+' && token[1] != '-')
    {
        token.remove_prefix(1);
    }
#if defined(__cpp_lib_to_chars)
    const char* end = token.data() + token.size();
    const auto [ptr, error] = std::from_chars(token.data(), end, value, std::chars_format::general);
    return error == std::errc() && ptr == end && std::isfinite(value);
#else
    // The browser build's library reads integers only with from_chars. strtod reads the same
    // decimal spellings once every other character (hexadecimal, "inf", "nan") is refused; the
    // browser's C library has no locale that would change the decimal point.
    if (token.empty() || token.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
    {
        return false;
    }
    const std::string copy(token);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(value);
#endif
}
} // namespace

HeadTrack HeadTrack::Load(const std::string& path)
{
    std::string text;
    try
    {
        text = Platform::Files::ReadAllText(path);
    }
    catch (const std::runtime_error&)
    {
        throw std::runtime_error(path + ": cannot open the head track");
    }
    return Parse(text, path);
}

HeadTrack HeadTrack::Parse(const std::string& text, const std::string& name)
{
    HeadTrack track;
    std::string_view rest = text;
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    {
        rest.remove_prefix(kByteOrderMark.size());
    }
    int lineNumber = 0;
    while (!rest.empty())
    {
        ++lineNumber;
        const std::size_t newline = rest.find('\n');
        const std::string_view line = Trim(rest.substr(0, newline));
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        auto fail = [&](const std::string& what)
        { throw std::runtime_error(name + ":" + std::to_string(lineNumber) + ": " + what); };
        std::string_view fields = line;
        double values[5];
        for (double& v : values)
        {
            const std::string_view token = NextField(fields);
            if (token.empty())
            {
                fail("expected five numbers \"time qx qy qz qw\", got " + Quote(line));
            }
            if (!ReadNumber(token, v))
            {
                fail("expected a finite number, got " + Quote(token));
            }
        }
        if (!NextField(fields).empty())
        {
            fail("expected five numbers \"time qx qy qz qw\", got more: " + Quote(line));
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
    try
    {
        Platform::Files::WriteAllText(path, ToText());
    }
    catch (const std::runtime_error&)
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
