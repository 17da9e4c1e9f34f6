// Fuzz target of the zip reader (content bundles). An input is the bytes of an archive: it is
// written to a file of the target's own, opened, and every entry is read. std::runtime_error is
// the documented failure of both steps; anything else escaping, a crash, a sanitizer report, an
// allocation beyond what the archive's size allows or a read that returns other than the stated
// size is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/bundle/ZipReader.h"
#include "platform/io/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/truss-zip-fuzz-" + std::to_string(::getpid()) + ".zip";
    Platform::Files::WriteAllText(path, std::string_view(reinterpret_cast<const char*>(data), size));
    try
    {
        const Platform::ZipReader zip(path);
        for (const Platform::ZipReader::Entry& entry : zip.Entries())
        {
            try
            {
                if (zip.Read(entry).size() != entry.size)
                {
                    std::abort();
                }
            }
            catch (const std::runtime_error&)
            {
            }
        }
    }
    catch (const std::runtime_error&)
    {
    }
    return 0;
}
