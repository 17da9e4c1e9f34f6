#pragma once
// A tree of folders and files kept in memory: the browser build's file system (FilesWeb.cpp),
// plain C++ so that it is the same everywhere.
//
// Paths are absolute ("/content/scenes/a.scene.json"); "." and empty parts are skipped, ".."
// goes up one folder. The root "/" always exists. A file's bytes are shared, not copied: a
// reader keeps them (Bytes) even when the file is replaced or deleted meanwhile. Errors are
// FileError with the system's reasons ("No such file or directory", "Not a directory", "Is a
// directory"), so that messages read as on the disk; a path that is not absolute, or that goes
// above the root, is a "bad path".
//
// A content package holds files to add in one go: "TRUSSPK1", a 32-bit little-endian count,
// then per file its path (a 32-bit length and the bytes) and its size (32 bits), then the files'
// bytes in that order, and nothing after them. Written by cmake/pack-content.py (the content)
// and by the page's storage script (the saved files).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/io/Files.h"

namespace Platform
{

class MemoryFileTree
{
public:
    // A file's bytes: `view` stays valid as long as `owner` is held.
    struct Bytes
    {
        std::shared_ptr<const void> owner;
        std::string_view view;
    };

    // The path's normal form ("/a/b"), or FileError("<what>", path, "bad path").
    static std::string Normalise(const std::string& path, const char* what);

    bool IsFile(const std::string& path) const;
    bool IsFolder(const std::string& path) const;
    // The file's bytes. Throws FileError ("open") when it is missing or a folder.
    Bytes Read(const std::string& path) const;
    // The names of the files (not folders) in the folder, sorted. Throws FileError ("list the
    // folder") when it is missing or a file.
    std::vector<std::string> ListFiles(const std::string& folder) const;

    // Creates the folder and those above it. Throws FileError ("create the folder") when a file
    // is in the way.
    void CreateFolder(const std::string& path);
    // Creates or replaces the file with a copy of the text; its folder must exist. Throws
    // FileError ("create") otherwise, or when the path is a folder.
    void Write(const std::string& path, std::string_view text);
    // Creates or replaces the file with these bytes (kept, not copied), creating its folders.
    void Add(const std::string& path, Bytes bytes);
    // Deletes the file; a missing one is not an error. Throws FileError ("delete") for a folder.
    void Delete(const std::string& path);

    // The files of a package (path and bytes, as views into it). Throws std::runtime_error
    // saying what is wrong with its layout.
    static std::vector<std::pair<std::string, Bytes>> ReadPackage(const Bytes& package);
    // Adds the files of a package; returns the paths it holds. Throws std::runtime_error saying
    // what is wrong with the package or which file cannot be added (nothing is added then).
    std::vector<std::string> AddPackage(const Bytes& package);

private:
    struct Node
    {
        bool folder = false;
        Bytes bytes;
    };
    const Node* Find(const std::string& normal) const;
    // Why a path that is not in the tree cannot be reached: ENOENT, or ENOTDIR for a file on the way.
    int MissingReason(const std::string& normal) const;
    void CreateFolders(const std::string& normal, const std::string& path);

    std::map<std::string, Node, std::less<>> m_Nodes; // by normal path; the root is implied
};

} // namespace Platform
