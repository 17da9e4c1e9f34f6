#pragma once
// OpenGL ES 3.0 through the GLES3 headers. Only calls that WebGL2 also has are used by the
// renderer: no desktop GL, no extensions it cannot do without.

#include <GLES3/gl3.h>
