// The translation unit that compiles stb_vorbis (Debian's libstb-dev header carries the
// implementation). Compiled with warnings off: the code is not ours. The same file builds for
// the browser.
#include "platform/audio/StbVorbis.h"

#include <stb/stb_vorbis.h>

namespace Platform::detail
{

int DecodeVorbisMemory(const unsigned char* bytes, int length, int* channels, int* sampleRate, short** output)
{
    return stb_vorbis_decode_memory(bytes, length, channels, sampleRate, output);
}

} // namespace Platform::detail
