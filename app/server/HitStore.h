#pragma once
// The analytics hits that the collector has received, and the count of requests to it that were
// not hits, kept in the server's database.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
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

    // Keeps one hit, committed when this returns; returns its id. Hits that arrive from several
    // threads while a commit is under way go together in the next transaction (one wait for the
    // disk for all of them). Throws std::runtime_error when the database refuses the transaction
    // (nothing of it is kept then).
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
    struct Pending
    {
        const Hit& hit;
        const std::string& receivedAt;
        const std::string& address;
        std::int64_t id = 0;
        std::exception_ptr error;
        bool done = false;
    };
    // Inserts the hits of `batch` in one transaction; when that fails, every one of them has the
    // error.
    void Write(const std::vector<Pending*>& batch);
    std::int64_t Insert(const Pending& pending);

    Database& m_Database;
    std::mutex m_QueueMutex;
    std::condition_variable m_Written;
    std::vector<Pending*> m_Queue; // waiting for the next transaction
    bool m_Writing = false;        // a thread is writing a batch
};

} // namespace TrussTrainer::Server
