/*
 * Puts the in-process test server on SQLite or PostgreSQL and runs the real truss-trainer program
 * as a child process. For PostgreSQL, SetUp creates a schema, writes its address into the server's
 * options and restarts the server; TearDown drops the schema after the base fixture has finished.
 * RunTrainer and ServeRun both start their child through Spawn and read its output back from
 * files. RunTrainer waits for the end, while ServeRun polls the output for the port and keeps the
 * process id until Signal reaps it.
 */
#include "app/server/CollectorFixture.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace CollectorTesting
{

namespace
{

// The environment variable wins over the folder compiled in as a macro of the same name; a
// variable set to nothing counts as unset.
std::string PostgresFolder()
{
    const char* folder = std::getenv("TRUSS_POSTGRES_TEST_DIR");
    return folder && *folder ? folder : TRUSS_POSTGRES_TEST_DIR;
}

// Strips only line ends at the back. A newline left on the address would land in its middle once
// "?options=" is appended.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    {
        text.pop_back();
    }
    return text;
}

// Starts `truss-trainer ARGS` with stdout and stderr in files; returns its process id.
pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& out,
            const std::filesystem::path& err)
{
    // argv points into these strings, so the vector must not change once the pointers are taken.
    // Both are complete before fork(), since the child of a threaded process should not allocate
    // memory before exec.
    std::vector<std::string> copies = {TRUSS_TRAINER_EXE};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : copies)
    {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child never leaves this block: execv replaces it, or _exit(127) ends it without running
    // the test program's exit handlers.
    if (pid == 0)
    {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Only a failed fork shows here; a program that cannot be executed shows later as exit code
    // 127.
    if (pid < 0)
    {
        throw std::runtime_error("cannot start truss-trainer");
    }
    return pid;
}

} // namespace

std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// Must stay in Backend's namespace, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(Backend backend, std::ostream* out)
{
    *out << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

PostgresSchema::PostgresSchema(const std::string& name)
{
    const std::filesystem::path folder = PostgresFolder();
    m_Base = Trimmed(ServerTesting::ReadFile(folder / "url"));
    const std::string password = Trimmed(ServerTesting::ReadFile(folder / "password"));
    if (m_Base.empty() || password.empty())
    {
        throw std::runtime_error(
            "the PostgreSQL cluster for the tests is not running (no url or password in " + folder.string() +
            "); ctest starts it, or: scripts/postgres-test.sh start " + folder.string());
    }
    ::setenv("PGPASSWORD", password.c_str(), 1);
    // The counter separates schemas within this process, the process id those of test programs
    // running side by side.
    static std::atomic<int> counter = 0;
    std::string safe;
    for (const char c : name)
    {
        // Lowercase, because PostgreSQL folds unquoted names to lowercase.
        safe += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    }
    // For process 4321 the first name could be "t4321_0_everykindofhitisstoredoncewith". The "t"
    // avoids a leading digit, and the cut at 30 keeps the name under PostgreSQL's limit of 63
    // bytes.
    m_Schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + safe.substr(0, 30);
    // %3D is the escaped "=" inside the value of `options`, so the session starts with
    // -csearch_path=SCHEMA.
    m_Address = m_Base + "?options=-csearch_path%3D" + m_Schema;
    const auto admin = TrussTrainer::Server::Database::Open(m_Base);
    // The name is made here from letters, digits and "_"; a schema name cannot be a bound value.
    admin->Transaction([&] { admin->Run("CREATE SCHEMA " + m_Schema); });
}

PostgresSchema::~PostgresSchema()
{
    // An exception leaving a destructor would end the whole test program.
    try
    {
        const auto admin = TrussTrainer::Server::Database::Open(m_Base);
        admin->Transaction([&] { admin->Run("DROP SCHEMA " + m_Schema + " CASCADE"); });
    }
    catch (const std::exception&)
    {
        // The cluster goes with the ctest fixture's cleanup anyway.
    }
}

void CollectorServer::SetUp()
{
    ServerFixture::SetUp();
    if (GetParam() == Backend::Postgres)
    {
        m_Postgres =
            std::make_unique<PostgresSchema>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_Options.database = m_Postgres->Address();
        RestartServer();
    }
}

void CollectorServer::TearDown()
{
    ServerFixture::TearDown();
    m_Postgres.reset();
}

httplib::Result CollectorServer::PostHit(const std::string& query, const std::string& body,
                                         const std::string& contentType) const
{
    auto client = Client();
    // With encoding on, the client would turn "+" into "%2B" and escape raw UTF-8 bytes, so the
    // server would not see the query under test.
    client->set_url_encode(false);
    return client->Post(("/collect?" + query).c_str(), body, contentType.c_str());
}

std::unique_ptr<TrussTrainer::Server::Database> CollectorServer::OpenDatabase() const
{
    return TrussTrainer::Server::Database::Open(m_Options.database);
}

std::vector<std::string> CollectorServer::StorageArguments() const
{
    if (m_Postgres)
    {
        return {"--database", m_Postgres->Address()};
    }
    return {"--data-dir", m_Data.string()};
}

Outcome RunTrainer(const std::vector<std::string>& args, const std::filesystem::path& scratch)
{
    const std::filesystem::path out = scratch / "run-stdout";
    const std::filesystem::path err = scratch / "run-stderr";
    const pid_t pid = Spawn(args, out, err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // -1 stands for a program ended by a signal. The files are read after the wait, when the
    // output is complete.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ServerTesting::ReadFile(out),
            ServerTesting::ReadFile(err)};
}

ServeRun::ServeRun(const std::vector<std::string>& args, const std::filesystem::path& scratch)
{
    // Files of their own: a later run must not read what an earlier one printed.
    static std::atomic<int> runs = 0;
    const std::string run = std::to_string(runs++);
    m_Out = scratch / ("serve-stdout-" + run);
    const std::filesystem::path err = scratch / ("serve-stderr-" + run);
    std::vector<std::string> all = {"serve", "--bind", "127.0.0.1", "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    m_Pid = Spawn(all, m_Out, err);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The newline after the address ensures that the port was read whole, not cut off in the
    // middle of a write.
    const std::regex address(R"(\n  https://127\.0\.0\.1:(\d+)/\n)");
    while (std::chrono::steady_clock::now() < end)
    {
        const std::string out = Output();
        std::smatch match;
        if (out.find("Press Ctrl+C to stop.") != std::string::npos && std::regex_search(out, match, address))
        {
            m_Port = std::stoi(match[1]);
            return;
        }
        int status = 0;
        // WNOHANG returns at once, so a server that fails at the start is reported without waiting
        // out the 30 seconds.
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
        {
            m_Pid = -1;
            throw std::runtime_error("truss-trainer serve stopped: " + ServerTesting::ReadFile(err));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("truss-trainer serve did not start: " + Output());
}

ServeRun::~ServeRun()
{
    if (m_Pid > 0)
    {
        Signal(SIGKILL);
    }
}

// Call it once per process: afterwards m_Pid is -1, which kill() would take as every process it
// may signal. The destructor checks for a positive id for the same reason.
int ServeRun::Signal(int signal)
{
    ::kill(m_Pid, signal);
    int status = 0;
    ::waitpid(m_Pid, &status, 0);
    m_Pid = -1;
    return status;
}

std::string ServeRun::Output() const
{
    return ServerTesting::ReadFile(m_Out);
}

} // namespace CollectorTesting
