/*
 * Keeps hits and refused requests in the database and reads them back as lists, counts and
 * tallies. Concurrent Add calls share transactions: each thread queues a pointer to its own
 * Pending, and one of them takes the whole queue to Write, which calls Insert for each entry. The
 * outcome travels back through the Pending as an id or an error. The queue, m_Writing and the done
 * flags are touched only under m_QueueMutex; the reading methods do not use the queue.
 */
#include "app/server/HitStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "app/server/Database.h"

namespace TrussTrainer::Server
{

std::int64_t HitStore::Add(const Hit& hit, const std::string& receivedAt, const std::string& address)
{
    // Lives on this thread's stack and refers to the arguments without copying them. That holds
    // because Add does not leave the loop until done is set, after which the writer no longer
    // needs the entry.
    Pending mine{hit, receivedAt, address};
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    m_Queue.push_back(&mine);
    // The first thread to find no batch being written writes everything queued so far, its own
    // hit among it; the others wait for that batch, or for the next one.
    while (!mine.done)
    {
        if (m_Writing)
        {
            // Waiting releases the mutex. A hit queued during a write is not in that batch, so its
            // thread can wake with done still false; the loop then lets it become the next writer.
            m_Written.wait(lock);
            continue;
        }
        m_Writing = true;
        std::vector<Pending*> batch;
        // The swap empties the queue for later arrivals. If A writes alone while B and C queue,
        // the first of those two to wake takes both hits, and the other finds its own done.
        batch.swap(m_Queue);
        // The transaction runs without the mutex so that other threads can queue meanwhile;
        // holding it would leave one hit per commit.
        lock.unlock();
        Write(batch);
        lock.lock();
        m_Writing = false;
        for (Pending* pending : batch)
        {
            pending->done = true;
        }
        // Wakes all, because the waiters are of two kinds: owners of finished hits, and owners of
        // queued ones, of whom one must write next.
        m_Written.notify_all();
    }
    if (mine.error)
    {
        std::rethrow_exception(mine.error);
    }
    return mine.id;
}

void HitStore::Write(const std::vector<Pending*>& batch)
{
    try
    {
        m_Database.Transaction(
            [&]
            {
                for (Pending* pending : batch)
                {
                    // The id is set before the commit. If the commit then fails, the error is set
                    // too, and Add throws instead of returning that id.
                    pending->id = Insert(*pending);
                }
            });
    }
    catch (...)
    {
        // Rolled back: none of the batch is kept, and each of its senders hears so.
        for (Pending* pending : batch)
        {
            pending->error = std::current_exception();
        }
    }
}

std::int64_t HitStore::Insert(const Pending& pending)
{
    const Hit& hit = pending.hit;
    return m_Database
        .Run(
            "INSERT INTO hits (received_at, address, tracking_id, client_id, category, action, label, value) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
            {pending.receivedAt, pending.address, hit.trackingId, hit.clientId, hit.category, hit.action,
             hit.label, hit.value})
        .Int(0, 0);
}

void HitStore::AddRefused(const std::string& receivedAt, const std::string& address,
                          const std::string& reason)
{
    m_Database.Transaction(
        [&]
        {
            m_Database.Run("INSERT INTO refused_hits (received_at, address, reason) VALUES ($1, $2, $3)",
                           {receivedAt, address, reason});
        });
}

std::vector<StoredHit> HitStore::List() const
{
    const SqlRows rows = m_Database.Read(
        [&]
        {
            return m_Database.Run(
                "SELECT id, received_at, address, tracking_id, client_id, category, action, "
                "label, value FROM hits ORDER BY id");
        });
    std::vector<StoredHit> hits;
    hits.reserve(rows.Count());
    for (std::size_t i = 0; i < rows.Count(); ++i)
    {
        StoredHit stored;
        stored.id = rows.Int(i, 0);
        stored.receivedAt = rows.Text(i, 1);
        stored.address = rows.Text(i, 2);
        // Filled by position: columns 3 to 8 of the SELECT must stay in the order of Hit's
        // members.
        stored.hit = {rows.Text(i, 3), rows.Text(i, 4), rows.Text(i, 5),
                      rows.Text(i, 6), rows.Text(i, 7), rows.Int(i, 8)};
        hits.push_back(std::move(stored));
    }
    return hits;
}

std::int64_t HitStore::Count() const
{
    return m_Database.Read([&] { return m_Database.Run("SELECT count(*) FROM hits").Int(0, 0); });
}

std::int64_t HitStore::CountRefused() const
{
    return m_Database.Read([&] { return m_Database.Run("SELECT count(*) FROM refused_hits").Int(0, 0); });
}

std::vector<HitTally> HitStore::Tally() const
{
    // Values are grouped, not summed, in SQL: the sums of 64-bit values are the report's to make.
    const SqlRows rows = m_Database.Read(
        [&]
        {
            // The first ten characters of the time are its UTC day. Two hits with value 3 and one
            // with value 5, otherwise alike, give two rows: value 3 with count 2 and value 5 with
            // count 1.
            return m_Database.Run(
                "SELECT substr(received_at, 1, 10), category, action, label, value, count(*) "
                "FROM hits GROUP BY 1, 2, 3, 4, 5");
        });
    std::vector<HitTally> tallies;
    tallies.reserve(rows.Count());
    for (std::size_t i = 0; i < rows.Count(); ++i)
    {
        tallies.push_back({rows.Text(i, 0), rows.Text(i, 1), rows.Text(i, 2), rows.Text(i, 3), rows.Int(i, 4),
                           rows.Int(i, 5)});
    }
    // Byte order, the same whatever collation the database has.
    std::sort(tallies.begin(), tallies.end(),
              [](const HitTally& a, const HitTally& b)
              {
                  // The first field that differs decides. GROUP BY leaves no two rows equal in all
                  // five, so the order is fully determined.
                  return std::tie(a.day, a.category, a.action, a.label, a.value) <
                         std::tie(b.day, b.category, b.action, b.label, b.value);
              });
    return tallies;
}

std::vector<RefusedTally> HitStore::TallyRefused() const
{
    const SqlRows rows = m_Database.Read(
        [&] {
            return m_Database.Run("SELECT substr(received_at, 1, 10), count(*) FROM refused_hits GROUP BY 1");
        });
    std::vector<RefusedTally> tallies;
    for (std::size_t i = 0; i < rows.Count(); ++i)
    {
        tallies.push_back({rows.Text(i, 0), rows.Int(i, 1)});
    }
    std::sort(tallies.begin(), tallies.end(),
              [](const RefusedTally& a, const RefusedTally& b) { return a.day < b.day; });
    return tallies;
}

std::string HitStore::Now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Keeps the part below one second: 1700000000123 gives 123, and a remainder of 7 is printed as
    // ".007".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    // The text takes 19 characters, then 5 for ".mmmZ" and the terminator. Its fixed width makes
    // text order match time order and lets the tallies cut the day off the front.
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

} // namespace TrussTrainer::Server
