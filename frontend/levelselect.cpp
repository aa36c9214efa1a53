/*
 * Runs the level select screen, from loading its fonts to handing back the chosen row or -1.
 * LevelSel_Run builds a CLevelSelect and calls its Update and Draw each frame until done is set; a
 * request to view the goals deletes the screen, shows the load screen and builds a new one.
 * ShowLevel passes the shared LevelSelCurrent to the windows, which follow at their own pace. The
 * picture windows start with placeholders and take in files as the spool manager delivers them, so
 * the manager is updated before the windows.
 */
#include "frontend/levelselect.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Pc/display.h"
#include "Pc/pcinput.h"
#include "frontend/shell.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "Pc/geom.h"
#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/spool.h"
#include "core/spoolmanager.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "frontend/leveltable.h"
#include "frontend/loadscreen.h"
#include "frontend/menu.h"
#include "frontend/mouse.h"
#include "modes/career.h"
#include "modes/netgame.h"
#include "frontend/shell.h"
#include "objects/item.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/model.h"
#include "render/palette.h"
#include "render/rect.h"
#include "skater/skatermanager.h"

int32_t LevelSelCurrent = 0;


namespace {

constexpr int GAME_CAREER = 1;

// Writes the settings into the window's own copy, so the shared font keeps its own. The file must
// already be loaded, or only the settings are written. The owner gives the copy back with
// Menu_ReleaseFontCopy.
void CopyFont(CFont& to, const char* file, int hAlign, int vAlign, int scale) {
  if (CFont* loaded = FontTools_Find(file)) Menu_CopyFont(&to, loaded);
  to.hAlign = hAlign;
  to.vAlign = vAlign;
  to.SetRGB(128, 128, 128);
  to.scale = scale;
}

// A placeholder picture read whole (64 x 64 slices), one image per usable row.
void LoadPlaceholders(const char* file, CBmpImage* pictures[LEVELSEL_ROWS]) {
  const int32_t size = FileIO_Open(file);
  QASSERT(size > 0, "couldn't load");
  if (size <= 0) return;
  auto* block = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  QASSERT(block != nullptr, "couldn't allocate memory");
  if (!block) return;
  FileIO_Load(block);
  FileIO_Sync();
  // The block is freed right after this loop, so the images must not depend on it.
  for (int r = 0; r < LEVELSEL_ROWS; r++) pictures[r] = new CBmpImage(block, size, 1, 64, 64);
  Mem_Free(block);
}

// Queues each row's picture, the shown row's first.
void QueuePictures(int shown, bool preview, int32_t handles[LEVELSEL_ROWS]) {
  int order[LEVELSEL_ROWS];
  Spooler_MakeNearFirstOrder(order, LEVELSEL_ROWS, shown);
  for (int i = 0; i < LEVELSEL_ROWS; i++) {
    const int row = order[i];
    const SLevelInfo& level = GLevelTable[row];
    const char* name = preview ? level.previewPicture : level.levelPicture;
    char text[64];
    snprintf(text, sizeof(text), "%s", name ? name : "");
    if (!text[0]) {
      if (preview) QASSERT(0, "zero video image for %s\n", level.location ? level.location : "");
      continue;
    }
    // A picture the data set lacks keeps the placeholder (a missing file would stop the game).
    if (!FileIO_Exists(text)) continue;
    handles[row] = pSpoolManager ? pSpoolManager->AddFile(text, 0, 1, -1) : -1;
  }
}

// A row's picture arrived: its pixels replace the placeholder's.
bool TakeArrived(int32_t& handle, CBmpImage* picture) {
  if (handle < 0 || !pSpoolManager || !pSpoolManager->IsLoaded(handle)) return false;
  void* buffer = pSpoolManager->TakeBuffer(handle);
  handle = -1;
  QASSERT(buffer != nullptr, "no file data found");
  if (!buffer) return false;
  if (picture) picture->ReloadPixels(static_cast<uint8_t*>(buffer), Mem_GetAllocSize(buffer));
  Mem_Free(buffer);
  return true;
}

// One line of a skater panel from the name at *p: at most 9 characters, broken at the last
// blank seen, or just after a '-'.
void NameLine(const char*& p, char out[21]) {
  while (*p == ' ') p++;
  // Index 9 is looked at too, so that a blank just after nine characters still counts. "Custom
  // Skater" has its blank at 6 and gives "Custom", then "Skater" on the next call. A blank breaks
  // a short name as well: "Al Bo" becomes "Al" and "Bo".
  int lastBlank = -1;
  int i = 0;
  for (; i <= 9 && p[i]; i++) {
    if (p[i] == ' ') lastBlank = i;
    if (i == 9) break;
    if (p[i] == '-') {
      i++;
      break;
    }
  }
  const int length = lastBlank >= 0 ? lastBlank : (i > 9 ? 9 : i);
  memcpy(out, p, static_cast<size_t>(length));
  out[length] = 0;
  p += length;
  if (!out[0]) strcpy(out, " ");
}

}  // namespace

// The game type alone settles row 1. A negative row would skip the loop and count as accessible,
// so callers have to check the range first.
bool LevelAccessible(int row, int gameType) {
  if (row == 1) return gameType != GAME_CAREER;
  for (int i = 0; i <= row; i++)
    if (!Career_IsLevelOpen(i, gameType)) return false;
  return true;
}

// ---- CVersusWindow ----

void CVersusWindow::SplitName(const char* name, char line1[21], char line2[21]) {
  const char* p = name ? name : "";
  // p moves on with each call, so the second line starts where the first stopped; what is left
  // after two lines is dropped.
  NameLine(p, line1);
  NameLine(p, line2);
}

CVersusWindow::CVersusWindow(int player, int x, int y, int startX, int startY) : CScreenWindow(x, y, startX, startY) {
  CopyFont(font, "q9font1.fnt", 2, 2, 3584);
  char name[128] = {};
  GSkaterManager.GetSkaterName(player, name);
  SplitName(name, lines[0], lines[1]);
  if (player == 1) AddElement(new CSpriteElement("q9versus.bmp", -76, -45, -1, -1, 0, 0));
  const char* face = GSkaterManager.GetFaceBitmap(player);
  if (face && face[0]) AddElement(new CSpriteElement(face, 0, -32, -1, -1, 0, 0));
  AddElement(new CTextElement(lines[1], &font, -2, 14, -2, -30));
  AddElement(new CTextElement(lines[0], &font, -2, 4, -2, -20));
}

CVersusWindow::~CVersusWindow() {
  DeleteChildren();
  Menu_ReleaseFontCopy(&font);
}

// ---- CGlobeWindow ----

CGlobeWindow::CGlobeWindow(int x, int y, int startX, int startY) : CScreenElement(x, y, startX, startY) {
  // A data set without the globe model shows the crosshair alone.
  if (FileIO_Exists("globe.psx")) {
    region = Spool_PSX("globe", 0, 0, 1);
    SpoolSync();
  }
  item = new CItem();
  if (region >= 0) item->SetPSX("globe");
  item->mPos[0] = 0;
  item->mPos[1] = 0;
  item->mPos[2] = -0x50000;
  Geom_IdentityRotation(&camera.orientation);
  GeomFloat_SetTranslation(&camera.orientation, CVector{0, 0, -300});
  // Both integer matrices become the identity, with 4096 standing for one. The translation above
  // and position[2] below hold the same -300, so a change of distance has to be made in both.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) camera.viewRotation[r][c] = camera.scaledViewRotation[r][c] = r == c ? 4096 : 0;
  camera.position[2] = -300;
  M3dInit_SetFog(10, 6000, 2048);
  M3dInit_Init();
  crosshair = new CBmpImage("q9crossh.bmp", 1, 0, 0);
  crosshair->Commit();
  crosshair->hAlign = 1;
  crosshair->vAlign = 1;
  viewport.near = 10;
  viewport.far = 30000;
  viewport.fovTan = 3413;
  SetLevel(LevelSelCurrent);
}

CGlobeWindow::~CGlobeWindow() {
  if (region >= 0 && region < MAXPSXS) {
    ClearRegion(region, 1);
    Regions[region].name[0] = 0;
  }
  delete item;
  delete crosshair;
}

void CGlobeWindow::SetLevel(int row) {
  if (row < 0 || row >= LEVEL_TABLE_ROWS) return;
  angle = GLevelTable[row].globeAngle;
  marker = GLevelTable[row].globeMarker;
}

int CGlobeWindow::Update() {
  // 4096 units make a full turn, so the mask wraps an angle into 0 to 4095: -1024 becomes 3072.
  if (item) item->mAngles[1] = static_cast<int16_t>(angle & 4095);
  return CScreenElement::Update();
}

void CGlobeWindow::Draw(int px, int py) {
  if (hidden) return;
  const int cx = currentX + px, cy = currentY + py;
  const int w = ScreenWidth > 0 ? ScreenWidth : 512, h = ScreenHeight > 0 ? ScreenHeight : 240;
  // Scales a 130 x 80 box from the 512 x 240 layout to the real screen: around (367, 70) at 640 x
  // 480, left is 302 * 640 / 512 = 377 and right 540. The edges are unsigned, so the box must not
  // reach past the left or top.
  viewport.left = static_cast<uint16_t>((cx - 65) * w / 512);
  viewport.right = static_cast<uint16_t>((cx + 65) * w / 512);
  viewport.top = static_cast<uint16_t>((cy - 40) * h / 240);
  viewport.bottom = static_cast<uint16_t>((cy + 40) * h / 240);
  viewport.centreX = static_cast<int16_t>(cx * w / 512);
  viewport.centreY = static_cast<int16_t>(cy * h / 240);
  if (item && region >= 0 && pDoubleBuffer) {
    M3d_BeginViewport(&camera, &viewport, pDoubleBuffer->ViewOT ? pDoubleBuffer->ViewOT : pDoubleBuffer->OT);
    M3d_RenderObjectList(item);
    M3d_EndViewport();
  }
  if (marker != -1 && crosshair) crosshair->Draw(cx, cy + marker, 0);
}

bool CGlobeWindow::MouseHit() {
  // The circle is fixed in layout coordinates, so moving the globe means changing it too. A click
  // arrives as a pad press.
  if (!Mouse_InCircle(361, 70, 50)) return false;
  if (MouseClicked && mouseMask != 0) PcInput_InjectPadBits(static_cast<uint16_t>(mouseMask));
  return true;
}

// ---- CLevelNameWindow ----

CLevelNameWindow::CLevelNameWindow(int x, int y, int startX, int startY) : CScreenWindow(x, y, startX, startY) {
  CopyFont(font, "q9font1.fnt", 0, 3, 4096);
  name = new CSlidingText(" ", &font, 1, -262, 0, -1, -1);
  location = new CSlidingText(" ", &font, 0, 522, 0, -1, -1);
  AddElement(name);
  AddElement(location);
  // SetLevel measures the name of the row in shown, so shown has to be a valid row before the
  // first call.
  shown = LevelSelCurrent;
  SetLevel(LevelSelCurrent);
}

CLevelNameWindow::~CLevelNameWindow() {
  DeleteChildren();
  Menu_ReleaseFontCopy(&font);
}

void CLevelNameWindow::SetLevel(int row) {
  if (row < 0 || row >= LEVEL_TABLE_ROWS) return;
  wanted = row;
  state = 2;
  const int widthShown = font.GetTextWidth(GLevelTable[shown].name);
  const int widthWanted = font.GetTextWidth(GLevelTable[wanted].name);
  // Targets are relative to the window, so its own targetX is taken off. With the window at 56 and
  // a width of 100, the name goes to -166, which is -110 on the screen, and the location to 466,
  // which is 522.
  name->targetX = -targetX - (widthShown > widthWanted ? widthShown : widthWanted) - 10;
  location->targetX = 522 - targetX;
}

int CLevelNameWindow::Update() {
  const int answer = CScreenWindow::Update();
  name->Update();
  location->Update();
  // After SetLevel the state stays 2 until both texts have slid out, is 0 for the update that
  // changes them and sends them in, then 1. A SetLevel in between starts again at 2, and the last
  // row asked for wins.
  if (state == 2) {
    if (name->arrived && location->arrived) state = 0;
  } else if (state == 0) {
    shown = wanted;
    const SLevelInfo& level = GLevelTable[shown];
    name->targetX = 0;
    name->SetText(level.name[0] ? level.name : " ");
    location->targetX = font.GetTextWidth(level.name) + gap;
    location->SetText(level.location && level.location[0] ? level.location : " ");
    state = 1;
  }
  return answer;
}

// ---- CVideoWindow ----

CVideoWindow::CVideoWindow(int row, int frame, int x, int y, int startX, int startY)
    : CScreenWindow(x, y, startX, startY) {
  shown = row >= 0 && row < LEVELSEL_ROWS ? row : 0;
  LoadPlaceholders("levna.bmp", pictures);
  if (pictures[shown]) pictures[shown]->Upload();
  if (frame) AddElement(new CSpriteElement("q9win5.bmp", 0, 0, -1, -1, 0, 0));
  QueuePictures(shown, true, handles);
}

CVideoWindow::~CVideoWindow() {
  PsxLib_WaitDrawDone(0);
  for (CBmpImage*& p : pictures) {
    delete p;
    p = nullptr;
  }
}

void CVideoWindow::SetLevel(int row) {
  // Only remembered here; Update takes it in state 3, so a row asked for during loading is not
  // lost, and a later request replaces it.
  if (row >= 0 && row < LEVELSEL_ROWS) pending = row;
}

int CVideoWindow::Update() {
  // Loading lasts at least 32 updates and until the spool manager has finished. The states then go
  // 1, 2, 3 and wait in 3 for a pending row, which 4 swaps in before returning to 1. Draw makes
  // the step from 2 to 3, so a hidden window stops there.
  switch (state) {
    case 0:
      for (int r = 0; r < LEVELSEL_ROWS; r++) TakeArrived(handles[r], pictures[r]);
      if (countdown > 0) countdown--;
      if (countdown == 0 && (!pSpoolManager || pSpoolManager->IsFinished())) state = 1;
      break;
    case 1:
      state = 2;
      countdown = 2;
      break;
    case 2:
      if (countdown > 0) countdown--;
      break;
    case 3:
      if (pending >= 0) state = 4;
      break;
    case 4:
      // Unloading comes first because ShowLevel(0) can make pending equal to shown; the other
      // order would end with that picture unloaded.
      if (pictures[shown]) pictures[shown]->Unload();
      if (pictures[pending]) pictures[pending]->Upload();
      shown = pending;
      pending = -1;
      state = 1;
      break;
  }
  return CScreenWindow::Update();
}

void CVideoWindow::Draw(int px, int py) {
  if (hidden) return;
  if (pictures[shown]) pictures[shown]->Draw(currentX + 10 + px, currentY + 19 + py, 0);
  // The frame-memory copy of the picture has no effect here; the state machine goes on.
  if (state == 2 && countdown == 0) state = 3;
  CScreenWindow::Draw(px, py);
}

// ---- CGoalWindow ----

CGoalWindow::CGoalWindow(int row, int type, int x, int y, int startX, int startY)
    : CScreenElement(x, y, startX, startY), gameType(type) {
  CopyFont(font, "q9font2.fnt", 1, 1, 4096);
  shown = row >= 0 && row < LEVELSEL_ROWS ? row : 0;
  LoadPlaceholders("q9levl11.bmp", pictures);
  // The placeholder of a locked row is grey too; Update repeats the step for the real picture,
  // whose pixels replace these.
  for (int r = 0; r < LEVELSEL_ROWS; r++) {
    if (!pictures[r]) continue;
    if (!LevelAccessible(r, gameType)) pictures[r]->MakeGreyscale();
    pictures[r]->hAlign = 1;
    pictures[r]->vAlign = 1;
  }
  if (pictures[shown]) {
    pictures[shown]->Upload();
    width = pictures[shown]->GetWidth();
    height = pictures[shown]->GetHeight();
  }
  offsetX = width / 2;
  offsetY = height / 2;
  QueuePictures(shown, false, handles);
  SetLockTexts();
}

CGoalWindow::~CGoalWindow() {
  for (CBmpImage*& p : pictures) {
    delete p;
    p = nullptr;
  }
  if (pSpoolManager) pSpoolManager->KillAll();
  Menu_ReleaseFontCopy(&font);
}

void CGoalWindow::SetLevel(int row, int) {
  if (row < 0 || row >= LEVELSEL_ROWS) return;
  shown = row;
  SetLockTexts();
}

void CGoalWindow::SetLockTexts() {
  textsShown = 0;
  if (LevelAccessible(shown, gameType)) return;
  if (gameType == GAME_CAREER) {
    // The sign tells the kind of need: 5000 gives "need 5000 dollars", -1 gives "need 1 medal" and
    // -3 gives "need 3 medals".
    const int need = Career_GetLevelUnlockNeed(shown);
    if (need >= 0)
      snprintf(text[0], sizeof(text[0]), "need %d dollars", need);
    else if (need == -1)
      snprintf(text[0], sizeof(text[0]), "need 1 medal");
    else
      snprintf(text[0], sizeof(text[0]), "need %d medals", -need);
  } else {
    snprintf(text[0], sizeof(text[0]), "play career mode");
  }
  snprintf(text[1], sizeof(text[1]), "to unlock level");
  for (int i = 0; i < 2; i++) textX[i] = width / 2;
  // Each line is moved from the middle by half its own height and 2 more. With a picture 64 high
  // and text 10 high, the lines lie at 25 and 39.
  textY[0] = height / 2 - font.GetTextHeight(text[0]) / 2 - 2;
  textY[1] = height / 2 + font.GetTextHeight(text[1]) / 2 + 2;
  textsShown = 1;
}

int CGoalWindow::Update() {
  // TakeArrived has to stay left of the &&, since it is the call that takes the file: tested
  // second, it would be skipped for accessible rows and they would keep the placeholder.
  for (int r = 0; r < LEVELSEL_ROWS; r++)
    if (TakeArrived(handles[r], pictures[r]) && !LevelAccessible(r, gameType)) pictures[r]->MakeGreyscale();
  return CScreenElement::Update();
}

void CGoalWindow::Draw(int px, int py) {
  if (hidden) return;
  if (textsShown)
    for (int i = 0; i < 2; i++) font.Print(currentX + textX[i] + px, currentY + textY[i] + py, text[i], 0);
  // Primitives at one ordering table depth are drawn last added first, so this reads backwards:
  // the area is narrowed to the window, the picture is drawn, the full area comes back and the
  // texts end up on top.
  Gfx_AddDrawArea(0, 0, 512, 256, 0);
  if (pictures[shown]) pictures[shown]->Draw(currentX + offsetX + px, currentY + offsetY + py, 0);
  Gfx_AddDrawArea(currentX + px, currentY + py, width, height, 0);
}

// ---- CLevelSelect ----

CLevelSelect::CLevelSelect() : CScreenWindow(0, 0) {
  // Old requests are dropped before the windows below queue theirs; any later, this would cancel
  // those as well.
  if (pSpoolManager) pSpoolManager->KillAll();
  background = ScreenTools_LoadSprite("q9bgd3.bmp");
  CopyFont(fonts[0], "q9font3.fnt", 0, 0, 4096);
  CopyFont(fonts[1], "q9font2.fnt", 0, 3, 4096);
  CopyFont(fonts[2], "q9font1.fnt", 0, 3, 4096);
  const struct {
    const char* picture;
    int x;
  } prompt[] = {{"kzoBack.bmp", 50}, {"kzoAccept.bmp", 400}, {"kzoblank.bmp", 318}};
  for (int i = 0; i < 3; i++) prompts[i] = new CButtonPrompt(prompt[i].picture, " ", &fonts[1], prompt[i].x, 220, prompt[i].x, 260);
  const bool career = ShellGameType == GAME_CAREER;
  if (career) {
    medals = new CMedalElement(&fonts[0], 244, 133, 512, 133);
    AddElement(medals);
  }
  if (!NETGAME_IsNetMode()) {
    if (career) {
      versus[0] = new CVersusWindow(0, 427, 119, 640, 119);
    } else if (ShellMultiplayer) {
      versus[0] = new CVersusWindow(0, 427, 118, 640, 118);
      versus[1] = new CVersusWindow(1, 427, 180, 640, 180);
    } else {
      versus[0] = new CVersusWindow(0, 427, 180, 640, 180);
    }
    for (CVersusWindow* v : versus)
      if (v) AddElement(v);
  }
  globe = new CGlobeWindow(367, 70, -1, -1);
  nameWindow = new CLevelNameWindow(56, 35, -1, -1);
  video = new CVideoWindow(LevelSelCurrent, 1, 61, 126, -128, 126);
  goals = new CGoalWindow(LevelSelCurrent, ShellGameType, 65, 46);
  AddElement(globe);
  AddElement(nameWindow);
  AddElement(video);
  AddElement(goals);
  if (career) {
    completion = new CButtonPrompt("q9lvgoal.bmp", "00%", &fonts[1], 75, 106, -1, -1);
    completion->SetText("00%");
    AddElement(completion);
  }
  done = 0;
  // Has to come last, because ShowLevel uses all four windows and the completion prompt.
  ShowLevel(0);
}

CLevelSelect::~CLevelSelect() {
  // The prompts and the background are not children, so they are deleted by hand. The fonts are
  // released last, as the prompts were given their addresses.
  for (CButtonPrompt*& p : prompts) {
    delete p;
    p = nullptr;
  }
  delete background;
  DeleteChildren();
  for (CFont& f : fonts) Menu_ReleaseFontCopy(&f);
}

int CLevelSelect::Completion(int row) {
  const SCharacterProgress* progress = Career_GetProgress(Get_Selected_Skater(0));
  if (!progress || row < 0 || row >= LEVEL_TABLE_ROWS) return 0;
  if (GLevelTable[row].competition) {
    const uint16_t word = row < CAREER_LEVELS ? progress->goals[row] : 0;
    // The bits are tested from the highest value down, so one that counts more hides the others:
    // 0x0C00 gives 90, and 0x8800 gives 60 + 10 = 70.
    int percent = word & 0x0400 ? 90 : word & 0x0800 ? 60 : word & 0x1000 ? 30 : 0;
    if (word & 0x8000) percent += 10;
    return percent;
  }
  return 10 * Career_CountGoals(const_cast<SCharacterProgress*>(progress), row);
}

void CLevelSelect::ShowLevel(int step) {
  LevelSelCurrent += step;
  if (LevelSelCurrent >= 1 || LevelSelCurrent < 0) LevelSelCurrent = 0;
  nameWindow->SetLevel(LevelSelCurrent);
  globe->SetLevel(LevelSelCurrent);
  video->SetLevel(LevelSelCurrent);
  goals->SetLevel(LevelSelCurrent, step < 0);
  if (completion) {
    char text[16];
    snprintf(text, sizeof(text), "%2d%%", Completion(LevelSelCurrent));
    completion->SetText(text);
  }
}

int CLevelSelect::Update() {
  if (pSpoolManager) pSpoolManager->Update();
  // Outside multiplayer the second pad must not accept or go back, and the loops below read every
  // pad.
  if (!ShellMultiplayer) Pad_ClearPressed(&Pads[1]);
  for (SPad& pad : Pads) {
    pad.buttons[PAD_LEFT].pressed = 0;
    pad.buttons[PAD_RIGHT].pressed = 0;
  }
  bool accept = false, back = false;
  for (SPad& pad : Pads) {
    if (pad.buttons[PAD_CROSS].pressed || pad.buttons[PAD_START].pressed) accept = true;
    if (pad.buttons[PAD_TRIANGLE].pressed) back = true;
  }
  // Accept wins over back, and back over the goals view. Each press is cleared as it is used. A
  // locked row only plays a sound and the screen stays open.
  if (accept) {
    for (SPad& pad : Pads) pad.buttons[PAD_CROSS].pressed = pad.buttons[PAD_START].pressed = 0;
    if (LevelAccessible(LevelSelCurrent, ShellGameType)) {
      SFX_Play(145, 8192, 0);
      result = LevelSelCurrent;
      done = 1;
    } else {
      SFX_Play(146, 8192, 0);
    }
  } else if (back) {
    for (SPad& pad : Pads) pad.buttons[PAD_TRIANGLE].pressed = 0;
    SFX_Play(147, 8192, 0);
    result = -1;
    done = 1;
  } else if (Pads[0].buttons[PAD_CIRCLE].pressed && ShellGameType == GAME_CAREER) {
    Pads[0].buttons[PAD_CIRCLE].pressed = 0;
    SFX_Play(145, 8192, 0);
    result = LEVELSEL_VIEW_GOALS;
    done = 1;
  }
  for (CButtonPrompt* p : prompts)
    if (p) p->Update();
  return CScreenWindow::Update();
}

void CLevelSelect::Draw(int x, int y) {
  for (CButtonPrompt* p : prompts)
    if (p) p->Draw(0, 0);
  CScreenWindow::Draw(x, y);
  if (background && pDoubleBuffer) background->Draw(pDoubleBuffer->OT, 0, 0);
}

void LevelSel_Run(int* result) {
  const int32_t saved = ScreenTools_EnterSettings();
  const SRect16 area = {512, 0, 512, 256};
  PsxLib_ClearImage(&area, 128, 0, 0);
  const char* const fontFiles[] = {"mainf.fnt", "q9font3.fnt", "q9font2.fnt", "q9font1.fnt", "ingame1.fnt", "q9tricks.fnt"};
  for (const char* f : fontFiles) FontTools_Load(f);
  Util_StopScreenFlash();
  int answer;
  for (;;) {
    auto* screen = new CLevelSelect();
    Pad_ClearPressed(&Pads[0]);
    Pad_ClearPressed(&Pads[1]);
    for (int frame = 0;; frame++) {
      WINMAIN_PumpMessages();
      PcSys_UpdateTicksFromClock();
      D3DTIMER_UpdateFrameRate();
      FrontEnd2_UpdateMusic();
      // Tested before a new frame begins, so the frame that set done has already been drawn and
      // ended.
      if (screen->done) break;
      ScreenTools_BeginFrameAfterMessages(frame);
      screen->Update();
      screen->Draw(0, 0);
      ScreenTools_EndFrame();
      if (Front_CheckSoftReset()) break;
    }
    answer = screen->result;
    delete screen;
    // The next pass builds a new screen; LevelSelCurrent is global, so the row outlives the
    // deleted one.
    if (answer != LEVELSEL_VIEW_GOALS) break;
    QASSERT(ShellGameType == GAME_CAREER, "must be in career mode");
    GGameType = 1;
    GLevel = LevelSelCurrent;
    PsxStub_Sync();
    LoadScreen_Show(1);
    LoadScreen_WaitForStart();
  }
  if (answer == -1) Db_BeginFrame();
  for (const char* f : fontFiles) FontTools_Unload(f);
  BackgroundColour = saved;
  if (result) *result = answer;
}
