// What the terminal shows a phone: the machine's network addresses and the QR code of one.

#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "app/server/Addresses.h"

namespace
{

using TrussTrainer::Server::DrawQrCode;

// The module rows of a drawing: two per line, from the half blocks.
std::vector<std::vector<bool>> Modules(const std::string& drawing)
{
    // Undoes the drawing: each text line becomes two rows of modules, where true means dark.
    std::vector<std::vector<bool>> rows;
    std::size_t start = 0;
    while (start < drawing.size())
    {
        // Each line, the last one included, must end with a newline, because the next start is
        // taken from its position.
        const std::size_t end = drawing.find('\n', start);
        const std::string line = drawing.substr(start, end - start);
        std::vector<bool> top;
        std::vector<bool> bottom;
        for (std::size_t i = 0; i < line.size();)
        {
            // A space is one byte and stands for two light modules, while a block glyph takes
            // three bytes in UTF-8. That is why i moves by 1 or by 3.
            if (line[i] == ' ')
            {
                top.push_back(false);
                bottom.push_back(false);
                ++i;
                continue;
            }
            const std::string glyph = line.substr(i, 3);
            EXPECT_TRUE(glyph == "\u2588" || glyph == "\u2580" || glyph == "\u2584")
                << "at " << i << " of " << line;
            // The upper module is dark unless only the lower half is drawn, and the other way
            // round for the lower one. A full block makes both dark.
            top.push_back(glyph != "\u2584");
            bottom.push_back(glyph != "\u2580");
            i += 3;
        }
        rows.push_back(top);
        rows.push_back(bottom);
        start = end + 1;
    }
    return rows;
}

// The 7x7 finder pattern with its corner at (x, y): a dark ring, a light ring, a dark 3x3 core.
bool IsFinder(const std::vector<std::vector<bool>>& m, std::size_t x, std::size_t y)
{
    // Nothing checks the bounds here, so x + 6 and y + 6 must lie inside m.
    for (std::size_t j = 0; j < 7; ++j)
    {
        for (std::size_t i = 0; i < 7; ++i)
        {
            const bool ring = i == 0 || i == 6 || j == 0 || j == 6;
            const bool core = i >= 2 && i <= 4 && j >= 2 && j <= 4;
            if (m[y + j][x + i] != (ring || core))
            {
                return false;
            }
        }
    }
    return true;
}

TEST(QrCode, IsDrawnUprightWithItsFindersAndAQuietZone)
{
    const std::string url = "https://192.168.1.20:8443/";
    const std::string drawing = DrawQrCode(url, false);
    std::vector<std::vector<bool>> m = Modules(drawing);
    const std::size_t size = m.front().size();
    for (const auto& row : m)
    {
        ASSERT_EQ(row.size(), size);
    }
    // An odd number of module rows: the last line's lower half is the quiet zone's.
    ASSERT_EQ(m.size(), size + 1);
    m.pop_back();
    // A QR code has 21 modules a side, plus a multiple of 4. With four light modules at either
    // edge, a code of 25 gives a size of 33, and 33 - 8 - 21 = 4.
    ASSERT_EQ((size - 8 - 21) % 4, 0u) << size;
    for (std::size_t k = 0; k < size; ++k)
    {
        // Checks the outer four rows and columns on all sides at once.
        for (std::size_t q = 0; q < 4; ++q)
        {
            EXPECT_FALSE(m[q][k] || m[size - 1 - q][k] || m[k][q] || m[k][size - 1 - q]) << k << "," << q;
        }
    }
    EXPECT_TRUE(IsFinder(m, 4, 4));
    // The far corner starts at size - 4 - 7: for a size of 33 that is 22, and the pattern covers
    // 22 to 28.
    EXPECT_TRUE(IsFinder(m, size - 11, 4));
    EXPECT_TRUE(IsFinder(m, 4, size - 11));
    // Only three corners carry a finder. The bare one at the bottom right shows that the drawing
    // is neither turned nor mirrored.
    EXPECT_FALSE(IsFinder(m, size - 11, size - 11));

    EXPECT_NE(DrawQrCode("https://192.168.1.21:8443/", false), drawing);
}

TEST(QrCode, ColoursSetDarkOnLightForEveryLine)
{
    const std::string plain = DrawQrCode("https://10.0.0.2:8443/", false);
    const std::string coloured = DrawQrCode("https://10.0.0.2:8443/", true);
    std::string stripped;
    std::size_t start = 0;
    while (start < coloured.size())
    {
        const std::size_t end = coloured.find('\n', start);
        const std::string line = coloured.substr(start, end - start);
        // This check also guarantees at least nine characters, so the subtraction in the next one
        // cannot wrap around.
        ASSERT_EQ(line.rfind("\x1b[30;107m", 0), 0u);
        ASSERT_EQ(line.substr(line.size() - 4), "\x1b[0m");
        // The colour code in front is 9 bytes long and the reset at the end is 4, so 13 bytes come
        // off each line and the plain drawing must remain.
        stripped += line.substr(9, line.size() - 13) + "\n";
        start = end + 1;
    }
    EXPECT_EQ(stripped, plain);
}

TEST(LanAddresses, AreIpv4AddressesOtherThanLoopback)
{
    // A machine without a network may give an empty list, and the test then passes without
    // checking an address.
    for (const std::string& address : TrussTrainer::Server::LanAddresses())
    {
        in_addr parsed{};
        EXPECT_EQ(::inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
        EXPECT_NE(address.rfind("127.", 0), 0u) << address;
    }
}

} // namespace
