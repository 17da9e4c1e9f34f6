#pragma once
// What the two implementations of Platform::Files (FilesNative.cpp on the disk, FilesWeb.cpp in
// the browser's memory) share with the common part (Files.cpp).

#include <atomic>
#include <string>

#include "platform/io/Files.h"

namespace Platform::FilesDetail
{

// The implementation's defaults of the two folders.
std::string DefaultPersistentDataPath();
std::string DefaultStreamingAssetsPath();

Files::WriteProbe GetWriteProbe();
// Counts one more file replaced by WriteAllTextAtomic.
void CountWrite();

} // namespace Platform::FilesDetail
