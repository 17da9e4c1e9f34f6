// Replays a fuzz target's inputs without libFuzzer: calls the target once on every file of the
// folders (searched recursively) and files given on the command line, in name order, and exits
// with 0 when every call returned. A target that crashes or trips a sanitizer ends the program
// with the failure; the last "replaying" line names the input.
//
//   jsonhelpers_replay fuzz/corpus/JsonHelpers

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{

namespace fs = std::filesystem;

// The files named by `path`: itself, or every regular file below it. False when it names nothing.
bool Collect(const fs::path& path, std::vector<fs::path>& files)
{
    std::error_code error;
    if (fs::is_regular_file(path, error))
    {
        files.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error))
    {
        return false;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, error))
    {
        if (entry.is_regular_file(error))
        {
            files.push_back(entry.path());
        }
    }
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        if (!Collect(argv[i], files))
        {
            std::fprintf(stderr, "replay: %s: no such file or folder, or it cannot be read\n", argv[i]);
            return 2;
        }
    }
    if (files.empty())
    {
        std::fprintf(stderr, "replay: no inputs in the folders given\n");
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
        {
            std::fprintf(stderr, "replay: %s: cannot be read\n", file.c_str());
            return 1;
        }
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
        // An empty vector's data() may be null; the target gets a valid pointer either way.
        static const std::uint8_t kEmpty = 0;
        const auto* data = bytes.empty() ? &kEmpty : reinterpret_cast<const std::uint8_t*>(bytes.data());
        LLVMFuzzerTestOneInput(data, bytes.size());
    }
    std::printf("replayed %zu inputs\n", files.size());
    return 0;
}
