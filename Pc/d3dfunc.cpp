#include "Pc/d3dfunc.h"

#include "Pc/display.h"
#include "Pc/log.h"
#include "platform/win32/process.h"

// Stand-in until the frame services land: releasing what the display set-up made, in the
// frame services' order; restoring and clearing do nothing yet.
namespace {

void ReleaseChecked(IUnknown* object, int line, bool fatal) {
  ULONG left = object->Release();
  if (left == 0) return;
  // References left behind are logged like an error, with the count as the code.
  Log_D3DError(static_cast<HRESULT>(left), __FILE__, line);
  if (fatal) ExitProcess(static_cast<UINT>(left));
}

void FillBlack(IDirectDrawSurface7* surface, int line) {
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = 0xFF000000;
  HRESULT hr = surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  if (FAILED(hr)) {
    // Logged and ended at once, without a second release pass.
    Log_D3DError(hr, __FILE__, line);
    ExitProcess(static_cast<UINT>(hr));
  }
}

}  // namespace

void D3dfunc_ReleaseAll(int full) {
  if (pD3DDevice) {
    IDirect3DDevice7* device = pD3DDevice;
    pD3DDevice = nullptr;
    ReleaseChecked(device, __LINE__, true);
  }
  if (pPrimarySurface) FillBlack(pPrimarySurface, __LINE__);
  if (pBackBuffer) FillBlack(pBackBuffer, __LINE__);
  if (full) {
    if (pPrimarySurface) {
      IDirectDrawSurface7* primary = pPrimarySurface;
      pPrimarySurface = nullptr;
      pBackBuffer = nullptr;
      ReleaseChecked(primary, __LINE__, true);
    }
    if (pZBuffer) {
      IDirectDrawSurface7* z = pZBuffer;
      pZBuffer = nullptr;
      ReleaseChecked(z, __LINE__, true);
    }
  }
  if (pDirect3D) {
    IDirect3D7* d3d = pDirect3D;
    pDirect3D = nullptr;
    ReleaseChecked(d3d, __LINE__, false);
  }
  if (full && pDirectDraw) {
    IDirectDraw7* dd = pDirectDraw;
    pDirectDraw = nullptr;
    ReleaseChecked(dd, __LINE__, true);
  }
}
void D3dfunc_ClearBuffers() {}
void D3dfunc_RestoreSurfaces() {}
