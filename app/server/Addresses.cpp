/*
 * Lists the machine's IPv4 addresses from the system's interface table and draws a text as a QR
 * code for the terminal. The two functions share no state. Each puts the C library's allocation
 * into a unique_ptr with the matching free function, so every way out releases it.
 */
#include "app/server/Addresses.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <qrencode.h>

namespace TrussTrainer::Server
{

std::vector<std::string> LanAddresses()
{
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
    {
        // A failed query looks the same to the caller as a machine without a suitable interface.
        return addresses;
    }
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, ::freeifaddrs);
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        // An interface may come without an address, so the null test has to precede the look at
        // its family.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0 ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
        {
            continue;
        }
        sockaddr_in address{};
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        char text[INET_ADDRSTRLEN];
        if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        {
            addresses.emplace_back(text);
        }
    }
    return addresses;
}

std::string DrawQrCode(const std::string& text, bool colours)
{
    const std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), ::QRcode_free);
    if (!code)
    {
        throw std::runtime_error("cannot draw \"" + text + "\" as a QR code: " + std::strerror(errno));
    }
    constexpr int kQuiet = 4;
    const int width = code->width;
    const int size = width + 2 * kQuiet;
    auto dark = [&](int x, int y)
    {
        // Positions outside the symbol count as light, which makes the quiet zone; the lowest bit
        // of a module's byte says whether it is dark.
        x -= kQuiet;
        y -= kQuiet;
        return x >= 0 && y >= 0 && x < width && y < width && (code->data[y * width + x] & 1) != 0;
    };
    std::string drawing;
    for (int y = 0; y < size; y += 2)
    {
        if (colours)
        {
            drawing += "\x1b[30;107m";
        }
        for (int x = 0; x < size; ++x)
        {
            const bool top = dark(x, y);
            // A 21-module code is 29 rows high with its margins, so the last of its 15 lines has
            // no lower row.
            const bool bottom = y + 1 < size && dark(x, y + 1);
            drawing += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        if (colours)
        {
            drawing += "\x1b[0m";
        }
        drawing += '\n';
    }
    return drawing;
}

} // namespace TrussTrainer::Server
