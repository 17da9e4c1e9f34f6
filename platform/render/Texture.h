#pragma once
// A texture: an image of a known pixel size, from a file of the content folder or made in code
// (a decoded download, a render target read back).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/DataAsset.h"

namespace Platform
{

class Texture final : public DataAsset
{
public:
    static void Describe(TypeRegistry& registry);

    std::string m_File;        // path relative to the content folder; empty for textures made in code
    std::int32_t m_Width = 0;  // pixels
    std::int32_t m_Height = 0; // pixels
    std::vector<std::uint8_t> m_Pixels; // RGBA, 8 bits per channel, rows bottom up; may be empty
};

} // namespace Platform
