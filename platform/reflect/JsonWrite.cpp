#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <utf8cpp/utf8.h>

#include "platform/reflect/JsonText.h"

namespace Platform
{

namespace
{
// --- Doubles -------------------------------------------------------------------------------
//
// The digits come from Loitsch's Grisu2 (2010): the value's rounding interval is scaled by a
// cached power of ten into 64-bit fixed point, narrowed by one unit on each side to cover the
// error of the scaling, and the fewest digits inside it are generated, then moved towards the
// value. The result always reads back to the same double; it is the shortest such text for
// nearly every double, and the same text as the document library writes for every double.

// A 64-bit significand and a binary exponent: f * 2^e.
struct Fp
{
    std::uint64_t f;
    int e;
};

// The product rounded to 64 bits (halves up).
Fp Multiply(Fp a, Fp b)
{
    const std::uint64_t aHi = a.f >> 32;
    const std::uint64_t aLo = a.f & 0xFFFFFFFFu;
    const std::uint64_t bHi = b.f >> 32;
    const std::uint64_t bLo = b.f & 0xFFFFFFFFu;
    const std::uint64_t hiHi = aHi * bHi;
    const std::uint64_t hiLo = aHi * bLo;
    const std::uint64_t loHi = aLo * bHi;
    const std::uint64_t loLo = aLo * bLo;
    const std::uint64_t middle =
        (loLo >> 32) + (hiLo & 0xFFFFFFFFu) + (loHi & 0xFFFFFFFFu) + (std::uint64_t{1} << 31);
    return {hiHi + (hiLo >> 32) + (loHi >> 32) + (middle >> 32), a.e + b.e + 64};
}

Fp Normalized(Fp x)
{
    const int shift = std::countl_zero(x.f);
    return {x.f << shift, x.e - shift};
}

// 10^k as f * 2^e, f rounded to 64 bits, for k = -348, -340, ..., 340.
struct CachedPower
{
    std::uint64_t f;
    int e;
    int k;
};
constexpr CachedPower kCachedPowers[] = {
    {0xFA8FD5A0081C0288, -1220, -348}, {0xBAAEE17FA23EBF76, -1193, -340}, {0x8B16FB203055AC76, -1166, -332},
    {0xCF42894A5DCE35EA, -1140, -324}, {0x9A6BB0AA55653B2D, -1113, -316}, {0xE61ACF033D1A45DF, -1087, -308},
    {0xAB70FE17C79AC6CA, -1060, -300}, {0xFF77B1FCBEBCDC4F, -1034, -292}, {0xBE5691EF416BD60C, -1007, -284},
    {0x8DD01FAD907FFC3C, -980, -276},  {0xD3515C2831559A83, -954, -268},  {0x9D71AC8FADA6C9B5, -927, -260},
    {0xEA9C227723EE8BCB, -901, -252},  {0xAECC49914078536D, -874, -244},  {0x823C12795DB6CE57, -847, -236},
    {0xC21094364DFB5637, -821, -228},  {0x9096EA6F3848984F, -794, -220},  {0xD77485CB25823AC7, -768, -212},
    {0xA086CFCD97BF97F4, -741, -204},  {0xEF340A98172AACE5, -715, -196},  {0xB23867FB2A35B28E, -688, -188},
    {0x84C8D4DFD2C63F3B, -661, -180},  {0xC5DD44271AD3CDBA, -635, -172},  {0x936B9FCEBB25C996, -608, -164},
    {0xDBAC6C247D62A584, -582, -156},  {0xA3AB66580D5FDAF6, -555, -148},  {0xF3E2F893DEC3F126, -529, -140},
    {0xB5B5ADA8AAFF80B8, -502, -132},  {0x87625F056C7C4A8B, -475, -124},  {0xC9BCFF6034C13053, -449, -116},
    {0x964E858C91BA2655, -422, -108},  {0xDFF9772470297EBD, -396, -100},  {0xA6DFBD9FB8E5B88F, -369, -92},
    {0xF8A95FCF88747D94, -343, -84},   {0xB94470938FA89BCF, -316, -76},   {0x8A08F0F8BF0F156B, -289, -68},
    {0xCDB02555653131B6, -263, -60},   {0x993FE2C6D07B7FAC, -236, -52},   {0xE45C10C42A2B3B06, -210, -44},
    {0xAA242499697392D3, -183, -36},   {0xFD87B5F28300CA0E, -157, -28},   {0xBCE5086492111AEB, -130, -20},
    {0x8CBCCC096F5088CC, -103, -12},   {0xD1B71758E219652C, -77, -4},     {0x9C40000000000000, -50, 4},
    {0xE8D4A51000000000, -24, 12},     {0xAD78EBC5AC620000, 3, 20},       {0x813F3978F8940984, 30, 28},
    {0xC097CE7BC90715B3, 56, 36},      {0x8F7E32CE7BEA5C70, 83, 44},      {0xD5D238A4ABE98068, 109, 52},
    {0x9F4F2726179A2245, 136, 60},     {0xED63A231D4C4FB27, 162, 68},     {0xB0DE65388CC8ADA8, 189, 76},
    {0x83C7088E1AAB65DB, 216, 84},     {0xC45D1DF942711D9A, 242, 92},     {0x924D692CA61BE758, 269, 100},
    {0xDA01EE641A708DEA, 295, 108},    {0xA26DA3999AEF774A, 322, 116},    {0xF209787BB47D6B85, 348, 124},
    {0xB454E4A179DD1877, 375, 132},    {0x865B86925B9BC5C2, 402, 140},    {0xC83553C5C8965D3D, 428, 148},
    {0x952AB45CFA97A0B3, 455, 156},    {0xDE469FBD99A05FE3, 481, 164},    {0xA59BC234DB398C25, 508, 172},
    {0xF6C69A72A3989F5C, 534, 180},    {0xB7DCBF5354E9BECE, 561, 188},    {0x88FCF317F22241E2, 588, 196},
    {0xCC20CE9BD35C78A5, 614, 204},    {0x98165AF37B2153DF, 641, 212},    {0xE2A0B5DC971F303A, 667, 220},
    {0xA8D9D1535CE3B396, 694, 228},    {0xFB9B7CD9A4A7443C, 720, 236},    {0xBB764C4CA7A44410, 747, 244},
    {0x8BAB8EEFB6409C1A, 774, 252},    {0xD01FEF10A657842C, 800, 260},    {0x9B10A4E5E9913129, 827, 268},
    {0xE7109BFBA19C0C9D, 853, 276},    {0xAC2820D9623BF429, 880, 284},    {0x80444B5E7AA7CF85, 907, 292},
    {0xBF21E44003ACDD2D, 933, 300},    {0x8E679C2F5E44FF8F, 960, 308},    {0xD433179D9C8CB841, 986, 316},
    {0x9E19DB92B4E31BA9, 1013, 324},   {0xEB96BF6EBADF77D9, 1039, 332},   {0xAF87023B9BF0EE6B, 1066, 340},
};
constexpr int kFirstCachedExponent = -348;
constexpr int kCachedExponentStep = 8;

// The scaled values' binary exponents lie in [kAlpha, kGamma], so that the integral part of the
// upper bound fits in 32 bits and at least 3 bits of it are set.
constexpr int kAlpha = -60;
constexpr int kGamma = -32;
// One step of the table (8 decimal places, less than 27 binary ones) stays within the range.
static_assert(kAlpha + 27 <= kGamma && kGamma <= -32);

// The first cached power (the smallest) that scales a value of binary exponent `e` to at least
// kAlpha.
const CachedPower& CachedPowerFor(int e)
{
    // The decimal exponent k wanted is ceil((kAlpha - e - 1) * log10(2)); the estimate is
    // corrected against the table, which is what decides.
    const double estimate = std::ceil((kAlpha - e - 1) * 0.30102999566398114);
    int index =
        (static_cast<int>(estimate) - kFirstCachedExponent + kCachedExponentStep - 1) / kCachedExponentStep;
    const int last = static_cast<int>(std::size(kCachedPowers)) - 1;
    index = index < 0 ? 0 : (index > last ? last : index);
    while (index > 0 && kCachedPowers[index - 1].e + e + 64 >= kAlpha)
    {
        --index;
    }
    while (index < last && kCachedPowers[index].e + e + 64 < kAlpha)
    {
        ++index;
    }
    return kCachedPowers[index];
}

constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// Moves the last digit down while that brings the text closer to the value and keeps it inside
// the interval. `rest` is the distance from the text up to the upper bound, `distance` the
// value's, `delta` the interval's width, `unit` the last digit's weight.
void Round(char* digits, int length, std::uint64_t distance, std::uint64_t delta, std::uint64_t rest,
           std::uint64_t unit)
{
    while (rest < distance && delta - rest >= unit &&
           (rest + unit < distance || distance - rest > rest + unit - distance))
    {
        --digits[length - 1];
        rest += unit;
    }
}

// The digits of the positive, finite `value` (at most 17) into `digits`, their count as the
// result, and the decimal exponent of the last one in `exponent`.
int ShortestDigits(double value, char* digits, int& exponent)
{
    std::uint64_t bits = 0; // std::bit_cast is missing from the browser build's library
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const auto biased = static_cast<int>(bits >> 52);
    const Fp v = biased == 0 ? Fp{fraction, -1074} : Fp{fraction | (std::uint64_t{1} << 52), biased - 1075};
    // The bounds halfway to the neighbouring doubles; the lower one is nearer when the
    // significand is a power of two (the exponent below has a finer spacing).
    const Fp upper = Normalized({(v.f << 1) + 1, v.e - 1});
    const bool lowerNearer = fraction == 0 && biased > 1;
    const Fp lowerRaw = lowerNearer ? Fp{(v.f << 2) - 1, v.e - 2} : Fp{(v.f << 1) - 1, v.e - 1};
    const Fp lower = {lowerRaw.f << (lowerRaw.e - upper.e), upper.e};
    const Fp w = Normalized(v);

    const CachedPower& power = CachedPowerFor(w.e);
    const Fp scale = {power.f, power.e};
    const Fp scaled = Multiply(w, scale);
    Fp high = Multiply(upper, scale);
    Fp low = Multiply(lower, scale);
    ++low.f;
    --high.f;
    exponent = -power.k;

    const std::uint64_t distance = high.f - scaled.f;
    std::uint64_t delta = high.f - low.f;
    const int shift = -high.e;
    const std::uint64_t one = std::uint64_t{1} << shift;
    auto integral = static_cast<std::uint32_t>(high.f >> shift);
    std::uint64_t fractional = high.f & (one - 1);

    int places = 1;
    while (places < 10 && integral >= kPowersOfTen[places])
    {
        ++places;
    }
    int length = 0;
    while (places > 0)
    {
        const std::uint32_t divisor = kPowersOfTen[places - 1];
        digits[length++] = static_cast<char>('0' + integral / divisor);
        integral %= divisor;
        --places;
        const std::uint64_t rest = (std::uint64_t{integral} << shift) + fractional;
        if (rest <= delta)
        {
            exponent += places;
            Round(digits, length, distance, delta, rest, std::uint64_t{divisor} << shift);
            return length;
        }
    }
    std::uint64_t scaledDistance = distance;
    for (;;)
    {
        fractional *= 10;
        delta *= 10;
        scaledDistance *= 10;
        digits[length++] = static_cast<char>('0' + (fractional >> shift));
        fractional &= one - 1;
        --exponent;
        if (fractional <= delta)
        {
            Round(digits, length, scaledDistance, delta, fractional, one);
            return length;
        }
    }
}

// With the value as 0.DIGITS * 10^point: fixed notation for -3 <= point <= 15 (always with a
// fractional part, "100.0"), else d.ddde+XX with at least two exponent digits.
void AppendDouble(std::string& out, double value)
{
    if (!std::isfinite(value))
    {
        out += "null";
        return;
    }
    // The longest text: "-" , 17 digits, "e-", 3 digits; or "-0.000" and 17 digits.
    char text[32];
    char* end = text;
    if (std::signbit(value))
    {
        *end++ = '-';
        value = -value;
    }
    if (value == 0)
    {
        std::memcpy(end, "0.0", 3);
        out.append(text, static_cast<std::size_t>(end - text) + 3);
        return;
    }
    char digits[20];
    int exponent = 0;
    const int length = ShortestDigits(value, digits, exponent);
    const int point = length + exponent; // digits before the decimal point
    const auto copy = [&end](const char* from, int count)
    {
        std::memcpy(end, from, static_cast<std::size_t>(count));
        end += count;
    };
    const auto fill = [&end](char c, int count)
    {
        std::memset(end, c, static_cast<std::size_t>(count));
        end += count;
    };
    constexpr int kMaxPoint = 15;
    constexpr int kMinPoint = -3;
    if (length <= point && point <= kMaxPoint)
    {
        copy(digits, length);
        fill('0', point - length);
        copy(".0", 2);
    }
    else if (point > 0 && point <= kMaxPoint)
    {
        copy(digits, point);
        *end++ = '.';
        copy(digits + point, length - point);
    }
    else if (point <= 0 && point >= kMinPoint)
    {
        copy("0.", 2);
        fill('0', -point);
        copy(digits, length);
    }
    else
    {
        *end++ = digits[0];
        if (length > 1)
        {
            *end++ = '.';
            copy(digits + 1, length - 1);
        }
        const int power = point - 1;
        copy(power < 0 ? "e-" : "e+", 2);
        const int magnitude = power < 0 ? -power : power;
        if (magnitude >= 100)
        {
            *end++ = static_cast<char>('0' + magnitude / 100);
        }
        *end++ = static_cast<char>('0' + magnitude / 10 % 10);
        *end++ = static_cast<char>('0' + magnitude % 10);
    }
    out.append(text, static_cast<std::size_t>(end - text));
}

void AppendUnsigned(std::string& out, std::uint64_t value)
{
    char buffer[20];
    char* end = buffer + sizeof buffer;
    char* begin = end;
    do
    {
        *--begin = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(begin, end);
}

void AppendInteger(std::string& out, std::int64_t value)
{
    if (value < 0)
    {
        out += '-';
        AppendUnsigned(out, 0 - static_cast<std::uint64_t>(value));
        return;
    }
    AppendUnsigned(out, static_cast<std::uint64_t>(value));
}

// --- Strings -------------------------------------------------------------------------------

// False when the text is not UTF-8 (nothing is appended then).
bool AppendString(std::string& out, const std::string& text)
{
    const std::size_t start = out.size();
    out += '"';
    unsigned seen = 0;     // every byte or'ed: whether the text has any beyond ASCII
    std::size_t plain = 0; // start of the run not yet appended
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        seen |= c;
        if (c >= 0x20 && c != '"' && c != '\\')
        {
            continue;
        }
        out.append(text, plain, i - plain);
        plain = i + 1;
        out += '\\';
        switch (c)
        {
        case '"':
        case '\\':
            out += static_cast<char>(c);
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            static constexpr char kHex[] = "0123456789abcdef";
            out += "u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            break;
        }
    }
    if ((seen & 0x80) != 0 && utf8::find_invalid(text.begin(), text.end()) != text.end())
    {
        out.resize(start);
        return false;
    }
    out.append(text, plain, text.size() - plain);
    out += '"';
    return true;
}

// --- Documents -----------------------------------------------------------------------------

class JsonWriter
{
public:
    JsonWriter(std::string& out, int indent) : m_Out(out), m_Indent(indent), m_Breaks("\n") {}

    // False at the first string or key that is not UTF-8.
    bool Write(const Json& value, std::size_t depth)
    {
        switch (value.type())
        {
        case Json::value_t::object:
            return WriteObject(value, depth);
        case Json::value_t::array:
            return WriteArray(value, depth);
        case Json::value_t::string:
            return AppendString(m_Out, value.get_ref<const Json::string_t&>());
        case Json::value_t::boolean:
            m_Out += *value.get_ptr<const Json::boolean_t*>() ? "true" : "false";
            return true;
        case Json::value_t::number_integer:
            AppendInteger(m_Out, *value.get_ptr<const Json::number_integer_t*>());
            return true;
        case Json::value_t::number_unsigned:
            AppendUnsigned(m_Out, *value.get_ptr<const Json::number_unsigned_t*>());
            return true;
        case Json::value_t::number_float:
            AppendDouble(m_Out, *value.get_ptr<const Json::number_float_t*>());
            return true;
        case Json::value_t::binary:
            WriteBinary(value.get_binary(), depth);
            return true;
        case Json::value_t::discarded:
            m_Out += "<discarded>";
            return true;
        case Json::value_t::null:
            break;
        }
        m_Out += "null";
        return true;
    }

private:
    bool Indented() const { return m_Indent >= 0; }

    // A line break and the indentation of `depth`, from a string of spaces kept for it.
    void NewLine(std::size_t depth)
    {
        const std::size_t length = 1 + depth * static_cast<std::size_t>(m_Indent);
        if (m_Breaks.size() < length)
        {
            m_Breaks.resize(std::max(length, 2 * m_Breaks.size()), ' ');
        }
        m_Out.append(m_Breaks, 0, length);
    }

    bool WriteObject(const Json& object, std::size_t depth)
    {
        if (object.empty())
        {
            m_Out += "{}";
            return true;
        }
        m_Out += '{';
        bool first = true;
        for (const auto& [key, member] : object.get_ref<const Json::object_t&>())
        {
            if (!first)
            {
                m_Out += ',';
            }
            first = false;
            if (Indented())
            {
                NewLine(depth + 1);
            }
            if (!AppendString(m_Out, key))
            {
                return false;
            }
            m_Out.append(": ", Indented() ? 2 : 1);
            if (!Write(member, depth + 1))
            {
                return false;
            }
        }
        if (Indented())
        {
            NewLine(depth);
        }
        m_Out += '}';
        return true;
    }

    bool WriteArray(const Json& array, std::size_t depth)
    {
        if (array.empty())
        {
            m_Out += "[]";
            return true;
        }
        m_Out += '[';
        bool first = true;
        for (const Json& element : array.get_ref<const Json::array_t&>())
        {
            if (!first)
            {
                m_Out += ',';
            }
            first = false;
            if (Indented())
            {
                NewLine(depth + 1);
            }
            if (!Write(element, depth + 1))
            {
                return false;
            }
        }
        if (Indented())
        {
            NewLine(depth);
        }
        m_Out += ']';
        return true;
    }

    // {"bytes":[...],"subtype":N or null}, the byte list on one line when indented.
    void WriteBinary(const Json::binary_t& binary, std::size_t depth)
    {
        m_Out += '{';
        if (Indented())
        {
            NewLine(depth + 1);
        }
        m_Out += Indented() ? "\"bytes\": [" : "\"bytes\":[";
        for (std::size_t i = 0; i < binary.size(); ++i)
        {
            if (i > 0)
            {
                m_Out += Indented() ? ", " : ",";
            }
            AppendUnsigned(m_Out, binary[i]);
        }
        m_Out += "],";
        if (Indented())
        {
            NewLine(depth + 1);
        }
        m_Out += Indented() ? "\"subtype\": " : "\"subtype\":";
        if (binary.has_subtype())
        {
            AppendUnsigned(m_Out, binary.subtype());
        }
        else
        {
            m_Out += "null";
        }
        if (Indented())
        {
            NewLine(depth);
        }
        m_Out += '}';
    }

    std::string& m_Out;
    int m_Indent;
    std::string m_Breaks; // "\n" and spaces
};

// Escapes a key for a JSON pointer: ~ as ~0, / as ~1.
std::string PointerToken(const std::string& key)
{
    std::string token;
    for (const char c : key)
    {
        token += c == '~' ? "~0" : (c == '/' ? "~1" : std::string(1, c));
    }
    return token;
}

// The message for the first string or key of the document (in the order written) that is not
// UTF-8; empty when there is none.
std::string FirstBadString(const Json& value, const std::string& path)
{
    const auto describe = [&](const std::string& text, const std::string& what)
    {
        const auto bad = utf8::find_invalid(text.begin(), text.end());
        if (bad == text.end())
        {
            return std::string();
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(*bad);
        return std::string("invalid UTF-8 byte 0x") + kHex[byte >> 4] + kHex[byte & 15] + " at index " +
               std::to_string(bad - text.begin()) + " of " + what;
    };
    if (value.is_string())
    {
        return describe(value.get_ref<const Json::string_t&>(),
                        "the string at " + (path.empty() ? std::string("the top") : path));
    }
    if (value.is_object())
    {
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>())
        {
            std::string found =
                describe(key, "a key in the object at " + (path.empty() ? std::string("the top") : path));
            if (found.empty())
            {
                found = FirstBadString(member, path + "/" + PointerToken(key));
            }
            if (!found.empty())
            {
                return found;
            }
        }
    }
    if (value.is_array())
    {
        std::size_t index = 0;
        for (const Json& element : value)
        {
            std::string found = FirstBadString(element, path + "/" + std::to_string(index++));
            if (!found.empty())
            {
                return found;
            }
        }
    }
    return {};
}
} // namespace

std::string WriteJsonText(const Json& document, int indent)
{
    std::string text;
    if (!JsonWriter(text, indent).Write(document, 0))
    {
        throw JsonWriteError(FirstBadString(document, ""));
    }
    return text;
}

} // namespace Platform
