/*
 * Converts between RGBA pixels and image file bytes with stb, and carries the results to and from
 * files and textures. Both loading paths end in DecodeImage, which yields the top row first;
 * LoadImageInto then flips the rows into texture order. In the other direction EncodeToPng passes
 * the texture's rows as they are, and EncodePng walks them backwards instead of moving them.
 */
#include "platform/render/ImageCodec.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/image/Texture.h"
#include "platform/io/Files.h"

namespace Platform
{

namespace
{
// Write callback for stb: context is the vector whose address EncodePng passes, so the cast must
// match that type.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Swaps rows from the outside inwards. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle
// row stays. Expects four bytes per pixel.
void FlipRows(std::vector<std::uint8_t>& pixels, std::int32_t width, std::int32_t height)
{
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    for (std::int32_t y = 0; y < height / 2; ++y)
    {
        std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}
} // namespace

std::vector<std::uint8_t> EncodePng(std::int32_t width, std::int32_t height,
                                    std::span<const std::uint8_t> rgba, bool bottomUp)
{
    // The sign tests come first because a negative size would turn into a huge one in the cast to
    // size_t.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    {
        throw std::invalid_argument("PNG encoding: " + std::to_string(rgba.size()) + " bytes are not " +
                                    std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
    }
    const int stride = width * 4;
    const std::uint8_t* first = rgba.data();
    int step = stride;
    if (bottomUp)
    {
        // stb writes the rows in the order it walks them: start at the top (the last row) and
        // walk backwards.
        first = rgba.data() + static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(stride);
        // For 2 x 3 pixels the stride is 8, so rows are read from bytes 16, 8 and 0.
        step = -stride;
    }
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(&AppendBytes, &png, width, height, 4, first, step))
    {
        throw std::runtime_error("PNG encoding failed");
    }
    return png;
}

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, const std::string& what)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels merely receives the file's own
    // count.
    stbi_uc* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!data)
    {
        throw std::runtime_error(what + ": not a PNG or JPEG image (" + stbi_failure_reason() + ")");
    }
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // The buffer belongs to stb and has to go back through its own function; image.pixels already
    // holds a copy.
    stbi_image_free(data);
    return image;
}

DecodedImage LoadImageFile(const std::string& path)
{
    std::string text;
    try
    {
        text = Files::ReadAllText(path);
    }
    catch (const std::runtime_error&)
    {
        throw std::runtime_error(path + ": cannot open the image file");
    }
    // The path doubles as the name in decoding errors, so those name the file too.
    return DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), path);
}

void WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // The explicit length matters: image bytes contain zeros, which would end a C string early.
    Files::WriteAllText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> EncodeToPng(const Texture& texture)
{
    return EncodePng(texture.m_Width, texture.m_Height, texture.m_Pixels, true);
}

void LoadImageInto(Texture& texture, std::span<const std::uint8_t> bytes, const std::string& what)
{
    // Decoded into a local first, so a throw happens before any field of the texture is touched.
    DecodedImage image = DecodeImage(bytes, what);
    FlipRows(image.pixels, image.width, image.height);
    texture.m_Width = image.width;
    texture.m_Height = image.height;
    texture.m_Pixels = std::move(image.pixels);
    // Comes last, when the size and the pixels agree again.
    texture.MarkChanged();
}

} // namespace Platform
