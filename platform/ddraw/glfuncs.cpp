/*
 * Defines the OpenGL function pointers as null and fills them from the current context, naming on
 * stderr each one it cannot find.
 */
#include "platform/ddraw/glfuncs.h"

#include <SDL.h>

#include <cstdio>

namespace qvgl {
#define QV_GL_DEFINE(type, name) type name = nullptr;
QV_GL_FUNCS(QV_GL_DEFINE)
#undef QV_GL_DEFINE

bool Load() {
  // Loading goes on after a failure, so one run reports every missing entry point.
  bool ok = true;
#define QV_GL_LOAD(type, name)                                              \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));              \
  if (!name) {                                                              \
    fprintf(stderr, "display: OpenGL entry point %s is missing\n", #name);  \
    ok = false;                                                             \
  }
  QV_GL_FUNCS(QV_GL_LOAD)
#undef QV_GL_LOAD
  return ok;
}
}  // namespace qvgl
