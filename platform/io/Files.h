#pragma once
// The application's folders and file access.
//
// The persistent data folder is where the application keeps what must survive a restart (the
// save file). By default it is the user's data folder for this application:
// $XDG_DATA_HOME/truss-trainer, or ~/.local/share/truss-trainer when XDG_DATA_HOME is unset.
// The streaming assets folder holds files shipped beside the program (content bundles); by
// default it is "StreamingAssets" in the folder of the running executable. Both can be set by
// the front end (command line) or by tests.
//
// The native build works on the disk. The browser build keeps its files in memory (a
// MemoryFileTree, filled at start from the content package and the browser's saved data; see
// FilesWeb.h): the same calls, the same messages.
//
// File errors are exceptions (Platform::FileError, a std::runtime_error) whose message names the
// path and the reason.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{

// A file operation that failed: what() is "cannot <what> \"<path>\": <reason>"; Reason() is the
// reason alone (the system's text, such as "No such file or directory").
class FileError : public std::runtime_error
{
public:
    FileError(const std::string& what, const std::string& path, std::string reason);
    const std::string& Reason() const { return m_Reason; }

private:
    std::string m_Reason;
};

// A file opened for reading parts of it (an archive's entries), without reading it whole.
class FileReader
{
public:
    // Throws FileError ("open") when the file cannot be opened.
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    std::uint64_t Size() const { return m_Size; }
    // Copies up to `size` bytes from `offset` into `into` and returns how many there were (fewer
    // only at the end of the file). Throws FileError ("read") when the file cannot be read.
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) const;

private:
    struct Source;
    std::string m_Path;
    std::unique_ptr<Source> m_Source;
    std::uint64_t m_Size = 0;
};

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
    // The last part of the path ("b.scene.json" of "a/b.scene.json"; "" when it ends in "/").
    static std::string FileName(const std::string& path);
    // The file name without its last extension ("b.scene" of "a/b.scene.json"; a name that only
    // starts with a dot, such as ".hidden", is its own stem).
    static std::string Stem(const std::string& path);

    static bool IsFolder(const std::string& path);
    // The names of the files in the folder (not of its folders), sorted. Throws FileError
    // ("list the folder") when it is missing or not a folder.
    static std::vector<std::string> ListFiles(const std::string& folder);
    // Creates the folder and the folders above it as needed. Throws FileError ("create the
    // folder") when it cannot (a file is in the way, no permission).
    static void CreateFolder(const std::string& path);

    // --- Files -------------------------------------------------------------------------------
    // True when the path is a file (not a folder).
    static bool Exists(const std::string& path);
    // The file's size in bytes; none when the path is not a file.
    static std::optional<std::uint64_t> FileSize(const std::string& path);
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
    // How many files WriteAllTextAtomic has replaced since the program started. (The browser's
    // front end stores the persistent folder's changed files: WebFiles::HasUnsavedChanges.)
    static unsigned long GetWriteCount();
    // Deletes the file; a missing file is not an error. Throws when it exists and cannot be deleted.
    static void Delete(const std::string& path);

    // Test aid: called by WriteAllTextAtomic after the first half of the text has been written
    // to the temporary file, with the temporary file's path. Null (the default) in the application.
    using WriteProbe = void (*)(const std::string& temporaryPath);
    static void SetWriteProbeForTesting(WriteProbe probe);
};

} // namespace Platform
