#pragma once
// The device's photo gallery: a write permission and albums of pictures.
//
// On the desktop the permission is always granted and an album is a folder of the user's
// pictures folder: `$XDG_PICTURES_DIR/<album>`, else `~/Pictures/<album>`. The front end or a
// test may point the gallery at another folder. In the browser the folder is in the page's
// memory, and each saved picture is also handed to the page, which offers it to the user as a
// download (or the share sheet). Process-wide, main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{

// The state of the permission to write into the gallery.
enum class GalleryPermission : std::int32_t
{
    Denied,
    Granted,
    ShouldAsk, // the user has not been asked yet
};

// "Denied", "Granted", "ShouldAsk".
const char* GalleryPermissionName(GalleryPermission permission);

class Gallery
{
public:
    Gallery() = delete;

    // The current state of the write permission.
    static GalleryPermission CheckPermission();
    // Asks the user for the write permission and returns the answer.
    static GalleryPermission RequestPermission();

    // Saves encoded image bytes into `album` under `fileName`, creating the album's folder. The
    // file appears complete or not at all (an existing file of that name is replaced). Throws
    // std::runtime_error naming the path when it cannot be written, and std::invalid_argument
    // when `album` or `fileName` is not a plain name (empty, "." or "..", or with a slash).
    static void SaveImage(const std::vector<std::uint8_t>& bytes, const std::string& album,
                          const std::string& fileName);

    // The folder the gallery's albums are in: the one set with SetPicturesFolder, else
    // $XDG_PICTURES_DIR, else $HOME/Pictures (the current folder when HOME is unset too).
    static std::string GetPicturesFolder();
    // The folder of `album`.
    static std::string GetAlbumFolder(const std::string& album);
    // Points the gallery at `folder`; an empty string goes back to the user's pictures folder.
    static void SetPicturesFolder(std::string folder);

    // The current time as a file time: 100-nanosecond intervals since 1 January 1601, UTC.
    static std::uint64_t GetFileTimeNow();
    // Fixes the time GetFileTimeNow answers (tests); 0 goes back to the system clock.
    static void SetFileTimeForTesting(std::uint64_t fileTime);
};

} // namespace Platform
