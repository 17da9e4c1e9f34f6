#pragma once
// The application's folders and whole-file access.
//
// The persistent data folder is where the application keeps what must survive a restart (the
// save file). By default it is the user's data folder for this application:
// $XDG_DATA_HOME/truss-trainer, or ~/.local/share/truss-trainer when XDG_DATA_HOME is unset.
// The streaming assets folder holds files shipped beside the program (content bundles); by
// default it is "StreamingAssets" in the folder of the running executable. Both can be set by
// the front end (command line) or by tests.
//
// File errors are exceptions (std::runtime_error) whose message names the path and the reason.

#include <string>
#include <string_view>

namespace Platform
{

class Files
{
public:
    // --- Folders -----------------------------------------------------------------------------
    static const std::string& GetPersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    static const std::string& GetStreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);

    // `folder` and `name` joined with one "/" (none added when `folder` already ends in one;
    // `name` alone when it is absolute or `folder` is empty).
    static std::string JoinPath(const std::string& folder, const std::string& name);

    // --- Files -------------------------------------------------------------------------------
    static bool Exists(const std::string& path);
    // The whole file as bytes. Throws when it cannot be read.
    static std::string ReadAllText(const std::string& path);
    // Replaces the file's content so that the file always holds either the old or the new
    // content, never a part: the text goes to a temporary file of its own in the same folder
    // ("<path>.<pid>-<n>.tmp"), which is flushed to the disk and then renamed over `path`.
    // Creates the folder when missing. May be called from any thread.
    // Throws when the file cannot be written; the old content is then left as it was.
    static void WriteAllTextAtomic(const std::string& path, std::string_view text);
    // Creates or truncates the file and writes the text (the folder must exist). Throws when the
    // file cannot be written.
    static void WriteAllText(const std::string& path, std::string_view text);
    // How many files WriteAllTextAtomic has replaced since the program started. A front end whose
    // storage must be flushed explicitly (the browser's) watches it.
    static unsigned long GetWriteCount();
    // Deletes the file; a missing file is not an error. Throws when it exists and cannot be deleted.
    static void Delete(const std::string& path);
    static void CreateFolder(const std::string& path);

    // Test aid: called by WriteAllTextAtomic after the first half of the text has been written
    // to the temporary file, with the temporary file's path. Null (the default) in the application.
    using WriteProbe = void (*)(const std::string& temporaryPath);
    static void SetWriteProbeForTesting(WriteProbe probe);
};

} // namespace Platform
