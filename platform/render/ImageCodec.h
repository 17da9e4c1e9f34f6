#pragma once
// PNG encoding and PNG/JPEG decoding of RGBA images (8 bits per channel).
//
// Two row orders meet here: image files and most callers count rows from the top; GL and
// Texture::m_Pixels count them from the bottom. Each function says which it takes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Platform
{

class Texture;

struct DecodedImage
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels; // RGBA, top row first
};

// PNG bytes of `width` x `height` RGBA pixels; `bottomUp` when the first row in `rgba` is the
// bottom one. Throws std::invalid_argument when the size does not match the pixels.
std::vector<std::uint8_t> EncodePng(std::int32_t width, std::int32_t height,
                                    std::span<const std::uint8_t> rgba, bool bottomUp = false);
// Decodes PNG or JPEG bytes to RGBA. Throws std::runtime_error naming `what` (a file name, a
// download) and the decoder's reason when the bytes are not such an image.
DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, const std::string& what);
// Reads and decodes an image file; throws std::runtime_error naming the file.
DecodedImage LoadImageFile(const std::string& path);
// Writes PNG bytes to `path`; throws std::runtime_error naming the file when it cannot.
void WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

// The texture's pixels (bottom row first, as textures keep them) as PNG bytes.
std::vector<std::uint8_t> EncodeToPng(const Texture& texture);
// Replaces the texture's size and pixels with a decoded PNG or JPEG; throws like DecodeImage,
// leaving the texture as it was.
void LoadImageInto(Texture& texture, std::span<const std::uint8_t> bytes, const std::string& what);

} // namespace Platform
