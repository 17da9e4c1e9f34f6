#pragma once
// The addresses a phone on the local network can open the server at, and the QR code that
// carries one of them to the phone's camera.

#include <string>
#include <vector>

namespace TrussTrainer::Server
{

// The IPv4 addresses of the machine's network interfaces that are up, without the loopback
// ones, in the order the system lists them ("192.168.1.20"). Empty when there are none.
std::vector<std::string> LanAddresses();

// `text` as a QR code (error correction level M) drawn with Unicode half blocks, two module rows
// per line, with a quiet zone of four modules around it; a block is a dark module. With
// `colours`, every line sets a black foreground on a white background first (ANSI escapes), so
// that the code reads on dark terminals too. Throws std::runtime_error when it cannot be encoded.
std::string DrawQrCode(const std::string& text, bool colours);

} // namespace TrussTrainer::Server
