#pragma once
// The analytics hits that the collector has received, and the count of requests to it that were
// not hits, kept in the server's database.

#include <cstdint>
#include <string>
#include <vector>

#include "app/server/Hit.h"

namespace TrussTrainer::Server
{

class Database;

struct StoredHit
{
    std::int64_t id = 0;
    std::string receivedAt; // UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ"
    std::string address;    // the sender's IP address
    Hit hit;
};

// How many hits of one day had the same category, action, label and value.
struct HitTally
{
    std::string day; // "YYYY-MM-DD", UTC
    std::string category;
    std::string action;
    std::string label;
    std::int64_t value = 0;
    std::int64_t count = 0;
};

struct RefusedTally
{
    std::string day;
    std::int64_t count = 0;
};

class HitStore
{
public:
    explicit HitStore(Database& database) : m_Database(database) {}

    // Keeps one hit in a transaction of its own, committed when this returns; returns its id.
    // Throws std::runtime_error when the database refuses it (nothing is kept then).
    std::int64_t Add(const Hit& hit, const std::string& receivedAt, const std::string& address);
    // Counts one request that was not a hit, with the reason it was refused.
    void AddRefused(const std::string& receivedAt, const std::string& address, const std::string& reason);

    // Every kept hit, oldest first.
    std::vector<StoredHit> List() const;
    std::int64_t Count() const;
    std::int64_t CountRefused() const;
    // The hits grouped by day, category, action, label and value, in byte order of those.
    std::vector<HitTally> Tally() const;
    // The refused requests per day, oldest first.
    std::vector<RefusedTally> TallyRefused() const;

    // The collector's receive time of a hit: UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ".
    static std::string Now();

private:
    Database& m_Database;
};

} // namespace TrussTrainer::Server
