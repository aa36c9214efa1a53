/*
 * Turns the renderer's own small mode numbers into Direct3D render states and stage 0 texture
 * states, and passes its finished vertices on to the device. Nothing is remembered here, so a
 * repeated call is sent again; skipping repeats is left to the cache on the caller's side. The
 * frame-start call sets a common base but leaves blend factors, depth switches, shade mode and the
 * two stage operations alone, so those keep their last values until their own setters run.
 */
#include "Pc/d3dpolydevice.h"

#include "Pc/d3dpoly.h"
#include "Pc/d3dfunc.h"
#include "Pc/display.h"
#include "Pc/log.h"
#include "platform/ddraw/d3d.h"

// Each call goes to the device when one exists; results are ignored, except the viewport's.

namespace {

void State(D3DRENDERSTATETYPE state, DWORD value) {
  if (pD3DDevice) pD3DDevice->SetRenderState(state, value);
}

void Stage(D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (pD3DDevice) pD3DDevice->SetTextureStageState(0, state, value);
}

DWORD TextureOp(int op) { return op == D3DPOLY_OP_MODULATE ? D3DTOP_MODULATE : D3DTOP_SELECTARG2; }

}  // namespace

void D3dpolyDevice_BeginFrameStates() {
  State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  State(D3DRENDERSTATE_CLIPPING, TRUE);
  State(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
  // Blending stays on for opaque drawing too: blend type 0 (ONE/ZERO) then simply overwrites the
  // target.
  State(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  // Larger depth values win, and an equal depth passes, so of two primitives at the same depth the
  // later one shows.
  State(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL);
  Stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Stage(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  Stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  Stage(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Stage(D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
  Stage(D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  Stage(D3DTSS_MINFILTER, D3DTFN_LINEAR);
}

void D3dpolyDevice_SetBlend(int type) {
  // Type 0 and any unlisted type keep these factors. Type 2 adds source times alpha to the target;
  // type 4 draws no source colour and scales the target by one minus it, so a source channel of
  // 1.0 turns that channel black.
  DWORD src = D3DBLEND_ONE, dest = D3DBLEND_ZERO;
  switch (type) {
    case 1: src = D3DBLEND_SRCALPHA; dest = D3DBLEND_INVSRCALPHA; break;
    case 2: src = D3DBLEND_SRCALPHA; dest = D3DBLEND_ONE; break;
    case 4: src = D3DBLEND_ZERO; dest = D3DBLEND_INVSRCCOLOR; break;
    default: break;
  }
  State(D3DRENDERSTATE_SRCBLEND, src);
  State(D3DRENDERSTATE_DESTBLEND, dest);
}

void D3dpolyDevice_SetDepthEnable(bool on) { State(D3DRENDERSTATE_ZENABLE, on ? D3DZB_TRUE : D3DZB_FALSE); }
void D3dpolyDevice_SetDepthWrite(bool on) { State(D3DRENDERSTATE_ZWRITEENABLE, on ? TRUE : FALSE); }
void D3dpolyDevice_SetColourKey(bool on) { State(D3DRENDERSTATE_COLORKEYENABLE, on ? TRUE : FALSE); }
void D3dpolyDevice_SetAlphaOp(int op) { Stage(D3DTSS_ALPHAOP, TextureOp(op)); }
void D3dpolyDevice_SetColourOp(int op) { Stage(D3DTSS_COLOROP, TextureOp(op)); }
void D3dpolyDevice_SetShadeMode(int mode) {
  State(D3DRENDERSTATE_SHADEMODE, mode == D3DPOLY_SHADE_GOURAUD ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
}
void D3dpolyDevice_SetAddressMode(int mode) {
  Stage(D3DTSS_ADDRESS, mode == D3DPOLY_CLAMP ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
}
void D3dpolyDevice_SetTexture(void* surface) {
  if (pD3DDevice) pD3DDevice->SetTexture(0, static_cast<LPDIRECTDRAWSURFACE7>(surface));
}
void D3dpolyDevice_DrawPrimitive(int type, uint32_t fvf, const void* vertices, int count) {
  if (pD3DDevice)
    pD3DDevice->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(type), fvf, const_cast<void*>(vertices), count, 0);
}

void D3dpolyDevice_SetViewport(int x, int y, int width, int height) {
  if (!pD3DDevice) return;
  D3DVIEWPORT7 viewport = {static_cast<DWORD>(x), static_cast<DWORD>(y), static_cast<DWORD>(width),
                           static_cast<DWORD>(height), 0.0f, 1.0f};
  HRESULT result = pD3DDevice->SetViewport(&viewport);
  // A rectangle the device rejects is only logged and the program goes on; any other failure ends
  // it.
  if (result == E_INVALIDARG) {
    Log_Printf("\t\tDDERR_INVALIDPARAMS from (%d,%d,%d,%d)\n", x, y, width, height);
  } else if (FAILED(result)) {
    WINMAIN_DirectXFatal(result, __FILE__, __LINE__);
  }
}
