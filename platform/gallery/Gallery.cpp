/*
 * Saves pictures as files in one folder per album, and tells the time as a 64-bit count from 1601.
 * A save checks both names, builds the path from the pictures folder down, creates the album
 * folder and then writes the file; in a browser build it also hands the bytes to the page. The
 * folder and the time each have an override held in a static inside a function: the setters write
 * it, the getters look at it first, and no lock guards it. The permission calls answer without
 * asking anyone, and a save does not consult them.
 */
#include "platform/gallery/Gallery.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/io/Files.h"

namespace Platform
{

namespace
{
// Built on first use, so no start-up order matters. Empty means that no folder was set.
std::string& PicturesOverride()
{
    static std::string folder;
    return folder;
}

// Zero means "use the system clock", so zero itself cannot be fixed as a time.
std::uint64_t& FixedFileTime()
{
    static std::uint64_t time = 0;
    return time;
}

// Seconds from 1 January 1601 to 1 January 1970, in 100-nanosecond intervals.
constexpr std::uint64_t kFileTimeOfUnixEpoch = 116444736000000000ULL;

// A slash would let a name reach another folder when the path is joined ("a/b"), and a NUL would
// cut the path short where it is passed on as a C string.
void CheckPlainName(const std::string& name, const char* what)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
    {
        throw std::invalid_argument(std::string("gallery: ") + what + " \"" + name +
                                    "\" is not a plain file name");
    }
}
#ifdef __EMSCRIPTEN__
// The browser's files live in the page's memory: the page offers a saved picture to the user
// (Module.trussOfferFile), who keeps it as a download or shares it.
// clang-format off
EM_JS(void, JsOfferFile, (const char* name, const std::uint8_t* data, std::size_t size), {
    if (Module.trussOfferFile) {
        Module.trussOfferFile(UTF8ToString(name), HEAPU8.slice(data, data + size));
    }
});
// clang-format on
#endif
} // namespace

const char* GalleryPermissionName(GalleryPermission permission)
{
    switch (permission)
    {
    case GalleryPermission::Denied:
        return "Denied";
    case GalleryPermission::Granted:
        return "Granted";
    case GalleryPermission::ShouldAsk:
        return "ShouldAsk";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "Unknown";
}

GalleryPermission Gallery::CheckPermission()
{
    // A desktop user's own pictures folder needs no permission.
    return GalleryPermission::Granted;
}

GalleryPermission Gallery::RequestPermission()
{
    return GalleryPermission::Granted;
}

std::string Gallery::GetPicturesFolder()
{
    if (!PicturesOverride().empty())
    {
        return PicturesOverride();
    }
    const char* xdg = std::getenv("XDG_PICTURES_DIR");
    // A variable that is set but empty counts as unset, here and for HOME below.
    if (xdg && *xdg)
    {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return Files::JoinPath(home && *home ? home : ".", "Pictures");
}

std::string Gallery::GetAlbumFolder(const std::string& album)
{
    return Files::JoinPath(GetPicturesFolder(), album);
}

void Gallery::SetPicturesFolder(std::string folder)
{
    PicturesOverride() = std::move(folder);
}

void Gallery::SaveImage(const std::vector<std::uint8_t>& bytes, const std::string& album,
                        const std::string& fileName)
{
    // Both names are checked before anything touches the disk, so a bad file name leaves no empty
    // album folder behind.
    CheckPlainName(album, "album");
    CheckPlainName(fileName, "file name");
    const std::string folder = GetAlbumFolder(album);
    const std::string target = Files::JoinPath(folder, fileName);
    try
    {
        Files::CreateFolder(folder);
    }
    catch (const FileError& e)
    {
        throw std::runtime_error("gallery: cannot make the album folder " + folder + ": " + e.Reason());
    }
    // Written beside the target and renamed over it, so that a picture is never half there.
    try
    {
        Files::WriteAllTextAtomic(
            target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    catch (const std::runtime_error& e)
    {
        throw std::runtime_error("gallery: cannot write " + target + ": " + e.what());
    }
#ifdef __EMSCRIPTEN__
    // Reached only after the write has succeeded, since a failed one has thrown by now.
    JsOfferFile(fileName.c_str(), bytes.data(), bytes.size());
#endif
}

std::uint64_t Gallery::GetFileTimeNow()
{
    if (FixedFileTime() != 0)
    {
        return FixedFileTime();
    }
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // A tick is a ten-millionth of a second: one second after the Unix epoch gives 10000000 ticks
    // and the result 116444736010000000.
    const auto intervals =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(sinceEpoch);
    return kFileTimeOfUnixEpoch + static_cast<std::uint64_t>(intervals.count());
}

void Gallery::SetFileTimeForTesting(std::uint64_t fileTime)
{
    FixedFileTime() = fileTime;
}

} // namespace Platform
