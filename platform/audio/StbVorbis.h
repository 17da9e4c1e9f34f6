#pragma once
// The one call of stb_vorbis that the platform uses, compiled in StbVorbis.cpp.

namespace Platform::detail
{

// stb_vorbis_decode_memory: frames decoded (negative on failure); `output` is malloc'd.
int DecodeVorbisMemory(const unsigned char* bytes, int length, int* channels, int* sampleRate,
                       short** output);

} // namespace Platform::detail
