/*
 * Implements the DirectDraw 7 display object and its surfaces on an OpenGL context in an SDL
 * window. DirectDrawCreateEx makes the one display object, SetCooperativeLevel puts the context on
 * the game's window, SetDisplayMode sets the size, and CreateSurface then builds surfaces that
 * register themselves in the shared gDisplay. Render targets keep their pixels in OpenGL and are
 * read back for locks and copying blits, while memory surfaces keep them on the host and count
 * changes, so that a texture is uploaded again when it is stale. Operations that change pixels
 * first flush the device's gathered primitives, and Flip swaps the two colour targets and presents
 * the new front one.
 */
#include "platform/ddraw/ddraw.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ddraw/ddinternal.h"
#include "platform/ddraw/ddsetup.h"
#include "platform/ddraw/ddtest.h"
#include "platform/win32/sdlwindow.h"

const GUID IID_IDirectDraw7 = {0x51d8a2c1, 0x7e03, 0x4b52, {0x9a, 0x11, 0x2f, 0x63, 0x70, 0x44, 0x01, 0x07}};
const GUID IID_IDirectDrawSurface7 = {0x51d8a2c2, 0x7e03, 0x4b52, {0x9a, 0x11, 0x2f, 0x63, 0x70, 0x44, 0x02, 0x07}};

namespace qvdd {

using namespace qvgl;

// The OpenGL names in here mean something only while glReady is true; DestroyContext resets them
// together with the context.
Display gDisplay;
std::vector<int> gZBufferDepths;
int gExtraDisplays = 0;
int gExtraDevices = 0;

namespace {

// One queued failure. `call` must equal the text that the method passes to TakeFailure, and `skip`
// is how many matching calls still succeed first.
struct Failure {
  std::string call;
  HRESULT result;
  int skip;
};
// The list is a function-local static, so it is constructed on first use and does not depend on
// the order in which globals are initialised.
std::vector<Failure>& Failures() {
  static std::vector<Failure> failures;
  return failures;
}

int gFullScreenChoice = -1;  // -1: from the environment
// Used up by one SetCooperativeLevel call, which returns it and puts DD_OK back.
HRESULT gCooperativeAnswer = DD_OK;

// Texture memory reported to the game. It only decides which display modes the video settings
// offer (a mode needs width x height x 6 bytes), so it is a fixed figure that fits every mode.
constexpr DWORD kVideoMemory = 64u * 1024u * 1024u;

// Display modes offered by the enumeration (all at 16 bits per pixel).
constexpr int kModes[][2] = {{320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768},
                             {1280, 960}, {1280, 1024}, {1600, 1200}};

// Secondary display drivers offered for tests: the GUID's last byte is the index.
GUID SecondaryDisplayGuid(int index) {
  // Index 0 gives a last byte of 1 and index 1 gives 2. DirectDrawEnumerateExA hands these out and
  // DirectDrawCreateEx compares against them, so both must build them here.
  GUID g = {0x51d8a2d0, 0x7e03, 0x4b52, {0x9a, 0x11, 0x2f, 0x63, 0x70, 0x44, 0x10, 0}};
  g.Data4[7] = static_cast<uint8_t>(index + 1);
  return g;
}

// A choice made through DDraw_SetFullScreen wins over the environment. Of the variable only the
// first character counts, so "1" and "10" both ask for full screen while "yes" or an unset
// variable does not.
bool WantFullScreen() {
  if (gFullScreenChoice >= 0) return gFullScreenChoice != 0;
  const char* env = getenv("QUARVEL_FULLSCREEN");
  return env && env[0] == '1';
}

// Multiplying by w is undone by the perspective divide, so the position stays where the vertex put
// it while colours and texture coordinates interpolate with perspective. With uInvSize.x at 2 /
// 640, x = 0 gives 0.5 * 2 / 640 - 1 = -0.9984, the centre of the leftmost pixel. y is not
// negated: row 0 goes to OpenGL's row 0, which is how the colour targets are stored. A rhw of zero
// or less is drawn with w = 1 to avoid the division.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aTexCoord;
uniform vec2 uInvSize;
out vec4 vColour;
flat out vec4 vFlatColour;
out vec2 vTexCoord;
void main() {
  // Pre-transformed vertices: pixel centres lie on whole numbers; rhw gives perspective.
  float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
  vec2 ndc = (aPosition.xy + 0.5) * uInvSize - 1.0;
  gl_Position = vec4(ndc * w, (aPosition.z * 2.0 - 1.0) * w, w);
  vColour = aColour;
  vFlatColour = aColour;
  vTexCoord = aTexCoord;
}
)";

// The fragment shader after the constants of its key (kColorOp ... kFlat, see ProgramFor):
// the compiler folds every operation, argument and comparison away, so each state draws with
// only the arithmetic it needs, and without a discard when the alpha test is off.
const char* kFragmentShader = R"(
in vec4 vColour;
flat in vec4 vFlatColour;
in vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec4 uFactor;
uniform float uAlphaRef;
out vec4 fragColour;
vec4 Arg(int a, vec4 diffuse, vec4 tex) {
  int which = a & 15;
  vec4 v = which == 2 ? tex : which == 3 ? uFactor : which == 4 ? vec4(0.0) : diffuse;
  if ((a & 16) != 0) v = vec4(1.0) - v;
  if ((a & 32) != 0) v = vec4(v.a);
  return v;
}
vec4 Op(int op, vec4 a1, vec4 a2, vec4 diffuse) {
  if (op == 1) return diffuse;
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
  if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
  if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
  if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
  if (op == 9) return clamp((a1 + a2 - 0.5) * 2.0, 0.0, 1.0);
  if (op == 10) return clamp(a1 - a2, 0.0, 1.0);
  return a1 * a2;
}
bool Passes(int func, float a, float ref) {
  if (func == 1) return false;
  if (func == 2) return a < ref;
  if (func == 3) return a == ref;
  if (func == 4) return a <= ref;
  if (func == 5) return a > ref;
  if (func == 6) return a != ref;
  if (func == 7) return a >= ref;
  return true;
}
void main() {
  vec4 diffuse = kFlat ? vFlatColour : vColour;
  vec4 tex = kTexture ? texture(uTexture, vTexCoord) : vec4(0.0, 0.0, 0.0, 1.0);
  vec4 c = Op(kColorOp, Arg(kColorArg1, diffuse, tex), Arg(kColorArg2, diffuse, tex), diffuse);
  vec4 a = Op(kAlphaOp, Arg(kAlphaArg1, diffuse, tex), Arg(kAlphaArg2, diffuse, tex), diffuse);
  // Colours reach the 5-6-5 target the way the hardware drops low bits: from 8 bits per
  // channel, the top 5, 6 and 5 bits are kept.
  vec3 c8 = floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5);
  fragColour = vec4(floor(c8 / vec3(8.0, 4.0, 8.0)) / vec3(31.0, 63.0, 31.0), a.a);
  if (!Passes(kAlphaFunc, floor(fragColour.a * 255.0 + 0.5), uAlphaRef)) discard;
}
)";

// Returns 0 on failure, with the log on stderr and the shader object already deleted, so the
// caller has nothing to free.
GLuint CompileShader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    fprintf(stderr, "display: shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The key's fields become GLSL constants placed before the shared body. GLSL wants #version ahead
// of everything else, which is why it stands in this head and not in kFragmentShader. The booleans
// are spelled out because GLSL does not convert an int to a bool constant implicitly.
GLuint CompileFragmentShader(const ShaderKey& key) {
  char head[512];
  snprintf(head, sizeof(head),
           "#version 330 core\n"
           "const int kColorOp = %d, kColorArg1 = %d, kColorArg2 = %d;\n"
           "const int kAlphaOp = %d, kAlphaArg1 = %d, kAlphaArg2 = %d;\n"
           "const int kAlphaFunc = %d;\n"
           "const bool kTexture = %s, kFlat = %s;\n",
           key.colorOp, key.colorArg1, key.colorArg2, key.alphaOp, key.alphaArg1, key.alphaArg2,
           key.alphaFunc, key.texture ? "true" : "false", key.flat ? "true" : "false");
  std::string source = std::string(head) + kFragmentShader;
  return CompileShader(GL_FRAGMENT_SHADER, source.c_str());
}

// Needs a current context with its functions loaded. The vertex shader comes first because
// ProgramFor attaches it to each program it links. Both failure returns come before the vertex
// array, buffer and sampler are made, so CreateContext has only the shader and the programs to
// forget.
bool CreateDrawingResources() {
  Display& d = gDisplay;
  d.vertexShader = CompileShader(GL_VERTEX_SHADER, kVertexShader);
  if (!d.vertexShader) return false;
  // The program of the device's starting state, made now so that a driver that cannot build
  // the shaders is found when the display is made rather than at the first draw.
  if (!ProgramFor(MakeShaderKey(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
                                D3DTA_TEXTURE, D3DTA_CURRENT, D3DCMP_ALWAYS, false, false)))
    return false;

  glGenVertexArrays(1, &d.vertexArray);
  glBindVertexArray(d.vertexArray);
  glGenBuffers(1, &d.vertexBuffer);
  // The buffer has to be bound before the attribute pointers are set, because each pointer records
  // the buffer bound at that moment into the vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
  // Vertex layout of the device's batches: x, y, z, rhw, colour (B, G, R, A bytes), u, v.
  const GLsizei stride = 28;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  // GL_BGRA reorders the stored bytes so that the shader sees red first, and OpenGL accepts it
  // only with normalised unsigned bytes. The offsets follow from the layout: four floats end at
  // 16, the colour at 20 and the two texture coordinates at 28, the stride.
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(16));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  glGenSamplers(1, &d.sampler);
  // A sampler bound to unit 0 overrides the filter and wrap settings of whatever texture is bound
  // there.
  glBindSampler(0, d.sampler);

  // Dithering would alter the 5-6-5 values that the fragment shader has already cut down.
  glDisable(GL_DITHER);
  glEnable(GL_SCISSOR_TEST);
  // Direct3D takes the colour of a flat triangle from its first vertex, whereas OpenGL's default
  // is the last.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glFrontFace(GL_CCW);
  // Rows are packed without padding. At OpenGL's default alignment of 4, a 5-6-5 row of odd width,
  // such as 3 pixels or 6 bytes, would be treated as 8 bytes long.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return true;
}

}  // namespace

// Reduces device state to what affects the picture. For example, SELECTARG1 ignores its second
// argument, so states that differ only there get the same key and ProgramFor compiles one program
// for them.
ShaderKey MakeShaderKey(DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp,
                        DWORD alphaArg1, DWORD alphaArg2, DWORD alphaFunc, bool texture,
                        bool flat) {
  // Unknown operations draw as MODULATE and unknown comparisons pass, as the shader's
  // defaults do; an argument is read through its select bits and its two modifier bits.
  auto op = [](DWORD o) -> uint8_t {
    // The range test relies on the operations from DISABLE to SUBTRACT being consecutive numbers,
    // the same 1 to 10 that Op in the fragment shader tests for.
    return static_cast<uint8_t>(o >= D3DTOP_DISABLE && o <= D3DTOP_SUBTRACT ? o : DWORD(D3DTOP_MODULATE));
  };
  auto arg = [](DWORD a) -> uint8_t {
    // The select bits and the two modifiers are the 15, 16 and 32 that Arg tests in the shader, so
    // the result is at most 63 and fits the byte.
    return static_cast<uint8_t>(a & (D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE));
  };
  ShaderKey k;
  // The tests use the cleaned operation, not the raw one, so an unknown operation that became
  // MODULATE keeps both of its arguments.
  auto operation = [&](DWORD o, DWORD a1, DWORD a2, uint8_t* ko, uint8_t* k1, uint8_t* k2) {
    *ko = op(o);
    *k1 = *ko == D3DTOP_DISABLE || *ko == D3DTOP_SELECTARG2 ? 0 : arg(a1);
    *k2 = *ko == D3DTOP_DISABLE || *ko == D3DTOP_SELECTARG1 ? 0 : arg(a2);
  };
  operation(colorOp, colorArg1, colorArg2, &k.colorOp, &k.colorArg1, &k.colorArg2);
  operation(alphaOp, alphaArg1, alphaArg2, &k.alphaOp, &k.alphaArg1, &k.alphaArg2);
  // NEVER up to the comparison before ALWAYS are kept; zero and anything beyond become ALWAYS, for
  // which the shader's discard folds away.
  k.alphaFunc = static_cast<uint8_t>(alphaFunc >= D3DCMP_NEVER && alphaFunc < D3DCMP_ALWAYS ? alphaFunc
                                                                                  : DWORD(D3DCMP_ALWAYS));
  k.texture = texture;
  k.flat = flat;
  return k;
}

// The returned pointer goes into the programs map. An unordered_map keeps its elements in place
// when it grows, so the pointer holds until the map is cleared with the context. A first use
// compiles and links on the spot and leaves the new program bound.
ShaderProgram* ProgramFor(const ShaderKey& key) {
  Display& d = gDisplay;
  uint64_t packed = key.Packed();
  auto found = d.programs.find(packed);
  if (found != d.programs.end()) return found->second.program ? &found->second : nullptr;
  ShaderProgram& p = d.programs[packed];  // a failed key stays, with program 0, and is not retried
  GLuint fs = CompileFragmentShader(key);
  if (!fs) return nullptr;
  GLuint program = glCreateProgram();
  glAttachShader(program, d.vertexShader);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Once detached, the fragment shader is freed by the delete below, while the vertex shader stays
  // alive for the next program.
  glDetachShader(program, d.vertexShader);
  glDetachShader(program, fs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    fprintf(stderr, "display: shader program does not link: %s\n", log);
    glDeleteProgram(program);
    return nullptr;
  }
  // Stored only after the link has succeeded, so a program of 0 in the map marks a key that
  // failed.
  p.program = program;
  // A uniform that the compiler dropped, such as uFactor when no argument reads it, gets location
  // -1, and OpenGL ignores values set there.
  p.uInvSize = glGetUniformLocation(program, "uInvSize");
  p.uFactor = glGetUniformLocation(program, "uFactor");
  p.uAlphaRef = glGetUniformLocation(program, "uAlphaRef");
  // glUniform1i writes to the program in use, so it must be bound first. The sampler stays at unit
  // 0, where the textures and the sampler object are bound, and need not be set again.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  return &p;
}

namespace {

// Makes the OpenGL context on the window.
HRESULT CreateContext(SDL_Window* window) {
  // On every failure gDisplay is left without a context, so a later SetCooperativeLevel can try
  // again.
  Display& d = gDisplay;
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
    fprintf(stderr, "display: the game window was not made for OpenGL\n");
    return DDERR_NODIRECTDRAWHW;
  }
  // SDL reads the version and profile when the context is created, so they are set before
  // SDL_GL_CreateContext.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    fprintf(stderr, "display: no OpenGL 3.3 context: %s\n", SDL_GetError());
    return DDERR_NODIRECTDRAWHW;
  }
  SDL_GL_MakeCurrent(window, context);
  // The OpenGL functions are looked up with the new context current. Until this succeeds nothing
  // has been stored in gDisplay, so deleting the context is the whole clean-up.
  if (!qvgl::Load()) {
    SDL_GL_DeleteContext(context);
    return DDERR_NODIRECTDRAWHW;
  }
  d.window = window;
  d.context = context;
  d.glReady = true;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  d.renderer = renderer ? renderer : "OpenGL";
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &d.maxTextureSize);
  SDL_GL_SetSwapInterval(1);  // Flip waits for the vertical blank where the system can
  // Deleting the context also frees the shaders and programs made in it; the fields are cleared so
  // that no stale names or a true glReady remain.
  if (!CreateDrawingResources()) {
    d.programs.clear();
    d.vertexShader = 0;
    d.glReady = false;
    SDL_GL_DeleteContext(context);
    d.context = nullptr;
    d.window = nullptr;
    return DDERR_NODIRECTDRAWHW;
  }
  return DD_OK;
}

// The OpenGL renderer's name before the game window has a context: asked of a short-lived
// hidden window.
std::string ProbeRenderer() {
  // Returns an empty string when no hidden window or context can be had. The name is copied into a
  // std::string because OpenGL's own string is not to be used once the context is gone.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  std::string name;
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return name;
  if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
    // glGetString is fetched through SDL here, since the function table is filled by Load, which
    // CreateContext runs for the game's window.
    auto get = reinterpret_cast<PFNGLGETSTRINGPROC>(SDL_GL_GetProcAddress("glGetString"));
    const char* r = get ? reinterpret_cast<const char*>(get(GL_RENDERER)) : nullptr;
    if (r) name = r;
    SDL_GL_DeleteContext(c);
  }
  SDL_DestroyWindow(w);
  return name;
}

// Deletes the shared objects while the context still exists, then the context, then resets the
// fields. The renderer name and the count of presentations are kept. Surfaces are not touched:
// with glReady false, their later clean-up skips the OpenGL calls.
void DestroyContext() {
  Display& d = gDisplay;
  if (!d.context) return;
  if (d.glReady) {
    if (d.uploadFramebuffer) glDeleteFramebuffers(1, &d.uploadFramebuffer);
    if (d.uploadTexture) glDeleteTextures(1, &d.uploadTexture);
    glDeleteSamplers(1, &d.sampler);
    glDeleteBuffers(1, &d.vertexBuffer);
    glDeleteVertexArrays(1, &d.vertexArray);
    for (auto& [key, program] : d.programs)
      if (program.program) glDeleteProgram(program.program);
    if (d.vertexShader) glDeleteShader(d.vertexShader);
  }
  d.programs.clear();
  d.vertexShader = 0;
  d.vertexBufferBytes = d.vertexBufferUsed = 0;
  d.glReady = false;
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(d.context));
  d.context = nullptr;
  d.window = nullptr;
  d.uploadFramebuffer = d.uploadTexture = 0;
  // A size of 0 matches no target, so the first WriteColorTarget in a new context allocates the
  // staging texture and attaches it again.
  d.uploadWidth = d.uploadHeight = 0;
  d.vertexArray = d.vertexBuffer = d.sampler = 0;
}

// Full screen here keeps the desktop's own resolution, and Present scales the picture to it. In a
// window, full screen is left first so that the new size applies to the ordinary window.
void ResizeWindow(int width, int height) {
  Display& d = gDisplay;
  if (!d.window) return;
  if (d.fullScreen) {
    SDL_SetWindowFullscreen(d.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(d.window, 0);
    SDL_SetWindowSize(d.window, width, height);
  }
}

// Shows a colour target in the window: turned the right way up, scaled to fit with black
// borders when the window's shape differs.
void Present(const ColorTarget* target) {
  // For a 640x480 target in a 1920x1080 window, 1920 * 480 is greater than 1080 * 640, so the
  // window is the wider shape: the height stays 1080, the width becomes 1080 * 640 / 480 = 1440,
  // and x0 = 240 leaves equal borders. The products are taken in 64 bits so that large sizes
  // cannot overflow.
  Display& d = gDisplay;
  if (!GlReady() || !target) return;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(d.window, &dw, &dh);
  // With no drawable area nothing is shown and the presentation is not counted.
  if (dw <= 0 || dh <= 0) return;
  int w = target->width, h = target->height;
  int outW = dw, outH = dh;
  if (static_cast<int64_t>(dw) * h > static_cast<int64_t>(dh) * w) {
    outW = static_cast<int>(static_cast<int64_t>(dh) * w / h);
  } else {
    outH = static_cast<int>(static_cast<int64_t>(dw) * h / w);
  }
  int x0 = (dw - outW) / 2, y0 = (dh - outH) / 2;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The scissor test also limits clears and blits, so a rectangle left over from a fill would cut
  // the picture.
  glDisable(GL_SCISSOR_TEST);
  if (outW != dw || outH != dh) {
    // The borders need clearing only when the picture does not cover the window. The colour mask
    // is set first because glClear obeys it and earlier drawing may have changed it.
    glClearColor(0, 0, 0, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The destination's y runs from top to bottom, which turns the picture over: row 0 of the target
  // is the top row, while the window's row 0 is at the bottom. Filtering is used only when the
  // size changes.
  glBlitFramebuffer(0, 0, w, h, x0, y0 + outH, x0 + outW, y0, GL_COLOR_BUFFER_BIT,
                    (outW == w && outH == h) ? GL_NEAREST : GL_LINEAR);
  glEnable(GL_SCISSOR_TEST);
  SDL_GL_SwapWindow(d.window);
  d.presents++;
}

// The alpha mask counts only when the format says it has alpha. Two 5-5-5 formats therefore differ
// when just one of them declares an alpha bit, as 0 is then compared with 0x8000.
bool FormatsMatch(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask &&
         a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
         ((a.dwFlags & DDPF_ALPHAPIXELS) ? a.dwRGBAlphaBitMask : 0) ==
             ((b.dwFlags & DDPF_ALPHAPIXELS) ? b.dwRGBAlphaBitMask : 0);
}

// Right and bottom are exclusive, so they may equal the width and height. An empty rectangle is
// valid, and callers deal with it themselves.
bool RectValid(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height &&
         r.left <= r.right && r.top <= r.bottom;
}

// Expands a channel of `bits` bits to 8 bits.
uint8_t Expand(uint32_t value, int bits) {
  // A channel without bits reads as full. Otherwise the value is scaled with rounding: a 5-bit 16
  // gives (16 * 255 + 15) / 31 = 132, and the highest value gives exactly 255.
  if (bits <= 0) return 255;
  uint32_t max = (1u << bits) - 1;
  return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

// The position of the lowest set bit: 5 for 0x07E0. The test for zero is needed because the loop
// would never meet a set bit.
int MaskShift(uint32_t mask) {
  int s = 0;
  if (!mask) return 0;
  while (!(mask & 1)) {
    mask >>= 1;
    s++;
  }
  return s;
}
// Each step clears the lowest set bit, so the loop runs once per bit: 6 times for 0x07E0.
int MaskBits(uint32_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) n++;
  return n;
}

}  // namespace

// Only the first entry for a call is looked at, so several failures for one method are served in
// the order they were queued. With a skip of 2, two calls return DD_OK, the third returns the
// result and removes the entry. Callers test for non-zero, so it has to run exactly once per call
// of the method.
HRESULT TakeFailure(const char* call) {
  auto& failures = Failures();
  for (auto it = failures.begin(); it != failures.end(); ++it) {
    if (it->call != call) continue;
    if (it->skip > 0) {
      it->skip--;
      return DD_OK;
    }
    // Copied out before the erase, which destroys the entry.
    HRESULT result = it->result;
    failures.erase(it);
    return result;
  }
  return DD_OK;
}

// Red sits in the top five bits, matching GL_UNSIGNED_SHORT_5_6_5, so pixels pass between host
// buffers and colour targets without conversion.
DDPIXELFORMAT Format565() {
  DDPIXELFORMAT pf = {};
  pf.dwSize = sizeof(pf);
  pf.dwFlags = DDPF_RGB;
  pf.dwRGBBitCount = 16;
  pf.dwRBitMask = 0xF800;
  pf.dwGBitMask = 0x07E0;
  pf.dwBBitMask = 0x001F;
  return pf;
}

// The caller owns the result and frees it with DestroyColorTarget. The new storage has no defined
// contents until it is filled. Returns nullptr without a context or when the driver refuses the
// format or size.
ColorTarget* CreateColorTarget(int width, int height) {
  if (!GlReady()) return nullptr;
  auto* t = new ColorTarget;
  t->width = width;
  t->height = height;
  glGenRenderbuffers(1, &t->renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, t->renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, width, height);
  glGenFramebuffers(1, &t->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            t->renderbuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    fprintf(stderr, "display: a 5-6-5 colour target of %dx%d cannot be made\n", width, height);
    DestroyColorTarget(t);
    return nullptr;
  }
  return t;
}

// Accepts null. After the context has gone its objects have gone too, so only the host structure
// is deleted.
void DestroyColorTarget(ColorTarget* target) {
  if (!target) return;
  if (GlReady()) {
    glDeleteFramebuffers(1, &target->framebuffer);
    glDeleteRenderbuffers(1, &target->renderbuffer);
  }
  delete target;
}

// `pixels` must have room for width * height * 2 bytes. The read waits for OpenGL to finish
// drawing into the target, which makes locks and copying blits of render targets slow. Without a
// context the buffer is left as it is.
void ReadColorTarget(const ColorTarget* target, uint8_t* pixels) {
  if (!GlReady()) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target->width, target->height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
}

// The core profile has no call that writes host pixels straight into a renderbuffer, so they are
// uploaded to a shared staging texture and blitted from there. The whole target is overwritten.
void WriteColorTarget(const ColorTarget* target, const uint8_t* pixels) {
  if (!GlReady()) return;
  Display& d = gDisplay;
  if (!d.uploadTexture) {
    glGenTextures(1, &d.uploadTexture);
    glGenFramebuffers(1, &d.uploadFramebuffer);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.uploadTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // New storage is allocated only when the size differs from the last write; writes of the same
  // size reuse it through glTexSubImage2D.
  if (d.uploadWidth != target->width || d.uploadHeight != target->height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, target->width, target->height, 0, GL_RGB,
                 GL_UNSIGNED_SHORT_5_6_5, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    d.uploadWidth = target->width;
    d.uploadHeight = target->height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.uploadFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           d.uploadTexture, 0);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target->width, target->height, GL_RGB,
                    GL_UNSIGNED_SHORT_5_6_5, pixels);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.uploadFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer);
  // With the test on, only the rectangle of the latest fill would be copied.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, target->width, target->height, 0, 0, target->width, target->height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glEnable(GL_SCISSOR_TEST);
}

// glClear is confined by the scissor rectangle, so no geometry is drawn. The rectangle needs no
// flipping because the target's row 0 is the surface's top row. It must be ordered and inside the
// target: OpenGL rejects a negative width or height.
void FillColorTarget(const ColorTarget* target, const RECT& rect, uint16_t colour) {
  if (!GlReady()) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer);
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  // glClear leaves masked channels alone, so a mask left by earlier drawing would spoil the fill.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Channel values k / 31 and k / 63 convert back to exactly k in a 5-6-5 buffer.
  glClearColor(((colour >> 11) & 31) / 31.0f, ((colour >> 5) & 63) / 63.0f,
               (colour & 31) / 31.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The pointer is looked up but not dereferenced, so null and pointers to destroyed surfaces give
// false. Callers check this before they cast a surface passed in by the game.
bool IsLiveSurface(IDirectDrawSurface7* surface) {
  return surface && gDisplay.surfaces.count(static_cast<Surface*>(surface)) != 0;
}

// ---------------------------------------------------------------------------------------------
// Surfaces.

Surface::Surface(SurfaceKind kind, int width, int height, const DDPIXELFORMAT& format,
                 const DDSCAPS2& caps)
    : kind(kind), width(width), height(height), format(format), caps(caps) {
  // Registered here and removed in Destroy. The first reference belongs to whoever created the
  // surface; CreateSurface fills in targets, pitch and pixels afterwards.
  gDisplay.surfaces.insert(this);
}

// A successful query adds a reference that the caller must release; for another interface the
// result is cleared.
HRESULT Surface::QueryInterface(REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  if (iid == IID_IDirectDrawSurface7) {
    AddRef();
    *object = static_cast<IDirectDrawSurface7*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Surface::AddRef() { return ++refs; }

ULONG Surface::Release() {
  if (refs == 0) return 0;
  if (--refs > 0) return refs;
  // The chain's back buffer lives as long as its primary surface.
  if (kind == SurfaceKind::BackBuffer && chainOwner) {
    // The count goes back to the one reference that the chain holds. Once the primary has cleared
    // chainOwner this branch no longer applies.
    refs = 1;
    return 0;
  }
  Destroy();
  return 0;
}

// The order matters. Gathered primitives are flushed while the target and texture still exist,
// then the device drops its pointers, and only then are linked surfaces and OpenGL objects
// released. The object deletes itself at the end, so no member may be used after the call.
void Surface::Destroy() {
  Display& d = gDisplay;
  FlushDeviceFor(this);
  DeviceForget(this);
  if (backBuffer) {
    Surface* back = backBuffer;
    // The links on both sides are cut first, so neither surface holds a pointer to the other while
    // one is being deleted.
    backBuffer = nullptr;
    back->chainOwner = nullptr;
    back->Destroy();
  }
  if (zBuffer) {
    Surface* z = zBuffer;
    zBuffer = nullptr;
    // This gives back the reference taken by AddAttachedSurface; the Z-buffer survives if someone
    // else still holds one.
    z->Release();
  }
  if (target) {
    DestroyColorTarget(target);
    target = nullptr;
  }
  if (depthRenderbuffer) {
    // Detach the renderbuffer from every colour target still holding it.
    for (Surface* s : d.surfaces) {
      // Every surface is searched because Flip moves colour targets between the primary and the
      // back buffer. The attachment travels with the target, so it may no longer be on the surface
      // that the Z-buffer was added to.
      if (s->target && s->target->depthAttached == depthRenderbuffer && GlReady()) {
        glBindFramebuffer(GL_FRAMEBUFFER, s->target->framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        s->target->depthAttached = 0;
      }
    }
    if (GlReady()) glDeleteRenderbuffers(1, &depthRenderbuffer);
    depthRenderbuffer = 0;
  }
  if (texture && GlReady()) glDeleteTextures(1, &texture);
  texture = 0;
  if (d.primary == this) d.primary = nullptr;
  // From here on IsLiveSurface reports false for this pointer.
  d.surfaces.erase(this);
  refs = 0;
  delete this;
}

// Accepts a live Z-buffer of exactly this render target's size, one at a time, and holds a
// reference to it. No OpenGL attachment is made here; only the link is recorded.
HRESULT Surface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::AddAttachedSurface")) return f;
  if (!IsLiveSurface(surface)) return DDERR_INVALIDPARAMS;
  auto* z = static_cast<Surface*>(surface);
  if (!IsRenderTarget() || z->kind != SurfaceKind::ZBuffer) return DDERR_CANNOTATTACHSURFACE;
  if (z->width != width || z->height != height) return DDERR_CANNOTATTACHSURFACE;
  if (zBuffer) return DDERR_SURFACEALREADYATTACHED;
  // Primitives gathered so far belong to the time without this Z-buffer and must be drawn before
  // the link changes.
  FlushDeviceFor(this);
  z->AddRef();
  zBuffer = z;
  return DD_OK;
}

HRESULT Surface::DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7 surface) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::DeleteAttachedSurface")) return f;
  // A null surface means whichever Z-buffer is attached; any other pointer must be that one.
  if (!zBuffer || (surface && surface != zBuffer)) return DDERR_SURFACENOTATTACHED;
  FlushDeviceFor(this);
  Surface* z = zBuffer;
  zBuffer = nullptr;
  z->Release();
  return DD_OK;
}

// Each capability bit asked for must be present. The back buffer is tried before the Z-buffer, so
// a request with no bits set finds the back buffer when there is one. The caller gets a reference
// of its own.
HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 wanted, LPDIRECTDRAWSURFACE7* surface) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::GetAttachedSurface")) return f;
  if (!wanted || !surface) return DDERR_INVALIDPARAMS;
  Surface* found = nullptr;
  if (backBuffer && (backBuffer->caps.dwCaps & wanted->dwCaps) == wanted->dwCaps)
    found = backBuffer;
  else if (zBuffer && (zBuffer->caps.dwCaps & wanted->dwCaps) == wanted->dwCaps)
    found = zBuffer;
  if (!found) {
    *surface = nullptr;
    return DDERR_NOTFOUND;
  }
  found->AddRef();
  *surface = found;
  return DD_OK;
}

HRESULT Surface::GetCaps(LPDDSCAPS2 out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = caps;
  return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT out) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::GetPixelFormat")) return f;
  if (!out) return DDERR_INVALIDPARAMS;
  *out = format;
  return DD_OK;
}

// The structure is cleared first, so nothing the caller put in it survives, and Lock has to add
// its own fields after this call. A render target reports the packed pitch that Lock uses, for
// example 640 * 2 = 1280 bytes.
HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  memset(desc, 0, sizeof(*desc));
  desc->dwSize = sizeof(*desc);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_PITCH;
  desc->dwWidth = static_cast<DWORD>(width);
  desc->dwHeight = static_cast<DWORD>(height);
  desc->lPitch = kind == SurfaceKind::Memory ? pitch : width * BytesPerPixel();
  desc->ddpfPixelFormat = format;
  desc->ddsCaps = caps;
  if (kind == SurfaceKind::Primary && backBuffer) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = 1;
  }
  return DD_OK;
}

// Surfaces are never lost here.
HRESULT Surface::IsLost() { return DD_OK; }
HRESULT Surface::Restore() {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::Restore")) return f;
  return DD_OK;
}

// Hands out host memory until Unlock. Memory surfaces give their real pixels, render targets a
// copy read back from OpenGL. All checks come before `locked` is set, so a failed call leaves the
// surface unlocked.
HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::Lock")) return f;
  if (!desc) return DDERR_INVALIDPARAMS;
  if (locked) return DDERR_SURFACEBUSY;
  if (kind == SurfaceKind::ZBuffer) return DDERR_CANTLOCKSURFACE;
  RECT r = {0, 0, width, height};
  if (rect) {
    if (!RectValid(*rect, width, height)) return DDERR_INVALIDRECT;
    r = *rect;
  }
  uint8_t* base;
  int rowBytes;
  if (IsRenderTarget()) {
    if (!target) return DDERR_SURFACELOST;
    FlushDeviceFor(this);
    // The whole surface is read even for a small rectangle, because Unlock writes the whole buffer
    // back and the part outside must still be right.
    lockBuffer.resize(static_cast<size_t>(width) * height * 2);
    ReadColorTarget(target, lockBuffer.data());
    base = lockBuffer.data();
    rowBytes = width * 2;
  } else {
    // Gathered primitives may use this texture, so they are drawn before its pixels can change. A
    // read-only lock changes nothing and needs no flush.
    if (!(flags & DDLOCK_READONLY)) FlushDeviceFor(this);
    base = pixels.data();
    rowBytes = pitch;
  }
  locked = true;
  lockFlags = flags;
  // This clears the caller's structure, so the pointer and pitch are filled in afterwards.
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lPitch = rowBytes;
  // Points at the rectangle's top left pixel. With a pitch of 1280 and 2 bytes per pixel, left 10
  // and top 2 give an offset of 2 * 1280 + 20 = 2580.
  desc->lpSurface = base + static_cast<size_t>(r.top) * rowBytes +
                    static_cast<size_t>(r.left) * BytesPerPixel();
  return DD_OK;
}

// Ignores the rectangle and treats the whole surface as changed. A read-only lock skips the write
// back and the version count, so changes made under it to a render target's copy are lost.
HRESULT Surface::Unlock(LPRECT) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::Unlock")) return f;
  if (!locked) return DDERR_NOTLOCKED;
  locked = false;
  if (lockFlags & DDLOCK_READONLY) return DD_OK;
  if (IsRenderTarget()) {
    if (target) WriteColorTarget(target, lockBuffer.data());
  } else {
    // TextureForDrawing compares this count with the one it last uploaded.
    version++;
  }
  return DD_OK;
}

// For a memory surface this is the live storage and `scratch` stays unused. For a render target it
// points into `scratch`, which must therefore outlive it, and changes reach OpenGL only when the
// same vector is given to HostPixelsChanged.
uint8_t* Surface::HostPixels(std::vector<uint8_t>& scratch, int* rowBytes) {
  if (IsRenderTarget()) {
    scratch.resize(static_cast<size_t>(width) * height * 2);
    ReadColorTarget(target, scratch.data());
    *rowBytes = width * 2;
    return scratch.data();
  }
  *rowBytes = pitch;
  return pixels.data();
}

void Surface::HostPixelsChanged(const std::vector<uint8_t>& scratch) {
  if (IsRenderTarget())
    WriteColorTarget(target, scratch.data());
  else
    version++;
}

// Handles a colour fill or a plain copy with optional stretching. There is no clipping: a
// rectangle that leaves its surface is an error. Fills of render targets run in OpenGL, while
// copies go through host memory and so read back any render target involved.
HRESULT Surface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                     DWORD flags, LPDDBLTFX fx) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::Blt")) return f;
  if (locked) return DDERR_SURFACEBUSY;
  if (kind == SurfaceKind::ZBuffer) return DDERR_UNSUPPORTED;
  if (IsRenderTarget() && !target) return DDERR_SURFACELOST;
  RECT dr = {0, 0, width, height};
  if (destRect) {
    if (!RectValid(*destRect, width, height)) return DDERR_INVALIDRECT;
    dr = *destRect;
  }
  const DWORD waitFlags = DDBLT_WAIT | DDBLT_ASYNC | DDBLT_DONOTWAIT;
  if (flags & DDBLT_COLORFILL) {
    // A fill may be combined with the wait flags only.
    if (!fx || (flags & ~(waitFlags | DDBLT_COLORFILL))) return DDERR_INVALIDPARAMS;
    FlushDeviceFor(this);
    if (dr.right <= dr.left || dr.bottom <= dr.top) return DD_OK;
    if (IsRenderTarget()) {
      // A render target is 5-6-5, so just the low 16 bits of the fill colour count.
      FillColorTarget(target, dr, static_cast<uint16_t>(fx->dwFillColor));
      return DD_OK;
    }
    int bpp = BytesPerPixel();
    for (LONG y = dr.top; y < dr.bottom; y++) {
      uint8_t* row = pixels.data() + static_cast<size_t>(y) * pitch;
      // Copies the first 2 or 4 bytes of the colour, which on a little-endian machine are its low
      // bits.
      for (LONG x = dr.left; x < dr.right; x++) memcpy(row + x * bpp, &fx->dwFillColor, bpp);
    }
    version++;
    return DD_OK;
  }
  // Whatever asks for more than a copy, such as a colour key or an effect, is refused and not
  // ignored.
  if (flags & ~waitFlags) return DDERR_UNSUPPORTED;
  if (!IsLiveSurface(source)) return DDERR_INVALIDPARAMS;
  auto* src = static_cast<Surface*>(source);
  if (src->locked) return DDERR_SURFACEBUSY;
  if (src->kind == SurfaceKind::ZBuffer || (src->IsRenderTarget() && !src->target))
    return DDERR_INVALIDPARAMS;
  // Pixels are copied as raw bytes, so both surfaces must share one layout.
  if (!FormatsMatch(format, src->format)) return DDERR_INVALIDPIXELFORMAT;
  RECT sr = {0, 0, src->width, src->height};
  if (sourceRect) {
    if (!RectValid(*sourceRect, src->width, src->height)) return DDERR_INVALIDRECT;
    sr = *sourceRect;
  }
  // Primitives still waiting may draw into either surface or use it as a texture, and they must do
  // so before this copy reads or changes pixels.
  FlushDeviceFor(this);
  FlushDeviceFor(src);
  int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return DD_OK;
  std::vector<uint8_t> srcScratch, dstScratch;
  int srcRow = 0, dstRow = 0;
  const uint8_t* sp = src->HostPixels(srcScratch, &srcRow);
  // Copy the source first: it may be this surface.
  std::vector<uint8_t> copy(static_cast<size_t>(sw) * sh * BytesPerPixel());
  int bpp = BytesPerPixel();
  for (int y = 0; y < sh; y++)
    memcpy(copy.data() + static_cast<size_t>(y) * sw * bpp,
           sp + static_cast<size_t>(sr.top + y) * srcRow + static_cast<size_t>(sr.left) * bpp,
           static_cast<size_t>(sw) * bpp);
  // A render target is read back in full even though part of it is about to be replaced, since
  // HostPixelsChanged writes all of it.
  uint8_t* dp = HostPixels(dstScratch, &dstRow);
  // Nearest-texel stretch.
  for (int y = 0; y < dh; y++) {
    // Maps each destination row to a source row, rounding down: stretching 2 rows to 4 takes rows
    // 0, 0, 1, 1, and shrinking 4 to 2 takes rows 0 and 2. The result stays below sh because y is
    // below dh.
    int syy = static_cast<int>(static_cast<int64_t>(y) * sh / dh);
    uint8_t* row = dp + static_cast<size_t>(dr.top + y) * dstRow + static_cast<size_t>(dr.left) * bpp;
    const uint8_t* srow = copy.data() + static_cast<size_t>(syy) * sw * bpp;
    if (dw == sw) {
      memcpy(row, srow, static_cast<size_t>(dw) * bpp);
    } else {
      for (int x = 0; x < dw; x++) {
        int sx = static_cast<int>(static_cast<int64_t>(x) * sw / dw);
        memcpy(row + x * bpp, srow + sx * bpp, bpp);
      }
    }
  }
  HostPixelsChanged(dstScratch);
  return DD_OK;
}

// Works out the destination from the source rectangle's size and leaves the checking to Blt, so a
// copy that would cross an edge fails with DDERR_INVALIDRECT. Failures queued for Blt reach this
// call as well.
HRESULT Surface::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                         DWORD flags) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::BltFast")) return f;
  if (!IsLiveSurface(source)) return DDERR_INVALIDPARAMS;
  if (flags & ~DDBLTFAST_WAIT) return DDERR_UNSUPPORTED;
  auto* src = static_cast<Surface*>(source);
  RECT sr = {0, 0, src->width, src->height};
  if (sourceRect) sr = *sourceRect;
  RECT dr = {static_cast<LONG>(x), static_cast<LONG>(y),
             static_cast<LONG>(x) + (sr.right - sr.left),
             static_cast<LONG>(y) + (sr.bottom - sr.top)};
  return Blt(&dr, source, &sr, DDBLT_WAIT, nullptr);
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7, DWORD) {
  if (HRESULT f = TakeFailure("IDirectDrawSurface7::Flip")) return f;
  if (kind != SurfaceKind::Primary || !backBuffer) return DDERR_NOTFLIPPABLE;
  if (locked || backBuffer->locked) return DDERR_SURFACEBUSY;
  if (!target || !backBuffer->target) return DDERR_SURFACELOST;
  // Must come before the swap, or the last primitives of the frame would land in the target that
  // is no longer shown.
  FlushDeviceFor(backBuffer);
  // Only the target pointers change hands. The game's surface pointers stay valid, and the back
  // buffer now holds the previous front image. Attached Z-buffers stay with their surfaces.
  std::swap(target, backBuffer->target);
  Present(target);
  return DD_OK;
}

HRESULT Surface::GetDDInterface(LPVOID* directDraw) {
  if (!directDraw) return DDERR_INVALIDPARAMS;
  if (!gDisplay.directDraw) return DDERR_INVALIDOBJECT;
  // The caller receives a reference that it must release.
  DirectDrawAddRef(gDisplay.directDraw);
  *directDraw = DirectDrawInterface(gDisplay.directDraw);
  return DD_OK;
}

// `version` starts at 1 and `textureVersion` at 0, so the first call always uploads; later calls
// return at once until a lock, fill or blit has raised the version. An upload leaves the texture
// bound to unit 0.
GLuint Surface::TextureForDrawing() {
  if (kind != SurfaceKind::Memory || !GlReady()) return 0;
  if (!texture) glGenTextures(1, &texture);
  if (textureVersion == version) return texture;
  if (UploadPacked1555(this)) {
    textureVersion = version;
    return texture;
  }
  // Convert whatever the surface's format is to 8-bit channels.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  // A format without the alpha flag gets mask 0, which the loop below turns into an opaque 255.
  const uint32_t masks[4] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask,
                             (format.dwFlags & DDPF_ALPHAPIXELS) ? format.dwRGBAlphaBitMask : 0};
  int shifts[4], bits[4];
  for (int c = 0; c < 4; c++) {
    shifts[c] = MaskShift(masks[c]);
    bits[c] = MaskBits(masks[c]);
  }
  int bpp = BytesPerPixel();
  for (int y = 0; y < height; y++) {
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * pitch;
    uint8_t* out = rgba.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; x++) {
      uint32_t p = 0;
      // memcpy avoids misaligned reads and fills the low bytes of p on a little-endian machine.
      // For a 4-4-4-4 pixel 0xF80F with red mask 0x0F00, the shift is 8 and the value 8, which
      // Expand turns into (8 * 255 + 7) / 15 = 136.
      memcpy(&p, row + x * bpp, bpp);
      for (int c = 0; c < 4; c++)
        out[x * 4 + c] = masks[c] ? Expand((p & masks[c]) >> shifts[c], bits[c]) : 255;
    }
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.data());
  // There is just level 0, so the texture must say so to be complete under a mipmapping filter.
  // The filters themselves come from the sampler object, which has no setting for the highest
  // level.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  textureVersion = version;
  return texture;
}

// ---------------------------------------------------------------------------------------------
// The DirectDraw object.

class DirectDraw final : public IDirectDraw7 {
 public:
  HRESULT QueryInterface(REFIID iid, LPVOID* object) override {
    if (HRESULT f = TakeFailure("IDirectDraw7::QueryInterface")) return f;
    if (!object) return E_POINTER;
    if (iid == IID_IDirectDraw7) {
      AddRef();
      *object = static_cast<IDirectDraw7*>(this);
      return S_OK;
    }
    if (iid == IID_IDirect3D7) {
      *object = CreateDirect3D(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++mRefs; }
  // The last release ends the whole display: the context goes even if surfaces are still held.
  ULONG Release() override {
    if (mRefs == 0) return 0;
    if (--mRefs > 0) return mRefs;
    gDisplay.directDraw = nullptr;
    // Surfaces still alive lose their OpenGL storage with the context.
    DestroyContext();
    // A following display object starts afresh and has to set the cooperative level again before
    // it can set a mode or create a primary surface.
    gDisplay.windowHandle = nullptr;
    gDisplay.cooperativeFlags = 0;
    gDisplay.modeWidth = gDisplay.modeHeight = 0;
    delete this;
    return 0;
  }

  HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface,
                        IUnknown* outer) override;

  // The flags and the filter description are ignored. Each description is a local of the loop, so
  // the callback must copy what it wants to keep.
  HRESULT EnumDisplayModes(DWORD, LPDDSURFACEDESC2, LPVOID context,
                           LPDDENUMMODESCALLBACK2 callback) override {
    if (HRESULT f = TakeFailure("IDirectDraw7::EnumDisplayModes")) return f;
    if (!callback) return DDERR_INVALIDPARAMS;
    for (const auto& m : kModes) {
      DDSURFACEDESC2 desc = ModeDesc(m[0], m[1]);
      if (callback(&desc, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
  }

  // Either pointer may be null. Both structures receive the same answer, as there is no separate
  // software emulation to describe.
  HRESULT GetCaps(LPDDCAPS driverCaps, LPDDCAPS helCaps) override {
    if (HRESULT f = TakeFailure("IDirectDraw7::GetCaps")) return f;
    for (LPDDCAPS caps : {driverCaps, helCaps}) {
      if (!caps) continue;
      memset(caps, 0, sizeof(*caps));
      caps->dwSize = sizeof(*caps);
      caps->dwCaps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_BLTCOLORFILL;
      caps->dwCaps2 = DDCAPS2_FLIPNOVSYNC;
      caps->dwZBufferBitDepths = DDBD_16 | DDBD_24 | DDBD_32;
      caps->dwVidMemTotal = kVideoMemory;
      caps->dwVidMemFree = kVideoMemory;
      caps->ddsCaps.dwCaps = DDSCAPS_BACKBUFFER | DDSCAPS_COMPLEX | DDSCAPS_FLIP |
                             DDSCAPS_FRONTBUFFER | DDSCAPS_OFFSCREENPLAIN |
                             DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_TEXTURE |
                             DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY | DDSCAPS_ZBUFFER;
    }
    return DD_OK;
  }

  // Reports a size of 0 by 0 until SetDisplayMode has succeeded.
  HRESULT GetDisplayMode(LPDDSURFACEDESC2 desc) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = ModeDesc(gDisplay.modeWidth, gDisplay.modeHeight);
    return DD_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    if (HRESULT f = TakeFailure("IDirectDraw7::SetCooperativeLevel")) return f;
    Display& d = gDisplay;
    bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    // Exclusive and full-screen flags must come together; either one alone is refused, and without
    // them the normal flag is required.
    if (exclusive != ((flags & DDSCL_FULLSCREEN) != 0)) return DDERR_INVALIDPARAMS;
    if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    // A normal level without a window is accepted but changes nothing, so no context exists after
    // it.
    if (!window) return exclusive ? DDERR_INVALIDPARAMS : DD_OK;
    SDL_Window* sdlWindow = Win32_GetSDLWindow(window);
    if (!sdlWindow) return DDERR_INVALIDPARAMS;
    // The context stays with the window it was made on. Repeated calls for that window only update
    // the flags.
    if (d.context && d.window != sdlWindow) return DDERR_EXCLUSIVEMODEALREADYSET;
    if (!d.context) {
      if (HRESULT hr = CreateContext(sdlWindow)) return hr;
    }
    d.windowHandle = window;
    d.cooperativeFlags = flags;
    // The test answer is returned after the level has taken effect, unlike a failure queued for
    // TakeFailure, which returns before anything is done.
    HRESULT answer = gCooperativeAnswer;
    gCooperativeAnswer = DD_OK;
    return answer;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD,
                         DWORD) override {
    if (HRESULT f = TakeFailure("IDirectDraw7::SetDisplayMode")) return f;
    Display& d = gDisplay;
    if (!(d.cooperativeFlags & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
    // Only 16-bit modes exist here.
    if (bitsPerPixel != 16) return DDERR_INVALIDMODE;
    // Any size in this range is taken, not just those listed in kModes.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) return DDERR_INVALIDMODE;
    d.modeWidth = static_cast<int>(width);
    d.modeHeight = static_cast<int>(height);
    // Read again at each mode change, so a new choice takes effect with the next call. The primary
    // surface copies the mode's size when it is created and does not follow later changes.
    d.fullScreen = WantFullScreen();
    ResizeWindow(d.modeWidth, d.modeHeight);
    return DD_OK;
  }

  // The window and the recorded mode stay as they are.
  HRESULT RestoreDisplayMode() override { return DD_OK; }
  HRESULT WaitForVerticalBlank(DWORD, HANDLE) override { return DD_OK; }

  HRESULT GetAvailableVidMem(LPDDSCAPS2, LPDWORD total, LPDWORD free) override {
    if (HRESULT f = TakeFailure("IDirectDraw7::GetAvailableVidMem")) return f;
    if (!total && !free) return DDERR_INVALIDPARAMS;
    if (total) *total = kVideoMemory;
    if (free) *free = kVideoMemory;
    return DD_OK;
  }

  HRESULT RestoreAllSurfaces() override {
    if (HRESULT f = TakeFailure("IDirectDraw7::RestoreAllSurfaces")) return f;
    return DD_OK;
  }
  HRESULT TestCooperativeLevel() override { return DD_OK; }

  HRESULT GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 id, DWORD) override {
    if (HRESULT f = TakeFailure("IDirectDraw7::GetDeviceIdentifier")) return f;
    if (!id) return DDERR_INVALIDPARAMS;
    memset(id, 0, sizeof(*id));
    // A name that has been found is kept, so the hidden window is normally opened once at most. If
    // probing fails the name stays empty and the next call tries again.
    if (gDisplay.renderer.empty()) gDisplay.renderer = ProbeRenderer();
    snprintf(id->szDriver, sizeof(id->szDriver), "%s", "opengl");
    snprintf(id->szDescription, sizeof(id->szDescription), "%s",
             gDisplay.renderer.empty() ? "OpenGL display adapter" : gDisplay.renderer.c_str());
    return DD_OK;
  }

  HRESULT FlipToGDISurface() override { return DD_OK; }

 private:
  // Rows are described as packed 16-bit pixels, so a 640-wide mode has a pitch of 1280. The
  // refresh rate is flagged as present and stays 0 from the initialisation.
  static DDSURFACEDESC2 ModeDesc(int width, int height) {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.lPitch = width * 2;
    desc.ddpfPixelFormat = Format565();
    return desc;
  }

  ULONG mRefs = 1;
};

// The capabilities choose one of three paths, tested in this order: primary surface with optional
// back buffer, Z-buffer, and otherwise a memory surface. The caller owns the single reference of
// the result. The output is cleared once the arguments have passed the first checks.
HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* out,
                                  IUnknown* outer) {
  if (HRESULT f = TakeFailure("IDirectDraw7::CreateSurface")) return f;
  if (!desc || !out || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (outer) return CLASS_E_NOAGGREGATION;
  *out = nullptr;
  Display& d = gDisplay;
  DDSCAPS2 caps = {};
  if (desc->dwFlags & DDSD_CAPS) caps = desc->ddsCaps;

  if (caps.dwCaps & DDSCAPS_PRIMARYSURFACE) {
    if (!d.context) return DDERR_NOCOOPERATIVELEVELSET;
    if (d.primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    int w = d.modeWidth, h = d.modeHeight;
    // Without a display mode, as in a normal window, the surface takes the window's current size.
    if (w == 0 || h == 0) SDL_GetWindowSize(d.window, &w, &h);
    bool flipping = (caps.dwCaps & DDSCAPS_FLIP) != 0;
    if (flipping) {
      if (!(caps.dwCaps & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) ||
          desc->dwBackBufferCount == 0)
        return DDERR_INVALIDCAPS;
      // One back buffer is what the game asks for and all that is offered.
      if (desc->dwBackBufferCount != 1) return DDERR_UNSUPPORTED;
    }
    // Both targets are made before any Surface object, so running out of memory leaves nothing
    // registered in gDisplay.
    ColorTarget* front = CreateColorTarget(w, h);
    if (!front) return DDERR_OUTOFVIDEOMEMORY;
    ColorTarget* back = nullptr;
    if (flipping) {
      back = CreateColorTarget(w, h);
      if (!back) {
        DestroyColorTarget(front);
        return DDERR_OUTOFVIDEOMEMORY;
      }
    }
    DDSCAPS2 pcaps = caps;
    pcaps.dwCaps |= DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE | DDSCAPS_VIDEOMEMORY |
                    DDSCAPS_LOCALVIDMEM;
    auto* primary = new Surface(SurfaceKind::Primary, w, h, Format565(), pcaps);
    primary->target = front;
    if (back) {
      DDSCAPS2 bcaps = {};
      bcaps.dwCaps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY |
                     DDSCAPS_LOCALVIDMEM | (caps.dwCaps & DDSCAPS_3DDEVICE);
      auto* b = new Surface(SurfaceKind::BackBuffer, w, h, Format565(), bcaps);
      b->target = back;
      // The back buffer's first reference belongs to the chain: the caller receives the primary
      // alone and reaches the other through GetAttachedSurface.
      b->chainOwner = primary;
      primary->backBuffer = b;
    }
    d.primary = primary;
    // Fresh targets start black.
    RECT all = {0, 0, w, h};
    FillColorTarget(front, all, 0);
    if (back) FillColorTarget(back, all, 0);
    *out = primary;
    return DD_OK;
  }

  if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  int w = static_cast<int>(desc->dwWidth), h = static_cast<int>(desc->dwHeight);
  // The unsigned originals are tested, so a huge value cannot slip through as a negative int. The
  // limit also bounds memory: 16384 * 4 bytes * 16384 rows is 1 GiB.
  if (desc->dwWidth < 1 || desc->dwHeight < 1 || desc->dwWidth > 16384 ||
      desc->dwHeight > 16384)
    return DDERR_INVALIDPARAMS;

  if (caps.dwCaps & DDSCAPS_ZBUFFER) {
    // The depth storage is an OpenGL renderbuffer, so a context is needed, which memory surfaces
    // can do without.
    if (!d.context) return DDERR_NOCOOPERATIVELEVELSET;
    int bits = 0;
    bool stencil = false;
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
      const DDPIXELFORMAT& pf = desc->ddpfPixelFormat;
      if (!(pf.dwFlags & DDPF_ZBUFFER)) return DDERR_INVALIDPIXELFORMAT;
      bits = static_cast<int>(pf.dwZBufferBitDepth);
      stencil = (pf.dwFlags & DDPF_STENCILBUFFER) && pf.dwStencilBitDepth > 0;
    } else if (desc->dwFlags & DDSD_ZBUFFERBITDEPTH) {
      bits = static_cast<int>(desc->dwMipMapCount);  // the old depth field shares this place
    }
    // The bit count includes the stencil, so 32 with a stencil means 24 + 8, while 32 without one
    // selects floating-point depth. If the description gave no depth at all, the count is still 0
    // and is refused here.
    GLenum internal;
    if (stencil && bits == 32)
      internal = GL_DEPTH24_STENCIL8;
    else if (bits == 16)
      internal = GL_DEPTH_COMPONENT16;
    else if (bits == 24)
      internal = GL_DEPTH_COMPONENT24;
    else if (bits == 32)
      internal = GL_DEPTH_COMPONENT32F;
    else
      return DDERR_INVALIDPIXELFORMAT;
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, internal, w, h);
    DDPIXELFORMAT pf = {};
    pf.dwSize = sizeof(pf);
    pf.dwFlags = DDPF_ZBUFFER | (stencil ? DDPF_STENCILBUFFER : 0);
    pf.dwZBufferBitDepth = static_cast<DWORD>(bits);
    pf.dwStencilBitDepth = stencil ? 8 : 0;
    // 16 bits give 0xFFFF and 24 bits 0xFFFFFF. A full 32 bits is handled apart because shifting a
    // 32-bit value by 32 is undefined.
    pf.dwZBitMask = bits >= 32 && !stencil ? 0xFFFFFFFFu : ((1u << (stencil ? 24 : bits)) - 1);
    DDSCAPS2 zcaps = caps;
    if (!(zcaps.dwCaps & DDSCAPS_SYSTEMMEMORY)) zcaps.dwCaps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    auto* z = new Surface(SurfaceKind::ZBuffer, w, h, pf, zcaps);
    z->depthRenderbuffer = rb;
    z->depthBits = bits;
    z->stencil = stencil;
    *out = z;
    return DD_OK;
  }

  // Textures and off-screen surfaces: pixels in host memory.
  DDPIXELFORMAT pf = Format565();
  if (desc->dwFlags & DDSD_PIXELFORMAT) {
    pf = desc->ddpfPixelFormat;
    // Pixels are therefore 2 or 4 bytes wide, which the copying and converting code relies on.
    if (!(pf.dwFlags & DDPF_RGB) || (pf.dwRGBBitCount != 16 && pf.dwRGBBitCount != 32))
      return DDERR_INVALIDPIXELFORMAT;
    pf.dwSize = sizeof(pf);
  }
  DDSCAPS2 mcaps = caps;
  if (!(mcaps.dwCaps & (DDSCAPS_TEXTURE | DDSCAPS_OFFSCREENPLAIN)))
    mcaps.dwCaps |= DDSCAPS_OFFSCREENPLAIN;
  if (!(mcaps.dwCaps & DDSCAPS_SYSTEMMEMORY)) mcaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
  auto* s = new Surface(SurfaceKind::Memory, w, h, pf, mcaps);
  // Rows are rounded up to a multiple of 4 bytes: 3 pixels of 16 bits take 6 bytes, and (6 + 3) &
  // ~3 gives 8. Code that walks the pixels has to step by the pitch and not by the width.
  s->pitch = (w * static_cast<int>(pf.dwRGBBitCount / 8) + 3) & ~3;
  s->pixels.assign(static_cast<size_t>(s->pitch) * h, 0);
  *out = s;
  return DD_OK;
}

// The header only declares the DirectDraw class, so other sources count references and get the
// interface through these functions.
void DirectDrawAddRef(DirectDraw* directDraw) { directDraw->AddRef(); }
void DirectDrawRelease(DirectDraw* directDraw) { directDraw->Release(); }
IDirectDraw7* DirectDrawInterface(DirectDraw* directDraw) { return directDraw; }

}  // namespace qvdd

using namespace qvdd;

// Requires the DirectDraw 7 interface and hands over the object's first reference. No window or
// context is touched yet; that waits for SetCooperativeLevel.
HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* directDraw, REFIID iid, IUnknown* outer) {
  if (HRESULT f = TakeFailure("DirectDrawCreateEx")) return f;
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(iid == IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
  static const GUID primaryGuid = {};
  // A GUID is only checked against the displays on offer. A secondary one leads to the same kind
  // of object as the primary.
  if (guid && !(*guid == primaryGuid)) {
    bool known = false;
    for (int i = 0; i < gExtraDisplays; i++)
      if (*guid == SecondaryDisplayGuid(i)) known = true;
    if (!known) return DDERR_INVALIDPARAMS;
  }
  // One display object at a time: it owns the one OpenGL context.
  if (gDisplay.directDraw) return DDERR_DIRECTDRAWALREADYCREATED;
  // SDL's video part is started only if the program has not done so already, and releasing the
  // display object does not stop it.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "display: no video: %s\n", SDL_GetError());
    return DDERR_NODIRECTDRAWHW;
  }
  auto* dd = new DirectDraw;
  gDisplay.directDraw = dd;
  *directDraw = static_cast<IDirectDraw7*>(dd);
  return DD_OK;
}

// The primary display comes first with a null GUID, which DirectDrawCreateEx accepts as the
// primary. Secondary displays follow only when the flag asks for them, and a callback that returns
// zero ends the listing. The strings are local buffers, valid only during the callback.
HRESULT WINAPI DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context,
                                      DWORD flags) {
  if (HRESULT f = TakeFailure("DirectDrawEnumerateExA")) return f;
  if (!callback) return DDERR_INVALIDPARAMS;
  char description[] = "Primary Display Driver";
  char name[] = "display";
  if (!callback(nullptr, description, name, context, nullptr)) return DD_OK;
  if (!(flags & DDENUM_ATTACHEDSECONDARYDEVICES)) return DD_OK;
  for (int i = 0; i < gExtraDisplays; i++) {
    GUID g = SecondaryDisplayGuid(i);
    char text[64], dev[32];
    snprintf(text, sizeof(text), "Secondary Display Driver %d", i + 1);
    // Numbering continues after the primary, so the first secondary driver is "display2" although
    // its description says 1.
    snprintf(dev, sizeof(dev), "display%d", i + 2);
    if (!callback(&g, text, dev, context, nullptr)) break;
  }
  return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Set-up choices and test hooks.

void DDraw_SetFullScreen(int fullScreen) { gFullScreenChoice = fullScreen ? 1 : 0; }

// Adds to the queue, so repeated calls pile up failures. The name must match in full, for example
// "IDirectDraw7::CreateSurface"; a misspelt one stays queued without effect until
// DDraw_ClearFailures.
void DDraw_FailNextCall(const char* call, HRESULT result, int skip) {
  Failures().push_back({call, result, skip});
}
void DDraw_ClearFailures() {
  Failures().clear();
  gCooperativeAnswer = DD_OK;
}
void DDraw_AnswerNextCooperativeLevel(HRESULT result) { gCooperativeAnswer = result; }

// A negative count just empties the list and does not read `depths`. A count of 0 stores the
// single entry -1, which keeps "no depths" distinct from the empty list.
void DDraw_SetZBufferDepths(const int* depths, int count) {
  gZBufferDepths.clear();
  if (count < 0) return;
  gZBufferDepths.assign(depths, depths + count);
  if (count == 0) gZBufferDepths.push_back(-1);  // marks "none at all"
}

// Negative numbers become 0, which offers no extras.
void DDraw_SetExtraDevices(int extraDisplays, int extraDevices) {
  gExtraDisplays = std::max(0, extraDisplays);
  gExtraDevices = std::max(0, extraDevices);
}

// Counts pictures that really reached the window; a Flip whose Present returned early is not
// included.
int DDraw_PresentCount() { return gDisplay.presents; }

// Both pointers must be valid. The size reads 0 by 0 while no window has a context.
void DDraw_GetWindowSize(int* width, int* height) {
  *width = *height = 0;
  if (gDisplay.window) SDL_GetWindowSize(gDisplay.window, width, height);
}
