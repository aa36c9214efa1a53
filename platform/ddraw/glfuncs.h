// Inside the display layer only: the OpenGL 3.3 core entry points it uses, loaded through SDL
// once a context exists.
#pragma once
#include <GL/glcorearb.h>

// The single list behind the declarations here and the definitions and loading in glfuncs.cpp:
// whatever macro is passed as X is applied to each pair of pointer type and name. To use another
// OpenGL function, add one X entry and the rest follows. The pair has to match, because the loader
// casts the address to the given type and the compiler cannot notice a wrong signature. The name
// is also turned into the string that is looked up, so a misspelling shows only at run time. Each
// entry but the last needs its trailing backslash.
#define QV_GL_FUNCS(X)                                                   \
  X(PFNGLGETSTRINGPROC, glGetString)                                     \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                 \
  X(PFNGLGETERRORPROC, glGetError)                                       \
  X(PFNGLENABLEPROC, glEnable)                                           \
  X(PFNGLDISABLEPROC, glDisable)                                         \
  X(PFNGLVIEWPORTPROC, glViewport)                                       \
  X(PFNGLSCISSORPROC, glScissor)                                         \
  X(PFNGLCLEARCOLORPROC, glClearColor)                                   \
  X(PFNGLCLEARDEPTHPROC, glClearDepth)                                   \
  X(PFNGLCLEARPROC, glClear)                                             \
  X(PFNGLCOLORMASKPROC, glColorMask)                                     \
  X(PFNGLDEPTHMASKPROC, glDepthMask)                                     \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                     \
  X(PFNGLBLENDFUNCPROC, glBlendFunc)                                     \
  X(PFNGLCULLFACEPROC, glCullFace)                                       \
  X(PFNGLFRONTFACEPROC, glFrontFace)                                     \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                 \
  X(PFNGLREADPIXELSPROC, glReadPixels)                                   \
  X(PFNGLFINISHPROC, glFinish)                                           \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                                 \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                           \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                                 \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                             \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                   \
  X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                             \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                             \
  X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                 \
  X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                           \
  X(PFNGLBINDSAMPLERPROC, glBindSampler)                                 \
  X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                     \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                         \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                   \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                         \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)         \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)               \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)           \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                         \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                       \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                 \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                       \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                 \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                   \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                             \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                   \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                   \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                             \
  X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                           \
  X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                 \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                         \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                   \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)         \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                 \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                   \
  X(PFNGLPROVOKINGVERTEXPROC, glProvokingVertex)                         \
  X(PFNGLCREATESHADERPROC, glCreateShader)                               \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                               \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                             \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                 \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                       \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                               \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                             \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                               \
  X(PFNGLDETACHSHADERPROC, glDetachShader)                               \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                   \
  X(PFNGLBINDFRAGDATALOCATIONPROC, glBindFragDataLocation)               \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                 \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                               \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                     \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                             \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                   \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                   \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                     \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                     \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                                     \
  X(PFNGLUNIFORM4FPROC, glUniform4f)

namespace qvgl {
#define QV_GL_DECLARE(type, name) extern type name;
// No semicolon follows because each expansion brings its own. The pointers are null until Load has
// run with a current context, and calling one earlier jumps through a null pointer. There is one
// set for the whole process, not one per context; on platforms where entry points depend on the
// context, Load has to run again after the context is replaced. Load assigns every pointer anew,
// so repeating it is possible at any time while a context is current.
QV_GL_FUNCS(QV_GL_DECLARE)
#undef QV_GL_DECLARE

// Loads every entry point of the current context; false when one is missing.
bool Load();
}  // namespace qvgl
