// Direct3D 7 over OpenGL: the device list, the device, its states and its batched drawing.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ddraw/d3d.h"
#include "platform/ddraw/ddinternal.h"
#include "platform/ddraw/ddstats.h"

// Implements the Direct3D 7 device list and a device that draws screen-space vertices through
// OpenGL. Direct3D describes the devices and creates the single Device, which registers itself in
// gDisplay.device so that FlushDeviceFor and DeviceForget can reach it. Draw does not draw at
// once: it unpacks vertices into mPending, and Flush later binds the target, applies the stored
// states, uploads the vertices and issues one draw. The gathered vertices rely on the states as
// they stand at the flush, so the setters flush before they change a value. Drawing is accepted
// between BeginScene and EndScene.
const GUID IID_IDirect3D7 = {0x51d8a2c3, 0x7e03, 0x4b52, {0x9a, 0x11, 0x2f, 0x63, 0x70, 0x44, 0x03, 0x07}};
const GUID IID_IDirect3DHALDevice = {0x51d8a2e1, 0x7e03, 0x4b52, {0x9a, 0x11, 0x2f, 0x63, 0x70, 0x44, 0x20, 0x01}};
const GUID IID_IDirect3DTnLHalDevice = {0x51d8a2e2, 0x7e03, 0x4b52, {0x9a, 0x11, 0x2f, 0x63, 0x70, 0x44, 0x20, 0x02}};
const GUID IID_IDirect3DRGBDevice = {0x51d8a2e3, 0x7e03, 0x4b52, {0x9a, 0x11, 0x2f, 0x63, 0x70, 0x44, 0x20, 0x03}};

namespace qvdd {

using namespace qvgl;

namespace {

// Texture limits of the hardware device. They decide how the texture table sizes texture
// surfaces and how screen sprites are cut into tiles:
// - any size is allowed (no power of two, not square only): OpenGL 3.3 takes every size, so a
//   texture is uploaded at its own size and is never stretched;
// - 2048 by 2048 at most (less if OpenGL offers less): every picture of the game (the largest
//   are full-screen 640 by 480 images) fits one texture, so sprites are one tile without seams,
//   and it stays a size that every OpenGL 3.3 implementation supports;
// - 1 by 1 at least.
constexpr DWORD kMaxTextureSize = 2048;

// Derives the id of an additional device from the HAL id by replacing the last two bytes; index 0
// ends in 0x30, 0x01. EnumDevices hands these ids out and CreateDevice compares against them, so
// both must keep using this function.
GUID ExtraDeviceGuid(int index) {
  GUID g = IID_IDirect3DHALDevice;
  g.Data4[6] = 0x30;
  g.Data4[7] = static_cast<uint8_t>(index + 1);
  return g;
}

// Both kinds of device get the same drawing abilities; hardware adds just the rasterization and
// video memory flags. The size limits depend on gDisplay.maxTextureSize at the time of the call.
D3DDEVICEDESC7 DeviceDesc(const GUID& guid, bool hardware) {
  D3DDEVICEDESC7 d = {};
  d.dwDevCaps = D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY;
  if (hardware) d.dwDevCaps |= D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_TEXTUREVIDEOMEMORY;
  D3DPRIMCAPS p = {};
  p.dwSize = sizeof(p);
  p.dwMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
  p.dwRasterCaps = D3DPRASTERCAPS_ZTEST;
  p.dwZCmpCaps = D3DPCMPCAPS_ALL;
  p.dwSrcBlendCaps = D3DPBLENDCAPS_ALL;
  p.dwDestBlendCaps = D3DPBLENDCAPS_ALL;
  p.dwAlphaCmpCaps = D3DPCMPCAPS_ALL;
  p.dwShadeCaps = D3DPSHADECAPS_COLORFLATRGB | D3DPSHADECAPS_COLORGOURAUDRGB |
                  D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  p.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA |
                    D3DPTEXTURECAPS_TRANSPARENCY;
  p.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR;
  p.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR |
                           D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_INDEPENDENTUV;
  d.dpcLineCaps = p;
  d.dpcTriCaps = p;
  d.dwDeviceRenderBitDepth = DDBD_16;
  d.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
  // An OpenGL limit of 16384 leaves 2048, a limit of 1024 lowers it to 1024, and 0 counts as not
  // known and leaves 2048.
  DWORD maxSize = kMaxTextureSize;
  if (gDisplay.maxTextureSize > 0 && static_cast<DWORD>(gDisplay.maxTextureSize) < maxSize)
    maxSize = static_cast<DWORD>(gDisplay.maxTextureSize);
  d.dwMinTextureWidth = 1;
  d.dwMinTextureHeight = 1;
  d.dwMaxTextureWidth = maxSize;
  d.dwMaxTextureHeight = maxSize;
  d.dwMaxTextureRepeat = 8192;
  // With no square or power of two rule, a texture 1 high may be as wide as the limit, so the
  // ratio equals the size.
  d.dwMaxTextureAspectRatio = maxSize;
  d.dwMaxAnisotropy = 1;
  d.dvGuardBandLeft = -4096.0f;
  d.dvGuardBandTop = -4096.0f;
  d.dvGuardBandRight = 4095.0f;
  d.dvGuardBandBottom = 4095.0f;
  d.dwFVFCaps = 8;  // texture coordinate sets
  d.dwTextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                      D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X |
                      D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD;
  // One stage, because ApplyState builds the shader key from stage 0 alone.
  d.wMaxTextureBlendStages = 1;
  d.wMaxSimultaneousTextures = 1;
  d.dvMaxVertexW = 1e10f;
  d.deviceGUID = guid;
  return d;
}

// A gathered vertex. The order matters: Draw copies 16 bytes over x to rhw and 8 bytes over u and
// v in one go each, and Upload counts positions in units of this size. The colour is packed with
// alpha in the top byte.
struct Vertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(Vertex) == 28, "batch vertex layout");

// Gathered vertices beyond this are drawn at once. Batches are plain vertex arrays (no index
// range to respect), so the limit only bounds the gathering memory (28 MB); a full primitive
// area of the smallest records stays well below it, so a frame in one state is one draw.
constexpr size_t kBatchLimit = size_t(1) << 20;

// The vertex buffer's storage: batches are written one after another into it, and it is renewed
// (the old storage left to the driver for the draws that still read it) when the next batch does
// not fit, so no write waits for an earlier draw and no frame allocates storage per batch.
constexpr size_t kStreamBytes = size_t(4) << 20;

// Values without a case become GL_ONE. The two BOTH blend modes set source and destination
// together, so ApplyState handles them before it comes here.
GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// The default serves D3DCMP_ALWAYS as well as values outside the list, which therefore pass each
// pixel.
GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The default serves D3DTADDRESS_WRAP and unlisted values.
GLint AddressMode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

class Direct3D;

}  // namespace

// ---------------------------------------------------------------------------------------------

class Device final : public IDirect3DDevice7 {
 public:
  // Takes a reference on the Direct3D object and on the target, which must not be null. The object
  // starts with one reference, which belongs to the caller of CreateDevice.
  Device(IDirect3D7* d3d, const GUID& guid, Surface* target) : mD3D(d3d), mGuid(guid), mTarget(target) {
    mD3D->AddRef();
    mTarget->AddRef();
    memset(mStates, 0, sizeof(mStates));
    memset(mStageStates, 0, sizeof(mStageStates));
    // The defaults of a new device.
    mStates[D3DRENDERSTATE_ZENABLE] = target->zBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    mStates[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    mStates[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    mStates[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    mStates[D3DRENDERSTATE_LASTPIXEL] = TRUE;
    mStates[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    mStates[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    mStates[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    mStates[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    mStates[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    mStates[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    mStates[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFF;
    // Clipping, lighting and vertex colour are not read when drawing; they are stored so that
    // GetRenderState answers with the usual defaults.
    mStates[D3DRENDERSTATE_CLIPPING] = TRUE;
    mStates[D3DRENDERSTATE_LIGHTING] = TRUE;
    mStates[D3DRENDERSTATE_COLORVERTEX] = TRUE;
    for (int s = 0; s < D3DMAXTEXTURESTAGES; s++) {
      DWORD* t = mStageStates[s];
      // Stage 0 multiplies the texture with the diffuse colour and takes alpha from the texture;
      // the later stages start disabled.
      t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
      t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
      t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
      t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
      t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
      t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
      t[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
      t[D3DTSS_ADDRESS] = t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
      t[D3DTSS_MAGFILTER] = D3DTFG_POINT;
      t[D3DTSS_MINFILTER] = D3DTFN_POINT;
      t[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    }
    // The viewport starts as the whole target with the full depth range.
    mViewport = {0, 0, static_cast<DWORD>(target->width), static_cast<DWORD>(target->height),
                 0.0f, 1.0f};
    // From here on surfaces can have this device flushed, and CreateDevice refuses a second one
    // until Release clears the pointer.
    gDisplay.device = this;
  }

  HRESULT QueryInterface(REFIID, LPVOID* object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++mRefs; }
  // The last release draws what is gathered while the textures and the target are still held, then
  // gives them up. The target may already be null if Forget dropped it. A call at zero references
  // returns 0 and touches nothing.
  ULONG Release() override {
    if (mRefs == 0) return 0;
    if (--mRefs > 0) return mRefs;
    Flush();
    for (auto*& t : mTextures) {
      if (t) t->Release();
      t = nullptr;
    }
    if (mTarget) mTarget->Release();
    mTarget = nullptr;
    if (gDisplay.device == this) gDisplay.device = nullptr;
    // This may be the last reference to the Direct3D object, so mD3D is not used afterwards.
    mD3D->Release();
    delete this;
    return 0;
  }

  // A device counts as hardware unless it was created with the RGB id, so the additional devices
  // do too.
  HRESULT GetCaps(LPD3DDEVICEDESC7 desc) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = DeviceDesc(mGuid, !(mGuid == IID_IDirect3DRGBDevice));
    return D3D_OK;
  }

  HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override {
    // A non-zero result for this name is returned as it is, ahead of the argument checks. The
    // other methods that call TakeFailure follow the same pattern.
    if (HRESULT f = TakeFailure("IDirect3DDevice7::EnumTextureFormats")) return f;
    if (!callback) return DDERR_INVALIDPARAMS;
    struct F {
      DWORD bits, a, r, g, b;
    };
    // The callback sees the formats in this order. An alpha mask of 0 marks a format without
    // alpha, which then goes out without DDPF_ALPHAPIXELS.
    static const F formats[] = {
        {16, 0, 0xF800, 0x07E0, 0x001F},      // 5-6-5
        {16, 0x8000, 0x7C00, 0x03E0, 0x001F},  // 1-5-5-5
        {16, 0xF000, 0x0F00, 0x00F0, 0x000F},  // 4-4-4-4
        {32, 0xFF000000u, 0x00FF0000, 0x0000FF00, 0x000000FF},  // 8-8-8-8
    };
    for (const F& f : formats) {
      DDPIXELFORMAT pf = {};
      pf.dwSize = sizeof(pf);
      pf.dwFlags = DDPF_RGB | (f.a ? DDPF_ALPHAPIXELS : 0);
      pf.dwRGBBitCount = f.bits;
      pf.dwRBitMask = f.r;
      pf.dwGBitMask = f.g;
      pf.dwBBitMask = f.b;
      pf.dwRGBAlphaBitMask = f.a;
      // Stopping early is the caller's choice and not an error, so the result stays D3D_OK.
      if (callback(&pf, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
  }

  // Scenes do not nest: a second BeginScene before EndScene fails and leaves the first one open.
  HRESULT BeginScene() override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::BeginScene")) return f;
    if (mInScene) return D3DERR_SCENE_IN_SCENE;
    mInScene = true;
    return D3D_OK;
  }

  // Flushes so that what the scene drew has been issued to OpenGL when the call returns.
  HRESULT EndScene() override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::EndScene")) return f;
    if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    Flush();
    mInScene = false;
    return D3D_OK;
  }

  // The caller gets its own reference and has to release it.
  HRESULT GetDirect3D(LPDIRECT3D7* direct3D) override {
    if (!direct3D) return DDERR_INVALIDPARAMS;
    mD3D->AddRef();
    *direct3D = mD3D;
    return D3D_OK;
  }

  // Adds a reference for the caller. Once Forget has dropped the target, the answer is
  // DDERR_SURFACELOST.
  HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE7* target) override {
    if (!target) return DDERR_INVALIDPARAMS;
    if (!mTarget) return DDERR_SURFACELOST;
    mTarget->AddRef();
    *target = mTarget;
    return D3D_OK;
  }

  // Clears the viewport, or the parts of the given rectangles inside it. The arguments are checked
  // before anything is drawn, so a refused call leaves the batch as it was. No open scene is
  // needed.
  HRESULT Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR colour, D3DVALUE z,
                DWORD) override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::Clear")) return f;
    if (!mTarget || !mTarget->target) return DDERR_SURFACELOST;
    if (count && !rects) return DDERR_INVALIDPARAMS;
    Surface* zb = mTarget->zBuffer;
    if ((flags & D3DCLEAR_ZBUFFER) && !zb) return D3DERR_ZBUFFER_NOTPRESENT;
    // Stencil can be cleared only when the attached depth buffer carries stencil bits.
    if ((flags & D3DCLEAR_STENCIL) && !(zb && zb->stencil)) return D3DERR_STENCILBUFFER_NOTPRESENT;
    // Draws gathered earlier must reach the target before the clear, or they would appear on top
    // of it.
    Flush();
    if (!GlReady()) return D3D_OK;
    BindTarget();
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) {
      // The colour goes to 5-6-5 by dropping low bits, and is then written exactly.
      uint32_t r5 = (colour >> 19) & 31, g6 = (colour >> 10) & 63, b5 = (colour >> 3) & 31;
      // glClear obeys the write masks, so they are opened first; for depth, an earlier ApplyState
      // may have left writing off.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      // For 0xFF8040 the parts are 31, 32 and 8, giving 31/31, 32/63 and 8/31, values that a 5-6-5
      // target holds without rounding.
      glClearColor(r5 / 31.0f, g6 / 63.0f, b5 / 31.0f, 1.0f);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
      glDepthMask(GL_TRUE);
      glClearDepth(std::clamp(z, 0.0f, 1.0f));
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    LONG vx0 = static_cast<LONG>(mViewport.dwX), vy0 = static_cast<LONG>(mViewport.dwY);
    LONG vx1 = vx0 + static_cast<LONG>(mViewport.dwWidth);
    LONG vy1 = vy0 + static_cast<LONG>(mViewport.dwHeight);
    // glClear ignores the OpenGL viewport but obeys the scissor, which is how a clear is held to a
    // rectangle.
    glEnable(GL_SCISSOR_TEST);
    // Cuts a rectangle to the viewport and clears what is left. With a viewport from 100 to 200, a
    // rectangle from 50 to 150 clears 100 to 150. An empty result returns early, since glScissor
    // rejects negative sizes.
    auto clearRect = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
      x0 = std::max(x0, vx0);
      y0 = std::max(y0, vy0);
      x1 = std::min(x1, vx1);
      y1 = std::min(y1, vy1);
      if (x1 <= x0 || y1 <= y0) return;
      glScissor(x0, y0, x1 - x0, y1 - y0);
      glClear(bits);
    };
    if (bits) {
      // No rectangles means the whole viewport, not nothing.
      if (count == 0) {
        clearRect(vx0, vy0, vx1, vy1);
      } else {
        for (DWORD i = 0; i < count; i++) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
      }
    }
    return D3D_OK;
  }

  // Accepts a viewport that lies wholly inside the target and has an ordered depth range within 0
  // to 1. A refused one leaves the old viewport in place.
  HRESULT SetViewport(LPD3DVIEWPORT7 viewport) override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::SetViewport")) return f;
    if (!viewport || !mTarget) return DDERR_INVALIDPARAMS;
    // Summed in 64 bits: x 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and pass the check
    // below.
    uint64_t right = static_cast<uint64_t>(viewport->dwX) + viewport->dwWidth;
    uint64_t bottom = static_cast<uint64_t>(viewport->dwY) + viewport->dwHeight;
    if (right > static_cast<uint64_t>(mTarget->width) ||
        bottom > static_cast<uint64_t>(mTarget->height))
      return DDERR_INVALIDPARAMS;
    // Written as the negation of the valid case so that a NaN depth, which fails each comparison,
    // is refused too.
    if (!(viewport->dvMinZ >= 0.0f && viewport->dvMaxZ <= 1.0f && viewport->dvMinZ <= viewport->dvMaxZ))
      return DDERR_INVALIDPARAMS;
    // Setting the same viewport again does not end the batch.
    if (memcmp(&mViewport, viewport, sizeof(mViewport)) != 0) {
      Flush();
      mViewport = *viewport;
    }
    return D3D_OK;
  }

  HRESULT GetViewport(LPD3DVIEWPORT7 viewport) override {
    if (!viewport) return DDERR_INVALIDPARAMS;
    *viewport = mViewport;
    return D3D_OK;
  }

  // Stores the value; it reaches OpenGL in ApplyState at the next flush. Repeating the current
  // value costs nothing and keeps the batch growing, while a new value first draws the vertices
  // gathered under the old one.
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::SetRenderState")) return f;
    // The state number indexes mStates, so the bounds check protects the array; 0 is not a state.
    if (state == 0 || state >= D3DRENDERSTATE_COUNT) return DDERR_INVALIDPARAMS;
    if (mStates[state] != value) {
      Flush();
      mStates[state] = value;
    }
    return D3D_OK;
  }

  HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override {
    if (state == 0 || state >= D3DRENDERSTATE_COUNT || !value) return DDERR_INVALIDPARAMS;
    *value = mStates[state];
    return D3D_OK;
  }

  // Shares Draw with the indexed form: null indices mean that the vertices are taken in order.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices,
                        DWORD vertexCount, DWORD) override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::DrawPrimitive")) return f;
    return Draw(type, vertexFormat, vertices, vertexCount, nullptr, vertexCount);
  }

  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, LPVOID vertices,
                               DWORD vertexCount, WORD* indices, DWORD indexCount,
                               DWORD) override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::DrawIndexedPrimitive")) return f;
    if (!indices) return DDERR_INVALIDPARAMS;
    // Checked before anything is gathered, so Draw reads no vertex past the array and a bad index
    // adds nothing. With 4 vertices, index 4 refuses the whole call.
    for (DWORD i = 0; i < indexCount; i++)
      if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
    return Draw(type, vertexFormat, vertices, vertexCount, indices, indexCount);
  }

  // An empty stage answers null with D3D_OK; a texture comes with a reference for the caller.
  HRESULT GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override {
    if (stage >= D3DMAXTEXTURESTAGES || !texture) return DDERR_INVALIDPARAMS;
    *texture = mTextures[stage];
    if (mTextures[stage]) mTextures[stage]->AddRef();
    return D3D_OK;
  }

  // Null empties the stage. Otherwise the surface must be live, of the memory kind and created
  // with the texture capability. The device holds a reference for as long as the texture is set.
  HRESULT SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::SetTexture")) return f;
    if (stage >= D3DMAXTEXTURESTAGES) return DDERR_INVALIDPARAMS;
    Surface* s = nullptr;
    if (texture) {
      // Must come before the cast, since the pointer is not known to be one of our surfaces until
      // then.
      if (!IsLiveSurface(texture)) return DDERR_INVALIDPARAMS;
      s = static_cast<Surface*>(texture);
      if (s->kind != SurfaceKind::Memory || !(s->caps.dwCaps & DDSCAPS_TEXTURE))
        return DDERR_INVALIDPARAMS;
    }
    if (mTextures[stage] == s) return D3D_OK;
    // The gathered vertices still need the old texture, so they are drawn before it is released.
    Flush();
    if (s) s->AddRef();
    if (mTextures[stage]) mTextures[stage]->Release();
    mTextures[stage] = s;
    return D3D_OK;
  }

  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                               LPDWORD value) override {
    if (stage >= D3DMAXTEXTURESTAGES || state == 0 || state >= D3DTSS_COUNT || !value)
      return DDERR_INVALIDPARAMS;
    *value = mStageStates[stage][state];
    return D3D_OK;
  }

  // Setting D3DTSS_ADDRESS also sets the U and V modes, which are the ones ApplyState reads.
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                               DWORD value) override {
    if (HRESULT f = TakeFailure("IDirect3DDevice7::SetTextureStageState")) return f;
    if (stage >= D3DMAXTEXTURESTAGES || state == 0 || state >= D3DTSS_COUNT)
      return DDERR_INVALIDPARAMS;
    DWORD* t = mStageStates[stage];
    // Comparing the one entry is not enough for D3DTSS_ADDRESS: if U was set to clamp on its own
    // while ADDRESS still says wrap, setting wrap again must put U back.
    bool changed = t[state] != value;
    if (state == D3DTSS_ADDRESS)
      changed = changed || t[D3DTSS_ADDRESSU] != value || t[D3DTSS_ADDRESSV] != value;
    if (!changed) return D3D_OK;
    Flush();
    t[state] = value;
    if (state == D3DTSS_ADDRESS) t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = value;
    return D3D_OK;
  }

  // Answers one pass whatever the states are.
  HRESULT ValidateDevice(LPDWORD passes) override {
    if (passes) *passes = 1;
    return D3D_OK;
  }

  // Draws what has been gathered.
  void Flush() {
    // Draws the batch with the states as they are now and leaves it empty on each path. Setters
    // call this before they store a new value. An empty batch costs no OpenGL call.
    if (mPending.empty()) return;
    // Without OpenGL or a target there is nowhere to draw, so the vertices are dropped rather than
    // kept for a later target.
    if (!GlReady() || !mTarget || !mTarget->target) {
      ClearPending();
      return;
    }
    BindTarget();
    if (ApplyState()) {
      // Runs last before the draw because it leaves the vertex array bound and returns where this
      // batch starts in the shared buffer.
      GLint first = Upload();
      glDrawArrays(mPendingMode, first, static_cast<GLsizei>(mPending.size()));
      DDraw_CountDrawCall();
    }
    ClearPending();
  }

  bool HasPending() const { return !mPending.empty(); }
  // True for the target, its depth buffer and a texture set on some stage, which are the surfaces
  // a pending batch may read or write.
  bool Uses(const Surface* s) const {
    if (s == mTarget || (mTarget && s == mTarget->zBuffer)) return true;
    for (Surface* t : mTextures)
      if (t == s) return true;
    return false;
  }
  // Clears the device's pointers to a surface without releasing them. If the surface was the
  // target, the batch goes with it, and Draw answers DDERR_SURFACELOST from then on.
  void Forget(Surface* s) {
    if (mTarget == s) {
      ClearPending();
      mTarget = nullptr;
    }
    for (auto*& t : mTextures)
      if (t == s) t = nullptr;
  }

 private:
  // Private, so that the object is destroyed through Release.
  ~Device() = default;

  // Turns points, lines, strips and fans into plain lists and appends them to mPending. It accepts
  // pre-transformed vertices only, and only inside a scene. For indexed calls the indices must
  // have been checked already, as count may be larger than vertexCount.
  HRESULT Draw(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertexCount,
               const WORD* indices, DWORD count) {
    if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (!vertices && vertexCount) return DDERR_INVALIDPARAMS;
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW) return D3DERR_INVALIDVERTEXFORMAT;
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDPRIMITIVETYPE;
    if (!mTarget) return DDERR_SURFACELOST;
    // Builds the vertex layout from the format flags, starting with 16 bytes for x, y, z and rhw.
    // With diffuse, specular and one texture set, the colour is at 16, the texture coordinates at
    // 24 and the stride is 32.
    size_t stride = 16;
    if (fvf & D3DFVF_NORMAL) stride += 12;
    size_t diffuseAt = stride;
    if (fvf & D3DFVF_DIFFUSE) stride += 4;
    if (fvf & D3DFVF_SPECULAR) stride += 4;
    size_t texAt = stride;
    DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Counts each set as two floats; only the first set is copied, the others are just stepped
    // over.
    stride += texCount * 8;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // Reads one vertex with memcpy, so the caller's data needs no alignment. A missing diffuse
    // colour becomes opaque white and missing coordinates become 0.
    auto fetch = [&](DWORD i) {
      DWORD index = indices ? indices[i] : i;
      const uint8_t* p = bytes + index * stride;
      Vertex v;
      memcpy(&v.x, p, 16);
      v.colour = 0xFFFFFFFF;
      if (fvf & D3DFVF_DIFFUSE) memcpy(&v.colour, p + diffuseAt, 4);
      v.u = v.v = 0.0f;
      if (texCount) memcpy(&v.u, p + texAt, 8);
      // One vertex with alpha below 255 marks the whole batch as not opaque, which
      // PendingAlphaIsOne relies on.
      if ((v.colour >> 24) != 0xFF) mPendingOpaque = false;
      return v;
    };
    GLenum mode;
    DWORD prims;
    switch (type) {
      case D3DPT_POINTLIST: mode = GL_POINTS; prims = count; break;
      // Leftover vertices are ignored: 7 in a triangle list make 2 triangles. Strips and fans test
      // the count first, because the subtraction would wrap below zero.
      case D3DPT_LINELIST: mode = GL_LINES; prims = count / 2; break;
      case D3DPT_LINESTRIP: mode = GL_LINES; prims = count >= 2 ? count - 1 : 0; break;
      case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; prims = count / 3; break;
      default: mode = GL_TRIANGLES; prims = count >= 3 ? count - 2 : 0; break;
    }
    if (prims == 0) return D3D_OK;
    // Must run before the mode is stored, since Flush draws with mPendingMode. The limit is tested
    // before adding, so a single large call may go past it.
    if (!mPending.empty() && (mode != mPendingMode || mPending.size() > kBatchLimit)) Flush();
    mPendingMode = mode;
    // Everything is gathered as lists, so that consecutive calls join one batch.
    for (DWORD p = 0; p < prims; p++) {
      switch (type) {
        case D3DPT_POINTLIST: mPending.push_back(fetch(p)); break;
        case D3DPT_LINELIST: mPending.push_back(fetch(2 * p)); mPending.push_back(fetch(2 * p + 1)); break;
        case D3DPT_LINESTRIP: mPending.push_back(fetch(p)); mPending.push_back(fetch(p + 1)); break;
        case D3DPT_TRIANGLELIST:
          for (DWORD k = 0; k < 3; k++) mPending.push_back(fetch(3 * p + k));
          break;
        // Odd triangles swap their first two corners to keep one winding, or culling would drop
        // every second one. Vertices 0 to 3 become (0, 1, 2) and (2, 1, 3).
        case D3DPT_TRIANGLESTRIP:
          if (p & 1) {
            mPending.push_back(fetch(p + 1));
            mPending.push_back(fetch(p));
          } else {
            mPending.push_back(fetch(p));
            mPending.push_back(fetch(p + 1));
          }
          mPending.push_back(fetch(p + 2));
          break;
        default:
          // Fan triangles share vertex 0: five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
          mPending.push_back(fetch(0));
          mPending.push_back(fetch(p + 1));
          mPending.push_back(fetch(p + 2));
          break;
      }
    }
    // With batching off, each call is drawn on its own.
    if (!DDraw_Batching()) Flush();
    return D3D_OK;
  }

  // Makes the target the draw framebuffer. The target and its colour target must exist; Clear and
  // Flush check both before calling.
  void BindTarget() {
    ColorTarget* t = mTarget->target;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->framebuffer);
    GLuint depth = mTarget->zBuffer ? mTarget->zBuffer->depthRenderbuffer : 0;
    // The attachment is changed only when the depth buffer differs from the one remembered in the
    // colour target; 0 detaches it. A buffer with stencil bits is attached at both points.
    if (t->depthAttached != depth) {
      bool stencil = mTarget->zBuffer && mTarget->zBuffer->stencil;
      glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
      glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                stencil ? depth : 0);
      t->depthAttached = depth;
    }
  }

  // The two resets belong together: a stale false would keep blending on for later opaque batches.
  // Clearing the vector keeps its memory for the next batch.
  void ClearPending() {
    mPending.clear();
    mPendingOpaque = true;
  }

  // Writes the gathered vertices into the vertex buffer; the index of the first one there.
  GLint Upload() {
    // Leaves the vertex array and the buffer bound for the draw that follows. The batch must not
    // be empty, as a mapping of zero bytes is an error.
    Display& d = gDisplay;
    size_t bytes = mPending.size() * sizeof(Vertex);
    glBindVertexArray(d.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, d.vertexBuffer);
    // With 4194304 bytes of storage and 4194000 used, 30 vertices (840 bytes) do not fit, so new
    // storage starts at 0. A batch larger than kStreamBytes gets storage of its own size.
    if (d.vertexBufferUsed + bytes > d.vertexBufferBytes) {
      d.vertexBufferBytes = std::max(kStreamBytes, bytes);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertexBufferBytes), nullptr,
                   GL_STREAM_DRAW);
      d.vertexBufferUsed = 0;
    }
    size_t at = d.vertexBufferUsed;
    // The range is fresh (no draw reads it), so the write need not wait for earlier draws.
    void* to = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at),
                                static_cast<GLsizeiptr>(bytes),
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT |
                                    GL_MAP_UNSYNCHRONIZED_BIT);
    // The comma makes the copy run before the unmap. If mapping fails, or the unmap reports that
    // the contents were lost, the same range is written again the ordinary way.
    if (!to || (memcpy(to, mPending.data(), bytes), glUnmapBuffer(GL_ARRAY_BUFFER) != GL_TRUE))
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                      mPending.data());
    d.vertexBufferUsed = at + bytes;
    // Exact, because batches are whole vertices and start from offset 0: byte 840 is vertex 30.
    return static_cast<GLint>(at / sizeof(Vertex));
  }

  // True when every fragment of the gathered primitives has alpha 1, so that blending with
  // (source alpha, 1 - source alpha) leaves the source colour as it is.
  bool PendingAlphaIsOne(const ShaderKey& key) const {
    // Tells whether one shader argument is surely 1. A set texture counts as not 1, whatever its
    // pixels hold, and a complemented 1 is 0, so the complement flag also answers false.
    auto argIsOne = [&](uint8_t a) {
      bool one;
      switch (a & D3DTA_SELECTMASK) {
        case D3DTA_TEXTURE: one = !key.texture; break;  // no texture reads as alpha 1
        case D3DTA_TFACTOR: one = (mStates[D3DRENDERSTATE_TEXTUREFACTOR] >> 24) == 0xFF; break;
        case D3DTA_SPECULAR: one = false; break;  // reads as 0
        default: one = mPendingOpaque; break;     // the diffuse colour
      }
      return one && !(a & D3DTA_COMPLEMENT);
    };
    // Only plain cases are decided. A disabled stage passes the diffuse alpha through, and a
    // product is 1 when both factors are. A false answer merely leaves blending on, while a wrong
    // true would change pixels.
    switch (key.alphaOp) {
      case D3DTOP_DISABLE: return mPendingOpaque;
      case D3DTOP_SELECTARG1: return argIsOne(key.alphaArg1);
      case D3DTOP_SELECTARG2: return argIsOne(key.alphaArg2);
      case D3DTOP_MODULATE: return argIsOne(key.alphaArg1) && argIsOne(key.alphaArg2);
      default: return false;
    }
  }

  // Sets every OpenGL state the gathered primitives draw with; false when no program for them
  // could be made.
  bool ApplyState() {
    Display& d = gDisplay;
    const DWORD* rs = mStates;
    const DWORD* t0 = mStageStates[0];
    int tw = mTarget->width, th = mTarget->height;
    // An empty stage gives 0, which also tells the shader key that there is no texture to read.
    GLuint tex = mTextures[0] ? mTextures[0]->TextureForDrawing() : 0;
    // A disabled alpha test goes into the key as D3DCMP_ALWAYS, so both settings share one
    // program.
    ShaderKey key = MakeShaderKey(
        t0[D3DTSS_COLOROP], t0[D3DTSS_COLORARG1], t0[D3DTSS_COLORARG2], t0[D3DTSS_ALPHAOP],
        t0[D3DTSS_ALPHAARG1], t0[D3DTSS_ALPHAARG2],
        rs[D3DRENDERSTATE_ALPHATESTENABLE] ? rs[D3DRENDERSTATE_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS),
        tex != 0, rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT);
    ShaderProgram* program = ProgramFor(key);
    if (!program) return false;
    glUseProgram(program->program);
    // Scales pixels to OpenGL's clip range, which is 2 wide: on a 640 wide target, x 320 becomes
    // 1, half of the range.
    float invSize[2] = {2.0f / tw, 2.0f / th};
    DWORD factor = rs[D3DRENDERSTATE_TEXTUREFACTOR];
    // Only the low 8 bits count, so a reference of 300 acts as 44. The uniform gets it on the
    // scale 0 to 255.
    DWORD alphaRef = rs[D3DRENDERSTATE_ALPHAREF] & 255;
    // Uniform values stay with their OpenGL program, so the copies kept beside it allow unchanged
    // ones to be skipped. Until set is true the copies mean nothing and each uniform is written.
    if (!program->set || memcmp(program->invSize, invSize, sizeof(invSize)) != 0) {
      glUniform2f(program->uInvSize, invSize[0], invSize[1]);
      memcpy(program->invSize, invSize, sizeof(invSize));
    }
    if (!program->set || program->factor != factor) {
      // The factor is packed as alpha, red, green, blue and passed as red, green, blue, alpha:
      // 0x80FF0000 becomes 1, 0, 0 and about 0.5.
      glUniform4f(program->uFactor, ((factor >> 16) & 255) / 255.0f, ((factor >> 8) & 255) / 255.0f,
                  (factor & 255) / 255.0f, (factor >> 24) / 255.0f);
      program->factor = factor;
    }
    if (!program->set || program->alphaRef != alphaRef) {
      glUniform1f(program->uAlphaRef, static_cast<float>(alphaRef));
      program->alphaRef = alphaRef;
    }
    program->set = true;
    // Covers the whole target, because the vertices are already in target pixels; the Direct3D
    // viewport takes effect through the scissor alone.
    glViewport(0, 0, tw, th);
    // Pre-transformed vertices are clipped to the viewport.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(mViewport.dwX), static_cast<GLint>(mViewport.dwY),
              static_cast<GLsizei>(mViewport.dwWidth), static_cast<GLsizei>(mViewport.dwHeight));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A depth test that always passes and writes nothing is left off.
    bool depthWrite = rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    GLenum depthFunc = CompareFunc(rs[D3DRENDERSTATE_ZFUNC]);
    // OpenGL writes depth only while the test is enabled, so an always-passing test has to stay on
    // when depth writing is wanted.
    if (mTarget->zBuffer && rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE &&
        (depthWrite || depthFunc != GL_ALWAYS)) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(depthFunc);
      glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    // Blending that leaves the source colour as it is (one and zero, or source alpha and its
    // complement with alpha 1 everywhere) is left off: the pixels are the same and the target
    // is not read.
    GLenum src = GL_ONE, dst = GL_ZERO;
    if (rs[D3DRENDERSTATE_ALPHABLENDENABLE]) {
      DWORD s = rs[D3DRENDERSTATE_SRCBLEND];
      // The BOTH modes set the two factors from the source state alone; D3DRENDERSTATE_DESTBLEND
      // is ignored.
      if (s == D3DBLEND_BOTHSRCALPHA) {
        src = GL_SRC_ALPHA;
        dst = GL_ONE_MINUS_SRC_ALPHA;
      } else if (s == D3DBLEND_BOTHINVSRCALPHA) {
        src = GL_ONE_MINUS_SRC_ALPHA;
        dst = GL_SRC_ALPHA;
      } else {
        src = BlendFactor(s);
        dst = BlendFactor(rs[D3DRENDERSTATE_DESTBLEND]);
      }
      // With alpha 1 the factors are 1 and 0. The key is needed as well as the vertices, since
      // texture or factor alpha may take part.
      if (src == GL_SRC_ALPHA && dst == GL_ONE_MINUS_SRC_ALPHA && PendingAlphaIsOne(key)) {
        src = GL_ONE;
        dst = GL_ZERO;
      }
    }
    if (src == GL_ONE && dst == GL_ZERO) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      glBlendFunc(src, dst);
    }
    // Screen clockwise (y down) is counter-clockwise in OpenGL's reckoning here.
    switch (rs[D3DRENDERSTATE_CULLMODE]) {
      // A triangle (0,0), (10,0), (0,10) runs clockwise on screen and is a front face by the
      // reckoning above, so D3DCULL_CW drops it and the default D3DCULL_CCW draws it.
      case D3DCULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
      case D3DCULL_CCW: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
      default: glDisable(GL_CULL_FACE); break;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    // A bound sampler overrides the texture's own parameters. It is shared by all draws, so the
    // wrap and filter modes are written again for each batch.
    glBindSampler(0, d.sampler);
    glSamplerParameteri(d.sampler, GL_TEXTURE_WRAP_S, AddressMode(t0[D3DTSS_ADDRESSU]));
    glSamplerParameteri(d.sampler, GL_TEXTURE_WRAP_T, AddressMode(t0[D3DTSS_ADDRESSV]));
    // Filters other than point, anisotropic ones included, become linear. The minifying filter
    // uses no mipmap mode, so the base level alone is read.
    glSamplerParameteri(d.sampler, GL_TEXTURE_MAG_FILTER,
                        t0[D3DTSS_MAGFILTER] == D3DTFG_POINT ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(d.sampler, GL_TEXTURE_MIN_FILTER,
                        t0[D3DTSS_MINFILTER] == D3DTFN_POINT ? GL_NEAREST : GL_LINEAR);
    return true;
  }

  ULONG mRefs = 1;
  IDirect3D7* mD3D;
  GUID mGuid;
  // Counted reference; null after Forget.
  Surface* mTarget;
  // Counted references, null for an empty stage.
  Surface* mTextures[D3DMAXTEXTURESTAGES] = {};
  DWORD mStates[D3DRENDERSTATE_COUNT];
  // Indexed by stage, then by state number; both are checked before use.
  DWORD mStageStates[D3DMAXTEXTURESTAGES][D3DTSS_COUNT];
  D3DVIEWPORT7 mViewport;
  bool mInScene = false;
  // Vertices waiting to be drawn, already expanded to lists of the kind in mPendingMode.
  std::vector<Vertex> mPending;
  GLenum mPendingMode = GL_TRIANGLES;
  bool mPendingOpaque = true;  // every gathered vertex has alpha 255
};

// Draws the waiting batch if the surface takes part in it. Code about to read or change a
// surface's contents needs this first, or the gathered draws would come out of order. Batches that
// do not involve the surface stay untouched.
void FlushDeviceFor(Surface* surface) {
  Device* d = gDisplay.device;
  if (d && d->HasPending() && d->Uses(surface)) d->Flush();
}

// Makes the current device drop its pointers to the surface; without a device it does nothing.
void DeviceForget(Surface* surface) {
  if (gDisplay.device) gDisplay.device->Forget(surface);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The object behind IDirect3D7. It lists the devices and depth formats and creates the one device,
// and it holds a reference on its DirectDraw object for its whole life.
class Direct3D final : public IDirect3D7 {
 public:
  explicit Direct3D(DirectDraw* dd) : mDirectDraw(dd) { DirectDrawAddRef(dd); }

  // Answers for IID_IDirect3D7 alone, with a new reference. Other ids get E_NOINTERFACE and a null
  // pointer.
  HRESULT QueryInterface(REFIID iid, LPVOID* object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IDirect3D7) {
      AddRef();
      *object = static_cast<IDirect3D7*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    if (mRefs == 0) return 0;
    if (--mRefs > 0) return mRefs;
    // Copied out because the member is gone after the delete. DirectDraw is released last, so it
    // outlives this object.
    DirectDraw* dd = mDirectDraw;
    delete this;
    DirectDrawRelease(dd);
    return 0;
  }

  // Reports the RGB device, then the HAL device, then the additional ones. A callback that cancels
  // ends the list early, and the call still returns D3D_OK.
  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) override {
    if (HRESULT f = TakeFailure("IDirect3D7::EnumDevices")) return f;
    if (!callback) return DDERR_INVALIDPARAMS;
    // Local arrays, because the callback takes writable strings. They last no longer than this
    // call, so a callback that wants the text must copy it.
    char rgbText[] = "RGB Emulation";
    char rgbName[] = "RGB Emulation";
    D3DDEVICEDESC7 rgb = DeviceDesc(IID_IDirect3DRGBDevice, false);
    if (callback(rgbText, rgbName, &rgb, context) == D3DENUMRET_CANCEL) return D3D_OK;
    // A copy, so a callback that writes into the text does not alter gDisplay.renderer.
    std::string halText = gDisplay.renderer.empty() ? "OpenGL hardware device" : gDisplay.renderer;
    char halName[] = "Direct3D HAL";
    D3DDEVICEDESC7 hal = DeviceDesc(IID_IDirect3DHALDevice, true);
    if (callback(halText.data(), halName, &hal, context) == D3DENUMRET_CANCEL) return D3D_OK;
    for (int i = 0; i < gExtraDevices; i++) {
      char text[64], name[32];
      snprintf(text, sizeof(text), "Additional Device %d", i + 1);
      // Two devices come before these, so index 0 is "Additional Device 1" with the name "Device
      // 3".
      snprintf(name, sizeof(name), "Device %d", i + 3);
      D3DDEVICEDESC7 desc = DeviceDesc(ExtraDeviceGuid(i), true);
      if (callback(text, name, &desc, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
  }

  // Checks the id, the surface, the single-device rule and the depth buffer, in that order, and
  // leaves the result null on those failures. The depth buffer has to be attached already, as the
  // new device takes its depth default from it.
  HRESULT CreateDevice(REFCLSID guid, LPDIRECTDRAWSURFACE7 target,
                       LPDIRECT3DDEVICE7* result) override {
    if (HRESULT f = TakeFailure("IDirect3D7::CreateDevice")) return f;
    if (!result) return DDERR_INVALIDPARAMS;
    *result = nullptr;
    // The ids accepted here are the ones EnumDevices reports; the TnL id is not among them.
    bool known = guid == IID_IDirect3DHALDevice || guid == IID_IDirect3DRGBDevice;
    for (int i = 0; i < gExtraDevices; i++)
      if (guid == ExtraDeviceGuid(i)) known = true;
    if (!known) return DDERR_INVALIDPARAMS;
    if (!IsLiveSurface(target)) return DDERR_INVALIDPARAMS;
    auto* s = static_cast<Surface*>(target);
    // The surface must be a render target, be created for 3D use and have its colour target.
    if (!s->IsRenderTarget() || !(s->caps.dwCaps & DDSCAPS_3DDEVICE) || !s->target)
      return DDERR_INVALIDCAPS;
    if (gDisplay.device) return D3DERR_INITFAILED;  // one device at a time
    // The software device needs a depth buffer in system memory and the others need one in video
    // memory. A target without a depth buffer passes.
    if (s->zBuffer) {
      bool system = (s->zBuffer->caps.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0;
      bool software = guid == IID_IDirect3DRGBDevice;
      if (software && !system) return D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY;
      if (!software && system) return D3DERR_ZBUFF_NEEDS_VIDEOMEMORY;
    }
    *result = new Device(this, guid, s);
    return D3D_OK;
  }

  // The list is the same for each device, so the id is not looked at.
  HRESULT EnumZBufferFormats(REFCLSID, LPD3DENUMPIXELFORMATSCALLBACK callback,
                             LPVOID context) override {
    if (HRESULT f = TakeFailure("IDirect3D7::EnumZBufferFormats")) return f;
    if (!callback) return DDERR_INVALIDPARAMS;
    struct Z {
      int bits;
      bool stencil;
    };
    std::vector<Z> list;
    // Depths in gZBufferDepths replace the built-in list; they are offered without stencil, and
    // values of 0 or less are skipped.
    if (gZBufferDepths.empty()) {
      list = {{16, false}, {32, true}, {24, false}, {32, false}};
    } else {
      for (int b : gZBufferDepths)
        if (b > 0) list.push_back({b, false});
    }
    for (const Z& z : list) {
      DDPIXELFORMAT pf = {};
      pf.dwSize = sizeof(pf);
      pf.dwFlags = DDPF_ZBUFFER | (z.stencil ? DDPF_STENCILBUFFER : 0);
      // The depth given here includes the stencil bits: the 32-bit stencil format has 24 bits of
      // depth and 8 of stencil, as the masks below show.
      pf.dwZBufferBitDepth = static_cast<DWORD>(z.bits);
      pf.dwStencilBitDepth = z.stencil ? 8 : 0;
      // 16 bits give 0xFFFF and 24 give 0xFFFFFF. 32 has its own case because shifting a 32-bit
      // value by 32 is undefined.
      pf.dwZBitMask = z.stencil ? 0x00FFFFFFu : (z.bits >= 32 ? 0xFFFFFFFFu : (1u << z.bits) - 1);
      pf.dwStencilBitMask = z.stencil ? 0xFF000000u : 0;
      if (callback(&pf, context) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
  }

  // Keeps no managed textures here, so there is nothing to evict and the call succeeds.
  HRESULT EvictManagedTextures() override { return D3D_OK; }

 private:
  ~Direct3D() = default;
  ULONG mRefs = 1;
  DirectDraw* mDirectDraw;
};

}  // namespace

// The new object carries one reference, which the caller has to release.
IDirect3D7* CreateDirect3D(DirectDraw* directDraw) { return new Direct3D(directDraw); }

}  // namespace qvdd
