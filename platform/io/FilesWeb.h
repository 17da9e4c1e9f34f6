#pragma once
// The browser build's side of Platform::Files (FilesWeb.cpp): its files live in a
// MemoryFileTree, filled at the first file call from the two packages the page's storage script
// (app/web/files.js) has made ready before the program started: the content (app.data, at
// /content and /StreamingAssets) and the saved files (the persistent folder, from IndexedDB).
// The files of the persistent folder written or deleted since are handed back to the script on
// request, which stores them in IndexedDB.
#ifdef __EMSCRIPTEN__

#include <string>

#include "platform/io/MemoryFileTree.h"

namespace Platform::WebFiles
{

// The file's bytes without a copy. Throws FileError as Files::ReadAllText does.
MemoryFileTree::Bytes Read(const std::string& path);

// Whether files of the persistent folder have been written or deleted since the last save.
bool HasUnsavedChanges();
// Hands those files to the page's storage script, which writes them to IndexedDB (one write at
// a time; changes made meanwhile go with the next).
void SaveChanges();

} // namespace Platform::WebFiles

#endif
