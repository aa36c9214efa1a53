/*
 * Brings the display up, switches its mode and renderer and makes its set-up fail, then checks the
 * global device and surface pointers, the surface contents and the log. Most tests go through
 * StartUp, which makes a test window and runs the DirectDraw and then the Direct3D set-up. The log
 * is read from the working folder, so a ScratchDir has to exist before anything is started. Fatal
 * cases run in a child process through EXPECT_EXIT, and the parent then reads the log the child
 * left in the same folder. Settings that change the next start-up, such as a forced failure, must
 * be made before StartUp.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Pc/display.h"
#include "Pc/winmain.h"
#include "frontend/vidmenu.h"
#include "platform/ddraw/ddtest.h"
#include "tests/support/device.h"
#include "tests/support/testsupport.h"
#include "tests/support/testwindow.h"

namespace {

// Reads the file again on each call, so a test can keep one copy and compare it with a later one.
std::string Log() { return qvtest::ReadFile("QVPCERR.LOG"); }

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The lines appear in this order.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
  // The position moves past each line found, so "D3D Device: X" can't be satisfied by the "Got D3D
  // Device: X" line already used. A missing line leaves it in place, so the lines after it are
  // still checked. Other log text may stand in between.
  size_t at = 0;
  for (const std::string& line : lines) {
    size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line;
    if (found != std::string::npos) at = found + line.size();
  }
}

// The DirectDraw part must come first: Direct3D is obtained from the DirectDraw object and renders
// to its back buffer.
void StartUp() {
  HWND window = qvtest::MakeTestWindow(640, 480);
  WINMAIN_InitDirectDraw(window);
  WINMAIN_InitDirect3D(1);
}

// The description depends on the machine the tests run on, so expected log lines are built from it
// instead of a fixed name.
std::string Renderer() {
  DDDEVICEIDENTIFIER2 id = {};
  pDirectDraw->GetDeviceIdentifier(&id, 0);
  return id.szDescription;
}

// Returns through pointers because ASSERT_EQ needs a void function. If the call fails, w and h
// keep the values the caller gave them.
void BackBufferSize(int* w, int* h) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(pBackBuffer->GetSurfaceDesc(&desc), DD_OK);
  *w = static_cast<int>(desc.dwWidth);
  *h = static_cast<int>(desc.dwHeight);
}

using qvtest::PixelOf;

TEST(DisplaySetUp, StartUpBringsTheDeviceUpAndLogsItsChoices) {
  qvtest::ScratchDir dir;
  StartUp();
  ASSERT_NE(pDirectDraw, nullptr);
  ASSERT_NE(pDirect3D, nullptr);
  ASSERT_NE(pD3DDevice, nullptr);
  ASSERT_NE(pPrimarySurface, nullptr);
  ASSERT_NE(pBackBuffer, nullptr);
  ASSERT_NE(pZBuffer, nullptr);
  EXPECT_EQ(ScreenWidth, 640);
  EXPECT_EQ(ScreenHeight, 480);
  std::string renderer = Renderer();
  std::string log = Log();
  // The Z-buffer depth value 1792 is 0x700, the DDBD_16, DDBD_24 and DDBD_32 bits together, in
  // line with the three formats listed above it. With 16 bits among them, that one is chosen.
  ExpectInOrder(log, {
                         "Got DD Device: Primary Display Driver\n",
                         "DD Device: Primary Display Driver\n",
                         "\t\tVideo Card: " + renderer + "\r\n",
                         "\t\tAvailiable Video Mem: 67108864\r\n",
                         "Video Mode 640x480x16bpp\r\n",
                         "Got D3D Device: RGB Emulation\n",
                         "Got D3D Device: " + renderer + "\n",
                         "D3D Device: " + renderer + "\n",
                         "Got ZBuffer: 16\n",
                         "Got ZBuffer: 24\n",
                         "Got ZBuffer: 32\n",
                         "ZBuffer: 16\n",
                         "\r\nDumping D3DDEVICEDESC7\r\n----------------------\r\n",
                         "dwDeviceRenderBitDepth  : 1024\r\n",
                         "dwDeviceZBufferBitDepth : 1792\r\n",
                         "dwMinTextureWidth       : 1\r\n",
                         "dwMinTextureHeight      : 1\r\n",
                         "dwMaxTextureWidth       : 2048\r\n",
                         "dwMaxTextureHeight      : 2048\r\n",
                         "dwMaxTextureRepeat      : 8192\r\n",
                         "dwMaxTextureAspectRatio : 2048\r\n",
                         "  Dumping dpcTriCaps\r\n  ------------------\r\n",
                         "  dwTextureCaps                               : 13\r\n",
                         "  dwTextureCaps & D3DPTEXTURECAPS_POW2        : 0\r\n",
                         "  dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY  : 0\r\n\r\n",
                     });
  // The format with stencil bits is not a plain Z-buffer and is passed over.
  EXPECT_EQ(Count(log, "Got ZBuffer: "), 3);
  EXPECT_EQ(log.find("No 16-bit"), std::string::npos);
  // The logged texture caps, 13, are 1 + 4 + 8. Neither the POW2 bit (2) nor the SQUAREONLY bit
  // (0x20) is in it, so both flags stay 0.
  EXPECT_EQ(TexturePow2Only, 0);
  EXPECT_EQ(TextureSquareOnly, 0);
  EXPECT_EQ(MaxTextureWidth, 2048);
  EXPECT_EQ(MaxTextureHeight, 2048);
  EXPECT_EQ(MinTextureWidth, 1);
  EXPECT_EQ(MinTextureHeight, 1);
  int w = 0, h = 0;
  PcSys_GetScreenSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // The fixed states.
  DWORD v = 0;
  pD3DDevice->GetRenderState(D3DRENDERSTATE_CULLMODE, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_NONE));
  // Depth testing is off after set-up even though a Z-buffer is attached.
  pD3DDevice->GetRenderState(D3DRENDERSTATE_ZENABLE, &v);
  EXPECT_EQ(v, 0u);
  pD3DDevice->GetTextureStageState(0, D3DTSS_MAGFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTFG_LINEAR));
  D3DVIEWPORT7 vp = {};
  pD3DDevice->GetViewport(&vp);
  EXPECT_EQ(vp.dwWidth, 640u);
  EXPECT_EQ(vp.dwHeight, 480u);
}

TEST(DisplaySetUp, ClearedAndFlippedScreenShowsTheColour) {
  qvtest::ScratchDir dir;
  StartUp();
  EXPECT_EQ(PixelOf(pBackBuffer, 0, 0), 0);
  // The colour tests each channel's reduction to 5-6-5: 0xF8 >> 3 is 31, 0x04 >> 2 is 1 and 0x08
  // >> 3 is 1.
  ASSERT_EQ(pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFF80408, 0.0f, 0), D3D_OK);
  ASSERT_EQ(pPrimarySurface->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // After the flip the primary surface holds the cleared picture; the last pixel shows that the
  // clear reached the far corner.
  EXPECT_EQ(PixelOf(pPrimarySurface, 639, 479), (31 << 11) | (1 << 5) | 1);
}

TEST(DisplaySetUp, ModeSwitchResizesTheBackBufferAndSameModeDoesNothing) {
  qvtest::ScratchDir dir;
  StartUp();
  // The resolution setting is an index into this list, so the list has to be built before a switch
  // uses it.
  VIDMENU_BuildModeList();
  GVideoSettings[VIDEO_SCREEN_RESOLUTION] = 1;  // "800x600"
  WINMAIN_SetVideoMode(1);
  EXPECT_EQ(ScreenWidth, 800);
  EXPECT_EQ(ScreenHeight, 600);
  int w = 0, h = 0;
  BackBufferSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  // Direct3D needs a Z-buffer that fits its render target, so it has to be replaced together with
  // the back buffer.
  ASSERT_NE(pZBuffer, nullptr);
  DDSURFACEDESC2 zd = {};
  zd.dwSize = sizeof(zd);
  pZBuffer->GetSurfaceDesc(&zd);
  EXPECT_EQ(zd.dwWidth, 800u);
  D3DVIEWPORT7 vp = {};
  pD3DDevice->GetViewport(&vp);
  EXPECT_EQ(vp.dwWidth, 800u);
  int ww = 0, wh = 0;
  DDraw_GetWindowSize(&ww, &wh);
  EXPECT_EQ(ww, 800);
  EXPECT_EQ(wh, 600);
  // The new surfaces draw.
  ASSERT_EQ(pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0), D3D_OK);
  EXPECT_EQ(PixelOf(pBackBuffer, 799, 599), 0xFFFF);

  std::string before = Log();
  EXPECT_EQ(Count(before, "Video Mode 800x600x16bpp\r\n"), 1);
  // Kept to show that the next call does not rebuild the device; the unchanged log shows that no
  // mode was set.
  IDirect3DDevice7* device = pD3DDevice;
  WINMAIN_SetVideoMode(1);  // already that size: nothing at all
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(pD3DDevice, device);

  GVideoSettings[VIDEO_SCREEN_RESOLUTION] = 0;  // "1024x768"
  WINMAIN_SetVideoMode(1);
  EXPECT_EQ(ScreenWidth, 1024);
  EXPECT_EQ(ScreenHeight, 768);
  // Argument 2 goes to 640x480 whatever the setting says; it still names 1024x768 at this point.
  WINMAIN_SetVideoMode(2);
  BackBufferSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  before = Log();
  // Three calls that must change nothing: the size already in use, argument 3, and argument 1 with
  // an index past the end of the list. An unchanged log and width cover them all.
  WINMAIN_SetVideoMode(2);
  WINMAIN_SetVideoMode(3);
  GVideoSettings[VIDEO_SCREEN_RESOLUTION] = 40;  // outside the list
  WINMAIN_SetVideoMode(1);
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(ScreenWidth, 640);
}

TEST(DisplaySetUp, SwitchingRendererRebuildsTheDevice) {
  qvtest::ScratchDir dir;
  StartUp();
  // 8 asks for the software renderer and 4, further down, for the hardware one; the log shows them
  // as 1 and 0.
  WINMAIN_SwitchRenderer(8);
  EXPECT_EQ(SoftwareRenderer, 1);
  EXPECT_EQ(pZBuffer, nullptr);
  ASSERT_NE(pD3DDevice, nullptr);
  // Software mode: no Z-buffer, power-of-two textures of 1 to 256.
  EXPECT_EQ(TexturePow2Only, 1);
  EXPECT_EQ(TextureSquareOnly, 0);
  EXPECT_EQ(MaxTextureWidth, 256);
  EXPECT_EQ(MaxTextureHeight, 256);
  EXPECT_EQ(MinTextureWidth, 1);
  std::string log = Log();
  ExpectInOrder(log, {"\t\tD3D RENDERER: From 0 to 1\r\n", "D3D Device: RGB Emulation\n"});
  // The software rasteriser locks the back buffer for every frame.
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(pBackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK, nullptr), DD_OK);
  // Reading this value back after Unlock shows that the pointer from Lock leads to the surface's
  // own pixels.
  static_cast<uint16_t*>(desc.lpSurface)[0] = 0x1234;
  ASSERT_EQ(pBackBuffer->Unlock(nullptr), DD_OK);
  EXPECT_EQ(PixelOf(pBackBuffer, 0, 0), 0x1234);

  // Asking for the renderer in use only logs.
  IDirect3DDevice7* device = pD3DDevice;
  // Here the same device pointer means no rebuild, while the request is still logged as 1 to 1.
  WINMAIN_SwitchRenderer(8);
  EXPECT_EQ(pD3DDevice, device);
  EXPECT_NE(Log().find("\t\tD3D RENDERER: From 1 to 1\r\n"), std::string::npos);

  WINMAIN_SwitchRenderer(4);
  EXPECT_EQ(SoftwareRenderer, 0);
  EXPECT_NE(pZBuffer, nullptr);
  EXPECT_EQ(MaxTextureWidth, 2048);
  EXPECT_NE(Log().find("\t\tD3D RENDERER: From 1 to 0\r\n"), std::string::npos);
  // Clearing depth succeeds only with a Z-buffer attached, so this proves the new one is in use;
  // without one the call gives D3DERR_ZBUFFER_NOTPRESENT.
  EXPECT_EQ(pD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
}

TEST(DisplaySetUp, SoftwareStartUpHasNoZBuffer) {
  qvtest::ScratchDir dir;
  // Must be set before StartUp, which decides from it whether to look for a Z-buffer at all.
  SoftwareRenderer = 1;
  StartUp();
  EXPECT_EQ(pZBuffer, nullptr);
  EXPECT_EQ(Log().find("Got ZBuffer"), std::string::npos);
  // The leading line break keeps this search to the line that names the choice, apart from the
  // "Got ZBuffer" lines.
  EXPECT_EQ(Log().find("\nZBuffer: "), std::string::npos);
  EXPECT_EQ(pD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3DERR_ZBUFFER_NOTPRESENT);
}

TEST(DisplaySetUp, ZBufferChoiceTakesSixteenBitsElseTheLastFormat) {
  // The first two cases show that without a 16-bit format the last one listed wins, not the
  // deepest: {32, 24} gives 24. The third shows that 16 wins wherever it stands.
  struct Case {
    std::vector<int> depths;
    int chosen;
    bool noSixteen;
  } cases[] = {
      {{24, 32}, 32, true},
      {{32, 24}, 24, true},
      {{24, 16, 32, 16}, 16, false},
      {{16}, 16, false},
  };
  for (const Case& c : cases) {
    qvtest::ScratchDir dir;
    // Each case needs a start-up of its own, so it runs in a child process. The child hands the
    // depth of the Z-buffer it made back as its exit code.
    EXPECT_EXIT(
        {
          DDraw_SetZBufferDepths(c.depths.data(), static_cast<int>(c.depths.size()));
          StartUp();
          DDSURFACEDESC2 zd = {};
          zd.dwSize = sizeof(zd);
          pZBuffer->GetSurfaceDesc(&zd);
          _exit(static_cast<int>(zd.ddpfPixelFormat.dwZBufferBitDepth));
        },
        ::testing::ExitedWithCode(c.chosen), "");
    std::string log = Log();
    char line[64];
    snprintf(line, sizeof(line), "ZBuffer: %i\n", c.chosen);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    snprintf(line, sizeof(line), "No 16-bit ZBuffer found. Using %i-bit ZBuffer\r\n", c.chosen);
    // Compares presence with the flag, so the message must appear in the fallback cases and must
    // be missing when 16 bits were found.
    EXPECT_EQ(log.find(line) != std::string::npos, c.noSixteen) << log;
  }
}

TEST(DisplaySetUp, OnlyTheFirstEightDevicesOfEachListCount) {
  qvtest::ScratchDir dir;
  // Adds ten devices to each list, more than the eight that are kept, so the counts of 8 below
  // show where listing stops.
  DDraw_SetExtraDevices(10, 10);
  StartUp();
  std::string log = Log();
  EXPECT_EQ(Count(log, "Got DD Device: "), 8);
  // The last one kept is chosen.
  EXPECT_NE(log.find("DD Device: Secondary Display Driver 7\n"), std::string::npos);
  EXPECT_EQ(Count(log, "Got D3D Device: "), 8);
  EXPECT_NE(log.find("D3D Device: " + Renderer() + "\n"), std::string::npos);
  EXPECT_NE(pD3DDevice, nullptr);
}

TEST(DisplaySetUp, CanUseVideoModeNeedsSixBytesAPixel) {
  qvtest::ScratchDir dir;
  // Exactly what 800x600 needs, 2880000 bytes, so a mode that just fits must pass. 1024x768 needs
  // 786432 * 6 = 4718592 and is refused. No device is started; the check uses this global.
  VideoMemory = 800 * 600 * 6;
  EXPECT_TRUE(PcSys_CanUseVideoMode(800, 600));
  EXPECT_FALSE(PcSys_CanUseVideoMode(1024, 768));
  EXPECT_NE(Log().find("\t\tCannot do Mode (1024,768): 4718592 > 2880000\r\n"), std::string::npos);
}

TEST(DisplaySetUp, AlreadyExclusiveIsNoFailure) {
  qvtest::ScratchDir dir;
  // The same call answering DDERR_NOEXCLUSIVEMODE ends the process in the failure table below, so
  // this one code is let through on purpose.
  DDraw_AnswerNextCooperativeLevel(DDERR_EXCLUSIVEMODEALREADYSET);
  StartUp();
  EXPECT_NE(pD3DDevice, nullptr);
  EXPECT_EQ(Log().find("D3D Error"), std::string::npos);
}

// The Windows start-up brings the display up before it says so.
TEST(DisplaySetUp, WindowsStartUpBringsTheDisplayUpAndReleasesItAtTheEnd) {
  qvtest::ScratchDir dir;
  qvtest::WriteFile(dir.file("Demo.pkr"), "");
  // Static because the lambda captures nothing. The entry runs between set-up and release, and by
  // the time WinMain returns the pointers are null again, so they have to be looked at from inside
  // it.
  static bool up;
  WinMain_GameEntry = [] {
    up = pD3DDevice && pBackBuffer && pZBuffer;
    return 0;
  };
  // An array rather than a literal, since WinMain takes a pointer to writable characters.
  char commandLine[] = "";
  WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL);
  EXPECT_TRUE(up);
  std::string log = Log();
  ExpectInOrder(log, {"DD Device: Primary Display Driver\n", "Video Mode 640x480x16bpp\r\n",
                      "D3D Device: ", "ZBuffer: 16\n", "Dumping D3DDEVICEDESC7\r\n",
                      "DirectX and Direct3D Are Up\r\n"});
  EXPECT_EQ(log.find("D3D Error"), std::string::npos);
  EXPECT_EQ(pDirectDraw, nullptr);
  EXPECT_EQ(pPrimarySurface, nullptr);
  EXPECT_EQ(pD3DDevice, nullptr);
}

// A failure at any step of the set-up logs the result with this module's position, releases
// everything and ends the process with the result (of which the host keeps the low 8 bits).
TEST(DisplaySetUpDeathTest, EveryFailingSetUpStepIsFatal) {
  struct Step {
    const char* call;
    // How many calls of that name succeed before the failing one: Blt with 1 fails the second Blt,
    // SetRenderState with 2 the third.
    int skip;
    HRESULT result;
    const char* name;
  } steps[] = {
      {"DirectDrawEnumerateExA", 0, DDERR_GENERIC, "DDERR_GENERIC"},
      {"DirectDrawCreateEx", 0, DDERR_NODIRECTDRAWHW, "DDERR_NODIRECTDRAWHW"},
      {"IDirectDraw7::GetAvailableVidMem", 0, DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
      {"IDirectDraw7::GetDeviceIdentifier", 0, DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
      {"IDirectDraw7::SetCooperativeLevel", 0, DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE"},
      {"IDirectDraw7::SetDisplayMode", 0, DDERR_INVALIDMODE, "DDERR_INVALIDMODE"},
      {"IDirectDraw7::CreateSurface", 0, DDERR_OUTOFVIDEOMEMORY, "DDERR_OUTOFVIDEOMEMORY"},
      {"IDirectDrawSurface7::GetAttachedSurface", 0, DDERR_NOTFOUND, "DDERR_NOTFOUND"},
      {"IDirectDrawSurface7::Blt", 0, DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY"},
      {"IDirectDrawSurface7::Blt", 1, DDERR_SURFACELOST, "DDERR_SURFACELOST"},
      {"IDirectDraw7::QueryInterface", 0, DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT"},
      {"IDirect3D7::EnumDevices", 0, DDERR_GENERIC, "DDERR_GENERIC"},
      {"IDirect3D7::EnumZBufferFormats", 0, DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
      {"IDirectDraw7::CreateSurface", 1, DDERR_NOZBUFFERHW, "DDERR_NOZBUFFERHW"},
      {"IDirectDrawSurface7::AddAttachedSurface", 0, DDERR_CANNOTATTACHSURFACE, "DDERR_CANNOTATTACHSURFACE"},
      {"IDirect3D7::CreateDevice", 0, D3DERR_INVALID_DEVICE, "D3DERR_INVALID_DEVICE"},
      {"IDirect3DDevice7::SetViewport", 0, DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
      {"IDirect3DDevice7::SetRenderState", 2, D3DERR_INITFAILED, "D3DERR_INITFAILED"},
      {"IDirect3DDevice7::SetTextureStageState", 6, DDERR_GENERIC, "DDERR_GENERIC"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.call) + " after " + std::to_string(s.skip));
    qvtest::ScratchDir dir;
    // A failed step must end the process inside StartUp. If StartUp returns, _exit(0) gives a code
    // that doesn't match. DDERR_GENERIC, 0x80004005, is expected as exit code 5.
    EXPECT_EXIT(
        {
          DDraw_FailNextCall(s.call, s.result, s.skip);
          StartUp();
          _exit(0);
        },
        ::testing::ExitedWithCode(static_cast<uint32_t>(s.result) & 0xFF), "");
    std::string log = Log();
    char code[96];
    // The log carries both the name and the full value, as in ": DDERR_GENERIC (80004005)",
    // because the exit code alone keeps too little to tell results apart.
    snprintf(code, sizeof(code), ": %s (%08x)\r\n", s.name, static_cast<uint32_t>(s.result));
    size_t at = log.find("D3D Error: [");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("display.cpp], line ", at), std::string::npos) << log;
    EXPECT_NE(log.find(code, at), std::string::npos) << log;
    // One message exactly: releasing everything after the failure must not report further errors.
    EXPECT_EQ(Count(log, "D3D Error: "), 1) << log;
  }
}

TEST(DisplaySetUpDeathTest, AReleaseLeavingReferencesIsFatalWithTheCount) {
  qvtest::ScratchDir dir;
  // The switch to 800x600 has to release the old Z-buffer. The two extra references leave its
  // count at 2, and that count becomes the exit code and the logged value.
  EXPECT_EXIT(
      {
        StartUp();
        VIDMENU_BuildModeList();
        GVideoSettings[VIDEO_SCREEN_RESOLUTION] = 1;
        pZBuffer->AddRef();
        pZBuffer->AddRef();
        WINMAIN_SetVideoMode(1);
        _exit(0);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_NE(Log().find("(00000002)\r\n"), std::string::npos) << Log();
}

TEST(DisplaySetUpDeathTest, NoPlainZBufferFormatIsFatal) {
  qvtest::ScratchDir dir;
  // An empty format list leaves nothing to fall back on, so set-up ends with DDERR_NOZBUFFERHW.
  // That is 0x88760154, so the exit code is 0x54, or 84.
  EXPECT_EXIT(
      {
        DDraw_SetZBufferDepths(nullptr, 0);
        StartUp();
        _exit(0);
      },
      ::testing::ExitedWithCode(static_cast<uint32_t>(DDERR_NOZBUFFERHW) & 0xFF), "");
  EXPECT_NE(Log().find("(88760154)\r\n"), std::string::npos) << Log();
}

}  // namespace
