// The one translation unit that compiles the stb image and font libraries (Debian's libstb-dev
// headers). Compiled with warnings off: the code is not ours. The same file builds for the
// browser, where no prebuilt library exists.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>
