#pragma once
// One analytics hit as the lesson's sender posts it to "/collect": a Measurement Protocol
// version 1 event, its fields in the query of the address and the form "v=1" as the body.
//
//   POST /collect?v=1&tid=TRACKING&cid=Android&t=event&ec=CATEGORY&ea=ACTION&el=LABEL&ev=VALUE
//   body: v=1 (application/x-www-form-urlencoded)
//
// Values are form-encoded: "+" is a space and "%" with two hexadecimal digits is one byte; the
// decoded text is UTF-8.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TrussTrainer::Server
{

struct Hit
{
    std::string trackingId; // tid, as the sender holds it (may be empty)
    std::string clientId;   // cid
    std::string category;   // ec
    std::string action;     // ea
    std::string label;      // el (may be empty)
    std::int64_t value = 0; // ev
};

// What is wrong with a request that is not a hit; the message is one line meant for the sender,
// in the server's own words (outside text in it is cut short and printable).
class HitFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a hit from `query` (the text after "?" in the address, as sent) and `body`. Every field
// must be there exactly once and no other: v=1, tid, cid, t=event, ec and ea not empty, el, and
// ev a whole number in the signed 64-bit range; the body is the form v=1. Throws HitFormatError.
Hit ParseHit(std::string_view query, std::string_view body);

// One form-encoded value decoded. Throws HitFormatError naming `field` when a "%" is not followed
// by two hexadecimal digits, a byte that must be escaped is not, or the text is not UTF-8 or
// holds a zero byte.
std::string DecodeFormValue(std::string_view encoded, std::string_view field);

// `text` for a log line or a message: at most `limit` bytes, anything but printable ASCII as "?".
std::string Printable(std::string_view text, std::size_t limit = 60);

} // namespace TrussTrainer::Server
