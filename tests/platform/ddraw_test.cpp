/*
 * Drives the DirectDraw 7 and Direct3D 7 interfaces as a 16-bit full-screen game would and checks
 * return codes, reference counts and the pixels that result. The fixture builds a window, the
 * DirectDraw object, the flipping chain, the Z-buffer and the device afresh for each of its tests,
 * which mostly draw into the back buffer and read it back through Lock. Teardown releases the
 * objects in dependency order and expects each count to reach zero, so a test that releases one
 * itself must also null the member. The last test makes its own DirectDraw object, since a second
 * one is refused while the first lives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ddraw/d3d.h"
#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/ddtest.h"
#include "tests/support/testwindow.h"

namespace {

// Takes fields already scaled to 0..31, 0..63 and 0..31 and does not mask them, so a larger value
// would spill into its neighbour. Rgb565(31, 0, 7) is 0xF807.
uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

// The display brought up the way the game does it: exclusive mode, a 16-bit mode, a flipping
// primary surface with one back buffer, a Z-buffer and the hardware device.
class Display : public ::testing::Test {
 protected:
  void SetUp() override { Up(640, 480); }

  // The order matters: the display mode is refused before exclusive mode is set, the surfaces take
  // their size from the mode, and the Z-buffer is attached to the back buffer before the device is
  // created on it.
  void Up(int w, int h) {
    window = qvtest::MakeTestWindow(w, h);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(w, h, 16, 0, 0), DD_OK);
    MakeSurfaces();
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
    MakeZ(w, h);
    ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, back, &device), D3D_OK);
  }

  // One CreateSurface call makes both buffers, with no size given because the display mode decides
  // it. GetAttachedSurface then hands out the back buffer with a reference of its own. The
  // mode-switch test calls this again after changing the mode.
  void MakeSurfaces() {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    desc.dwBackBufferCount = 1;
    ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    DDSCAPS2 caps = {DDSCAPS_BACKBUFFER, 0, 0, 0};
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  }

  // The size has to be that of the back buffer it is attached to, so callers pass the current
  // mode's. Attaching adds a second reference, held by the back buffer until the chain is
  // destroyed.
  void MakeZ(int w, int h) {
    DDSURFACEDESC2 zd = {};
    zd.dwSize = sizeof(zd);
    zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    zd.dwWidth = w;
    zd.dwHeight = h;
    zd.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    zd.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    zd.ddpfPixelFormat.dwZBufferBitDepth = 16;
    zd.ddpfPixelFormat.dwZBitMask = 0xFFFF;
    ASSERT_EQ(dd->CreateSurface(&zd, &zbuffer, nullptr), DD_OK);
    ASSERT_EQ(back->AddAttachedSurface(zbuffer), DD_OK);
  }

  // The device goes first because it holds the back buffer, the primary before the Z-buffer
  // because its chain holds that, and the Direct3D interface before the DirectDraw object it
  // refers to. The back buffer is left out: it goes with the primary, and releasing it here would
  // touch a destroyed surface.
  void TearDown() override {
    for (IUnknown* object : std::initializer_list<IUnknown*>{device, primary, zbuffer, d3d, dd}) {
      // Null after a setup that stopped early, when gtest still runs the teardown, or after a test
      // released the object itself.
      if (object) {
        EXPECT_EQ(object->Release(), 0u);
      }
    }
  }

  // The surface's pixels, read through Lock.
  std::vector<uint16_t> Read(IDirectDrawSurface7* s, int* w = nullptr, int* h = nullptr) {
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    std::vector<uint16_t> out(desc.dwWidth * desc.dwHeight);
    // Copied row by row because lPitch counts bytes and may exceed the row's width. The result has
    // no gaps, so pixel (x, y) is at y * width + x. Two bytes a pixel are assumed, which limits
    // this to 16-bit surfaces.
    for (DWORD y = 0; y < desc.dwHeight; y++)
      memcpy(&out[y * desc.dwWidth], static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch,
             desc.dwWidth * 2);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    if (w) *w = desc.dwWidth;
    if (h) *h = desc.dwHeight;
    return out;
  }
  // Locks and copies the whole surface for one pixel, so tests that look at many call Read once
  // instead. The coordinates are not checked against the size.
  uint16_t Pixel(IDirectDrawSurface7* s, int x, int y) {
    int w = 0;
    auto px = Read(s, &w);
    return px[y * w + x];
  }

  // Fills x0 up to but not including x1, and likewise in y, as a fan of two triangles that share
  // the corner (x0, y0). The reciprocal w of 1 marks the positions as already in pixels, and the
  // texture spans the square once. Call it between BeginScene and EndScene, or the draw is refused
  // and the expectation fails.
  void Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR c) {
    D3DTLVERTEX v[4] = {{x0, y0, z, 1, c, 0, 0, 0}, {x1, y0, z, 1, c, 0, 1, 0},
                        {x1, y1, z, 1, c, 0, 1, 1}, {x0, y1, z, 1, c, 0, 0, 1}};
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 4, D3DDP_WAIT), D3D_OK);
  }

  // All start null so that the teardown can tell what was made.
  HWND window = nullptr;
  IDirectDraw7* dd = nullptr;
  IDirectDrawSurface7* primary = nullptr;
  IDirectDrawSurface7* back = nullptr;
  IDirectDrawSurface7* zbuffer = nullptr;
  IDirect3D7* d3d = nullptr;
  IDirect3DDevice7* device = nullptr;
};

TEST_F(Display, ClearedAndFlippedBackBufferReadsBack565) {
  // Clear works outside a scene, unlike the draw calls.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF10FF80, 0.0f, 0), D3D_OK);
  // Low bits are dropped: 0x10 -> 2, 0xFF -> 63, 0x80 -> 16.
  const uint16_t expected = Rgb565(2, 63, 16);
  int w = 0, h = 0;
  auto px = Read(back, &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  EXPECT_EQ(px[0], expected);
  EXPECT_EQ(px[479 * 640 + 639], expected);
  // The front buffer is still black, so the clear reached the back buffer alone.
  EXPECT_EQ(Pixel(primary, 5, 5), 0);

  // The count runs on from earlier presents, so the difference is what is checked.
  int before = DDraw_PresentCount();
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(DDraw_PresentCount(), before + 1);
  // The shown buffer holds the picture; the new back buffer is the old front one (black).
  EXPECT_EQ(Pixel(primary, 320, 240), expected);
  EXPECT_EQ(Pixel(back, 320, 240), 0);
}

TEST_F(Display, ColourFillBltWritesTheSurfaceFormatValue) {
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  // The fill value is written as a raw surface pixel, not converted from 8-bit ARGB the way a
  // Clear colour is.
  fx.dwFillColor = Rgb565(31, 0, 7);
  EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  EXPECT_EQ(Pixel(back, 100, 100), Rgb565(31, 0, 7));
  // Right and bottom are exclusive: columns 10 to 29 and rows 20 to 39 turn black, while (30, 39)
  // and (9, 20), one step outside, keep the first fill.
  RECT r = {10, 20, 30, 40};
  fx.dwFillColor = 0xFF000000;  // the game's black: 0 in a 16-bit surface
  EXPECT_EQ(back->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  EXPECT_EQ(Pixel(back, 10, 20), 0);
  EXPECT_EQ(Pixel(back, 29, 39), 0);
  EXPECT_EQ(Pixel(back, 30, 39), Rgb565(31, 0, 7));
  EXPECT_EQ(Pixel(back, 9, 20), Rgb565(31, 0, 7));
  // The right edge, 700, lies beyond the 640 columns; the call is refused rather than clipped.
  RECT bad = {600, 0, 700, 10};
  EXPECT_EQ(back->Blt(&bad, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
}

TEST_F(Display, LockedBackBufferIsWrittenBackOnUnlock) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK, nullptr), DD_OK);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, 0xF800u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, 0x07E0u);
  EXPECT_EQ(desc.ddpfPixelFormat.dwBBitMask, 0x001Fu);
  // 640 pixels of two bytes are 1280 bytes, the least a row can take.
  EXPECT_GE(desc.lPitch, 1280);
  // The pitch is in bytes, so the row is found on a byte pointer before the cast to 16-bit pixels.
  auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + 7 * desc.lPitch);
  row[3] = 0xABCD;
  // A surface takes one lock at a time; the failed second call leaves the first in force, and so
  // the Unlock after it succeeds.
  EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  ASSERT_EQ(back->Unlock(nullptr), DD_OK);
  EXPECT_EQ(back->Unlock(nullptr), DDERR_NOTLOCKED);
  EXPECT_EQ(Pixel(back, 3, 7), 0xABCD);
  EXPECT_EQ(Pixel(back, 4, 7), 0);
}

TEST_F(Display, DrawsPreTransformedPrimitivesInPixelCoordinates) {
  // The scene check comes before the arguments are looked at: null vertices and a count of 0 still
  // give the scene error.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, nullptr, 0, 0),
            D3DERR_SCENE_NOT_IN_SCENE);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  // This test does not clear the depth buffer, so the depth test is turned off to keep it from
  // deciding what is drawn.
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  // Selecting argument 2, the diffuse colour, sends the vertex colour through unchanged without a
  // texture.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // A 10 by 10 square at (20, 30) covers pixels 20..29 and 30..39.
  Quad(20, 30, 30, 40, 0.5f, 0xFFFF0000);
  // The untextured format, as the renderer sends it: x, y, z, rhw, colour.
  struct V {
    // Order and sizes must follow the D3DFVF_XYZRHW | D3DFVF_DIFFUSE format, as the device reads
    // the array by that layout.
    float x, y, z, rhw;
    DWORD c;
  } tri[3] = {{100, 100, 0.5f, 1, 0xFF00FF00}, {140, 100, 0.5f, 1, 0xFF00FF00}, {100, 140, 0.5f, 1, 0xFF00FF00}};
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, tri, 3, 0), D3D_OK);
  // A line along row 200 from x 50 to 60.
  V line[2] = {{50, 200, 0.5f, 1, 0xFF0000FF}, {60, 200, 0.5f, 1, 0xFF0000FF}};
  EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, line, 2, 0), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);

  auto px = Read(back);
  auto at = [&](int x, int y) { return px[y * 640 + x]; };
  EXPECT_EQ(at(20, 30), Rgb565(31, 0, 0));
  EXPECT_EQ(at(29, 39), Rgb565(31, 0, 0));
  // Just past the right and bottom edges: a pixel centre at 30.5 lies outside a square ending at
  // 30, which keeps adjoining squares from overlapping.
  EXPECT_EQ(at(30, 35), 0);
  EXPECT_EQ(at(25, 40), 0);
  EXPECT_EQ(at(19, 35), 0);
  // The long side of the triangle runs where x + y is 240, so (105, 105) with 210 is inside and
  // (135, 135) with 270 is outside.
  EXPECT_EQ(at(105, 105), Rgb565(0, 63, 0));
  EXPECT_EQ(at(135, 135), 0);
  EXPECT_EQ(at(55, 200), Rgb565(0, 0, 31));
  EXPECT_EQ(at(55, 201), 0);
}

TEST_F(Display, BlendsAndDepthTestsAsTheRendererSetsThem) {
  // Depth is cleared to 0, the furthest value under the greater-or-equal test set below, so the
  // first square at 0.5 passes.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_GREATEREQUAL);
  // Larger depth is nearer: the second square, further away, is hidden.
  Quad(0, 0, 20, 20, 0.5f, 0xFFF80000);
  // 0.25 is less than the 0.5 already stored, so no green reaches the screen.
  Quad(0, 0, 20, 20, 0.25f, 0xFF00FC00);
  // Additive blending (source alpha, one) over red.
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  // At 0.75 it passes the depth test. Its alpha is full, so blue is added whole to the red
  // beneath, giving (31, 0, 31) in columns 10 to 19.
  Quad(10, 0, 20, 20, 0.75f, 0xFF0000F8);
  // Subtractive (zero, inverse source colour) with the depth test off.
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  // The result is the destination times one minus the source; white makes that 0 and blackens rows
  // 15 to 19. The zero alpha plays no part, as neither factor uses it.
  Quad(0, 15, 20, 20, 1.0f, 0x00FFFFFF);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  auto px = Read(back);
  auto at = [&](int x, int y) { return px[y * 640 + x]; };
  EXPECT_EQ(at(5, 5), Rgb565(31, 0, 0));
  EXPECT_EQ(at(15, 5), Rgb565(31, 0, 31));
  EXPECT_EQ(at(5, 17), 0);
  EXPECT_EQ(at(25, 5), 0);
}

TEST_F(Display, ViewportClipsDrawingAndClearsAndRefusesOutsideTheTarget) {
  // Origin (100, 50) and size 200 by 100, so it covers columns 100 to 299 and rows 50 to 149.
  D3DVIEWPORT7 vp = {100, 50, 200, 100, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // Covers the whole target in blue after a white clear. A pixel outside the viewport that is
  // still 0 therefore shows that both were clipped: a leaking clear would leave white, a leaking
  // draw blue.
  Quad(0, 0, 640, 480, 0.5f, 0xFF0000FF);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  auto px = Read(back);
  auto at = [&](int x, int y) { return px[y * 640 + x]; };
  EXPECT_EQ(at(100, 50), Rgb565(0, 0, 31));
  EXPECT_EQ(at(299, 149), Rgb565(0, 0, 31));
  EXPECT_EQ(at(99, 50), 0);
  EXPECT_EQ(at(300, 149), 0);
  EXPECT_EQ(at(100, 150), 0);

  // 600 + 100 is past the 640 columns. The refusal must leave the earlier viewport in place, which
  // GetViewport confirms.
  D3DVIEWPORT7 bad = {600, 0, 100, 100, 0.0f, 1.0f};
  EXPECT_EQ(device->SetViewport(&bad), DDERR_INVALIDPARAMS);
  D3DVIEWPORT7 got = {};
  device->GetViewport(&got);
  EXPECT_EQ(got.dwX, 100u);
}

TEST_F(Display, TexturesAreModulatedAndAddressed) {
  // A 2 by 2 1-5-5-5 texture: white, transparent, red, green.
  DDSURFACEDESC2 td = {};
  td.dwSize = sizeof(td);
  td.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  td.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  td.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  td.dwWidth = 2;
  td.dwHeight = 2;
  td.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  td.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
  td.ddpfPixelFormat.dwRGBBitCount = 16;
  td.ddpfPixelFormat.dwRBitMask = 0x7C00;
  td.ddpfPixelFormat.dwGBitMask = 0x03E0;
  td.ddpfPixelFormat.dwBBitMask = 0x001F;
  td.ddpfPixelFormat.dwRGBAlphaBitMask = 0x8000;
  IDirectDrawSurface7* tex = nullptr;
  ASSERT_EQ(dd->CreateSurface(&td, &tex, nullptr), DD_OK);
  DDSURFACEDESC2 ld = {};
  ld.dwSize = sizeof(ld);
  ASSERT_EQ(tex->Lock(nullptr, &ld, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
  auto* p = static_cast<uint8_t*>(ld.lpSurface);
  // The top bit is alpha: 0xFC00 is opaque red, 0x83E0 opaque green, and 0x0000 has alpha 0.
  uint16_t row0[2] = {0xFFFF, 0x0000}, row1[2] = {0xFC00, 0x83E0};
  memcpy(p, row0, 4);
  // The second row starts lPitch bytes in, which need not be the 4 bytes a row of two texels
  // fills.
  memcpy(p + ld.lPitch, row1, 4);
  ASSERT_EQ(tex->Unlock(nullptr), DD_OK);

  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000F8, 0, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  // With source alpha blending a texel of alpha 0 leaves the background as it was, and one of
  // alpha 1 replaces it.
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
  // Point sampling keeps texels from mixing. Two texels over 64 pixels give each a 32-pixel block,
  // so the samples at 10 and 50 fall well inside separate ones.
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  ASSERT_EQ(device->SetTexture(0, tex), D3D_OK);
  Quad(0, 0, 64, 64, 0.5f, 0xFFFFFFFF);
  // Modulated by a grey diffuse colour.
  Quad(100, 0, 164, 64, 0.5f, 0xFF808080);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  auto px = Read(back);
  auto at = [&](int x, int y) { return px[y * 640 + x]; };
  EXPECT_EQ(at(10, 10), Rgb565(31, 63, 31));
  EXPECT_EQ(at(50, 10), Rgb565(0, 0, 31));  // transparent texel: the blue shows through
  EXPECT_EQ(at(10, 50), Rgb565(31, 0, 0));
  EXPECT_EQ(at(50, 50), Rgb565(0, 63, 0));
  uint16_t grey = at(110, 10);
  // White times 0x80 is 128/255 of full: 15.6 of 31 and 31.6 of 63. The margin of 1 allows for
  // rounding either way.
  EXPECT_NEAR((grey >> 11) & 31, 16, 1);
  EXPECT_NEAR((grey >> 5) & 63, 32, 1);

  // A changed texture is drawn with its new pixels.
  ASSERT_EQ(tex->Lock(nullptr, &ld, DDLOCK_WAIT, nullptr), DD_OK);
  // Opaque blue, written over the first texel. The texture stays bound and the stage states carry
  // over from the previous scene, so the draw below shows whether the new pixels were picked up.
  uint16_t blue = 0x801F;
  memcpy(ld.lpSurface, &blue, 2);
  ASSERT_EQ(tex->Unlock(nullptr), DD_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  Quad(0, 0, 64, 64, 0.5f, 0xFFFFFFFF);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(Pixel(back, 10, 10), Rgb565(0, 0, 31));

  // The device holds a reference to its texture until it is unbound.
  EXPECT_EQ(tex->AddRef(), 3u);
  EXPECT_EQ(tex->Release(), 2u);
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  // Reaches zero because SetTexture with null has already dropped the device's reference.
  EXPECT_EQ(tex->Release(), 0u);
}

TEST_F(Display, SourceBltStretchesBetweenSurfacesOfOneFormat) {
  DDSURFACEDESC2 sd = {};
  sd.dwSize = sizeof(sd);
  // No pixel format is given, so the surface takes the display's 16-bit one, which the copy to the
  // back buffer relies on.
  sd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  sd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  sd.dwWidth = 2;
  sd.dwHeight = 1;
  IDirectDrawSurface7* staging = nullptr;
  ASSERT_EQ(dd->CreateSurface(&sd, &staging, nullptr), DD_OK);
  DDBLTFX fx = {};
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = Rgb565(1, 2, 3);
  // Fills the left of the two pixels; the right one keeps its initial 0.
  RECT left = {0, 0, 1, 1};
  ASSERT_EQ(staging->Blt(&left, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  RECT dst = {0, 0, 8, 4};
  // A null source rectangle means the whole surface. Stretching 2 by 1 to 8 by 4 makes each pixel
  // a 4 by 4 block: (3, 3) ends the left one, (4, 0) begins the right one, and (8, 0) lies
  // outside.
  ASSERT_EQ(back->Blt(&dst, staging, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(Pixel(back, 3, 3), Rgb565(1, 2, 3));
  EXPECT_EQ(Pixel(back, 4, 0), 0);
  EXPECT_EQ(Pixel(back, 8, 0), 0);
  EXPECT_EQ(staging->Release(), 0u);
}

TEST_F(Display, CountsReferencesAndTheChainGoesWithItsPrimary) {
  // AddRef returns the new count, so adding a reference and dropping it again reads the count
  // without changing it.
  EXPECT_EQ(dd->AddRef(), 3u);  // the game's, the Direct3D interface's, this one
  EXPECT_EQ(dd->Release(), 2u);
  // The back buffer: the chain's reference, the one GetAttachedSurface gave, the device's.
  EXPECT_EQ(back->AddRef(), 4u);
  EXPECT_EQ(back->Release(), 3u);
  // The fixture's reference, the back buffer's from the attachment, and this one.
  EXPECT_EQ(zbuffer->AddRef(), 3u);
  EXPECT_EQ(zbuffer->Release(), 2u);
  EXPECT_EQ(device->Release(), 0u);
  // Nulled after the release, as with the others below, or the teardown would release it a second
  // time.
  device = nullptr;
  EXPECT_EQ(primary->Release(), 0u);  // the back buffer goes with it and lets the Z-buffer go
  primary = nullptr;
  EXPECT_EQ(zbuffer->Release(), 0u);
  zbuffer = nullptr;
}

TEST_F(Display, InjectedFailureHitsTheChosenCallOnce) {
  DDraw_FailNextCall("IDirectDrawSurface7::Flip", DDERR_SURFACELOST);
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // The third argument is the number of calls to let through first: with 1 the first Clear
  // succeeds, the second fails and the third succeeds again.
  DDraw_FailNextCall("IDirect3DDevice7::Clear", DDERR_GENERIC, 1);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0), DDERR_GENERIC);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 0), D3D_OK);
  // Surfaces are never lost.
  EXPECT_EQ(primary->IsLost(), DD_OK);
  EXPECT_EQ(primary->Restore(), DD_OK);
  EXPECT_EQ(dd->RestoreAllSurfaces(), DD_OK);
}

TEST_F(Display, ModeSwitchMakesSurfacesOfTheNewSize) {
  // Everything tied to the old size goes before the mode changes, the device first because it
  // holds the back buffer. The DirectDraw and Direct3D objects are kept and used again.
  ASSERT_EQ(device->Release(), 0u);
  device = nullptr;
  ASSERT_EQ(primary->Release(), 0u);
  // The back buffer was destroyed along with the primary, so both pointers are cleared together.
  primary = back = nullptr;
  ASSERT_EQ(zbuffer->Release(), 0u);
  zbuffer = nullptr;
  ASSERT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
  int ww = 0, wh = 0;
  // The window is expected to follow the display mode.
  DDraw_GetWindowSize(&ww, &wh);
  EXPECT_EQ(ww, 800);
  EXPECT_EQ(wh, 600);
  MakeSurfaces();
  int w = 0, h = 0;
  Read(back, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  MakeZ(800, 600);
  ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, back, &device), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0, 0), D3D_OK);
  // The last pixel of the new size, so the clear covered the full 800 by 600 and not the old 640
  // by 480.
  EXPECT_EQ(Pixel(back, 799, 599), 0xFFFF);
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 32, 0, 0), DDERR_INVALIDMODE);
}

// Enumerations and refusals, without the fixture's objects.
TEST(DisplayObjects, EnumeratesTheDisplayDriverAndTwoDevices) {
  // Filled in through the context pointer, because a lambda passed as a plain callback cannot
  // capture.
  struct Found {
    std::vector<std::string> names;
    bool nullGuid = false;
  } found;
  ASSERT_EQ(DirectDrawEnumerateExA(
                [](GUID* guid, LPSTR description, LPSTR, LPVOID context, HMONITOR) -> BOOL {
                  auto* f = static_cast<Found*>(context);
                  f->names.push_back(description);
                  // Overwritten on each call, which is enough because a single entry is expected.
                  f->nullGuid = guid == nullptr;
                  return DDENUMRET_OK;
                },
                &found, DDENUM_ATTACHEDSECONDARYDEVICES),
            DD_OK);
  ASSERT_EQ(found.names.size(), 1u);
  EXPECT_TRUE(found.nullGuid);

  HWND window = qvtest::MakeTestWindow(640, 480);
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  IDirectDraw7* second = nullptr;
  // Refused while the first object is alive, so the test must release that one before it ends.
  EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&second), IID_IDirectDraw7, nullptr),
            DDERR_DIRECTDRAWALREADYCREATED);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  // Exclusive mode is accepted only together with the full-screen flag, as the next call shows.
  EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  DWORD total = 0;
  DDSCAPS2 caps = {DDSCAPS_TEXTURE, 0, 0, 0};
  EXPECT_EQ(dd->GetAvailableVidMem(&caps, &total, nullptr), DD_OK);
  // At least 4,718,592 bytes, or six bytes for each pixel of a 1024 by 768 screen.
  EXPECT_GE(total, 1024u * 768u * 6u);
  DDDEVICEIDENTIFIER2 id;
  EXPECT_EQ(dd->GetDeviceIdentifier(&id, 0), DD_OK);

  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), DD_OK);
  // Text and description are copied, so they can be examined after the enumeration has finished.
  struct Dev {
    std::string text;
    D3DDEVICEDESC7 desc;
  };
  std::vector<Dev> devices;
  ASSERT_EQ(d3d->EnumDevices(
                [](LPSTR text, LPSTR, LPD3DDEVICEDESC7 desc, LPVOID context) -> HRESULT {
                  static_cast<std::vector<Dev>*>(context)->push_back({text, *desc});
                  return D3DENUMRET_OK;
                },
                &devices),
            D3D_OK);
  ASSERT_EQ(devices.size(), 2u);
  // The order is part of what is checked: the software RGB device first, then the hardware one.
  EXPECT_TRUE(devices[0].desc.deviceGUID == IID_IDirect3DRGBDevice);
  EXPECT_TRUE(devices[1].desc.deviceGUID == IID_IDirect3DHALDevice);
  EXPECT_EQ(devices[1].text, id.szDescription);  // named after the OpenGL renderer
  EXPECT_FALSE(devices[1].desc.dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  // Either flag would tell a caller to limit its texture sizes, to powers of two here and to
  // squares below.
  EXPECT_FALSE(devices[1].desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_POW2);
  EXPECT_FALSE(devices[1].desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
  EXPECT_EQ(devices[1].desc.dwMaxTextureWidth, 2048u);
  EXPECT_EQ(devices[1].desc.dwMinTextureWidth, 1u);

  std::vector<DDPIXELFORMAT> zs;
  ASSERT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DHALDevice,
                                    [](LPDDPIXELFORMAT pf, LPVOID context) -> HRESULT {
                                      static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(*pf);
                                      return D3DENUMRET_OK;
                                    },
                                    &zs),
            D3D_OK);
  ASSERT_FALSE(zs.empty());
  // The first format listed is the 16-bit one that the fixture asks for in its own Z-buffer.
  EXPECT_EQ(zs[0].dwFlags, static_cast<DWORD>(DDPF_ZBUFFER));
  EXPECT_EQ(zs[0].dwZBufferBitDepth, 16u);

  // A device on a surface that is no render target is refused.
  DDSURFACEDESC2 sd = {};
  sd.dwSize = sizeof(sd);
  sd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  sd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  sd.dwWidth = sd.dwHeight = 4;
  IDirectDrawSurface7* plain = nullptr;
  ASSERT_EQ(dd->CreateSurface(&sd, &plain, nullptr), DD_OK);
  IDirect3DDevice7* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, plain, &device), DDERR_INVALIDCAPS);
  // A count of zero shows that the refused CreateDevice kept no reference to the surface.
  EXPECT_EQ(plain->Release(), 0u);
  // Released before the DirectDraw object, on which it holds a reference.
  EXPECT_EQ(d3d->Release(), 0u);
  EXPECT_EQ(dd->Release(), 0u);
}

}  // namespace
