// Inside the display layer only: the shared state of the display objects.
//
// How the objects are held on OpenGL:
// - One OpenGL 3.3 core context on the game window, made when the cooperative level is set.
// - The primary surface and its back buffer each own a colour target: a 5-6-5 renderbuffer in
//   a framebuffer object, stored top row first (OpenGL row 0 is the surface's row 0), so a
//   read back with GL_UNSIGNED_SHORT_5_6_5 is already in the surface's row order. Flip swaps
//   the two targets and shows the new front one, turned the right way up and scaled to the
//   window.
// - A Z-buffer is a depth renderbuffer; attached to the back buffer, it becomes the depth
//   attachment of whichever colour target the back buffer holds when the device draws.
// - Textures and off-screen surfaces live in host memory; a texture is copied to an OpenGL
//   texture when the device first draws with it after a change.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ddraw/d3d.h"
#include "platform/ddraw/glfuncs.h"

struct SDL_Window;

namespace qvdd {

class Surface;
class Device;
class DirectDraw;

struct ColorTarget {
  GLuint renderbuffer = 0;
  GLuint framebuffer = 0;
  GLuint depthAttached = 0;  // depth renderbuffer currently attached to the framebuffer
  int width = 0, height = 0;
};

// What the fragment shader computes, fixed when it is compiled so that the shader holds no
// branch on state: the stage-0 colour and alpha operations and arguments (D3DTOP_, D3DTA_),
// the alpha test's comparison (D3DCMP_ALWAYS when the test is off), whether a texture is bound
// and whether shading is flat. Fields that the operation does not read are 0, so that states
// which draw alike share one program.
struct ShaderKey {
  uint8_t colorOp = 0, colorArg1 = 0, colorArg2 = 0;
  uint8_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
  uint8_t alphaFunc = 0;
  bool texture = false, flat = false;
  uint64_t Packed() const {
    return uint64_t(colorOp) | uint64_t(colorArg1) << 8 | uint64_t(colorArg2) << 16 |
           uint64_t(alphaOp) << 24 | uint64_t(alphaArg1) << 32 | uint64_t(alphaArg2) << 40 |
           uint64_t(alphaFunc) << 48 | uint64_t(texture) << 56 | uint64_t(flat) << 57;
  }
};

// The key of a stage-0 state as the shader reads it.
ShaderKey MakeShaderKey(DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp,
                        DWORD alphaArg1, DWORD alphaArg2, DWORD alphaFunc, bool texture,
                        bool flat);

// A linked program of one shader key, with its uniforms and the values last given to them.
struct ShaderProgram {
  GLuint program = 0;
  GLint uInvSize = -1, uFactor = -1, uAlphaRef = -1;
  float invSize[2] = {0, 0};
  DWORD factor = 0;
  DWORD alphaRef = 0;
  bool set = false;  // uniforms not yet given
};

// The program of a shader key, compiled and linked on first use; nullptr when it cannot be.
ShaderProgram* ProgramFor(const ShaderKey& key);

struct Display {
  DirectDraw* directDraw = nullptr;
  SDL_Window* window = nullptr;
  void* context = nullptr;  // SDL_GLContext
  bool glReady = false;
  HWND windowHandle = nullptr;
  DWORD cooperativeFlags = 0;
  int modeWidth = 0, modeHeight = 0;
  bool fullScreen = false;
  std::string renderer;
  GLint maxTextureSize = 0;
  // Drawing resources shared by every device: the vertex shader, one program per shader key
  // (made on first use), and the vertex buffer that batches stream into.
  GLuint vertexShader = 0, vertexArray = 0, vertexBuffer = 0, sampler = 0;
  std::unordered_map<uint64_t, ShaderProgram> programs;
  size_t vertexBufferBytes = 0;  // size of the vertex buffer's storage
  size_t vertexBufferUsed = 0;   // bytes written since the storage was last renewed
  // Staging for writing host pixels back into a colour target.
  GLuint uploadTexture = 0, uploadFramebuffer = 0;
  int uploadWidth = 0, uploadHeight = 0;
  Surface* primary = nullptr;
  Device* device = nullptr;  // the live device, if any
  std::set<Surface*> surfaces;
  int presents = 0;
};

extern Display gDisplay;

// True while OpenGL calls may be made.
inline bool GlReady() { return gDisplay.glReady; }

// An injected failure for this call, or 0.
HRESULT TakeFailure(const char* call);

// The usual 5-6-5 format of the display and its render targets.
DDPIXELFORMAT Format565();
// Colour target management.
ColorTarget* CreateColorTarget(int width, int height);
void DestroyColorTarget(ColorTarget* target);
// Reads a colour target into rows of width * 2 bytes (top row first), and writes it back.
void ReadColorTarget(const ColorTarget* target, uint8_t* pixels);
void WriteColorTarget(const ColorTarget* target, const uint8_t* pixels);
// Fills a rectangle of a colour target with a 5-6-5 colour, exactly.
void FillColorTarget(const ColorTarget* target, const RECT& rect, uint16_t colour);
// (The device sets every OpenGL state it needs before each batch, so the fills, blits and
// presentations above may leave any state behind.)

enum class SurfaceKind { Primary, BackBuffer, ZBuffer, Memory };

class Surface final : public IDirectDrawSurface7 {
 public:
  Surface(SurfaceKind kind, int width, int height, const DDPIXELFORMAT& format,
          const DDSCAPS2& caps);

  HRESULT QueryInterface(REFIID iid, LPVOID* object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
              LPDDBLTFX fx) override;
  HRESULT BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                  DWORD flags) override;
  HRESULT DeleteAttachedSurface(DWORD flags, LPDIRECTDRAWSURFACE7 surface) override;
  HRESULT Flip(LPDIRECTDRAWSURFACE7 target, DWORD flags) override;
  HRESULT GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface) override;
  HRESULT GetCaps(LPDDSCAPS2 caps) override;
  HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override;
  HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
  HRESULT Restore() override;
  HRESULT Unlock(LPRECT rect) override;
  HRESULT GetDDInterface(LPVOID* directDraw) override;

  // Destroys the surface whatever its count (the flipping chain's back buffer goes with its
  // primary surface).
  void Destroy();
  // Makes the OpenGL texture of a texture surface current with its pixels; 0 when it cannot.
  GLuint TextureForDrawing();
  int BytesPerPixel() const { return static_cast<int>(format.dwRGBBitCount / 8); }
  bool IsRenderTarget() const {
    return kind == SurfaceKind::Primary || kind == SurfaceKind::BackBuffer;
  }

  SurfaceKind kind;
  int width, height;
  DDPIXELFORMAT format;
  DDSCAPS2 caps;
  ULONG refs = 1;
  ColorTarget* target = nullptr;  // primary and back buffer
  Surface* backBuffer = nullptr;  // primary: its back buffer
  Surface* chainOwner = nullptr;  // back buffer: its primary
  Surface* zBuffer = nullptr;     // render targets: the attached Z-buffer
  GLuint depthRenderbuffer = 0;   // Z-buffer
  int depthBits = 0;
  bool stencil = false;
  std::vector<uint8_t> pixels;  // memory surfaces
  int pitch = 0;
  uint32_t version = 1;  // counts changes of a memory surface's pixels
  GLuint texture = 0;
  uint32_t textureVersion = 0;
  bool locked = false;
  DWORD lockFlags = 0;
  std::vector<uint8_t> lockBuffer;  // render targets while locked

 private:
  ~Surface() = default;
  // Host image of the surface for a blit (a render target is read back into `scratch`).
  uint8_t* HostPixels(std::vector<uint8_t>& scratch, int* rowBytes);
  void HostPixelsChanged(const std::vector<uint8_t>& scratch);
};

// Flushes the live device's gathered primitives when they draw into or with this surface.
void FlushDeviceFor(Surface* surface);
// The live device lets go of a surface that is being destroyed.
void DeviceForget(Surface* surface);

bool IsLiveSurface(IDirectDrawSurface7* surface);

// Uploads a 1-5-5-5 texture surface's pixels to its OpenGL texture as they are stored; false
// for any other format (texture_surface.cpp).
bool UploadPacked1555(Surface* surface);

// The Direct3D 7 interface of the DirectDraw object.
IDirect3D7* CreateDirect3D(DirectDraw* directDraw);
void DirectDrawAddRef(DirectDraw* directDraw);
void DirectDrawRelease(DirectDraw* directDraw);
IDirectDraw7* DirectDrawInterface(DirectDraw* directDraw);

// Device and format lists as the enumerations offer them.
extern std::vector<int> gZBufferDepths;
extern int gExtraDisplays;
extern int gExtraDevices;

}  // namespace qvdd
