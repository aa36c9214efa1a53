/*
 * Runs the options screen as a state machine: the menus, prompts and models are built once, the
 * sub-windows on demand, and one state at a time is shown. Options_Loop builds the screen, copies
 * the game's settings into it, runs the shared loop, then writes the settings back before deleting
 * it. HandleInput reads the pads, opens or closes a sub-window and writes only the requested
 * state; the next Update makes that state current and runs the menu or window that belongs to it.
 * The menus and sub-windows share the screen's fonts and cursors, so these are freed last.
 */
#include "frontend/options.h"

#include <cstdio>
#include <cstring>

#include "Pc/log.h"
#include "Pc/display.h"
#include "Pc/sprite.h"
#include "core/fileio.h"
#include "core/music.h"
#include "core/package.h"
#include "core/pad.h"
#include "core/util.h"
#include "frontend/playerui.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/model.h"

// The shell's request flags and light; the shell defines the real ones.
__attribute__((weak)) uint8_t OptionsWantControls = 0;
__attribute__((weak)) uint8_t OptionsWantVideo = 0;
__attribute__((weak)) int ShellCreditsKind = 0;
// As a weak definition this gives way at link time to a strong one of the same name. A null light
// is ignored.
__attribute__((weak)) void FrontEnd2_SetupLight(SLightingRecord* light) {
  if (light) *light = M3dDefaultLighting;
}

namespace {

// The id is what HandleInput switches on, so a new row needs a case there. Id 18 means Back in all
// three menus.
struct SItemRow {
  int id;
  const char* text;
  bool selectable;
};

// The main menu; the rows that lead nowhere yet are shown but passed over.
const SItemRow MainRows[] = {{1, "Player Controls", false}, {2, "Display Controls", false},
                             {3, "Sound levels", true},     {4, "Movies", false},
                             {5, "Memory card", false},     {17, "Cheats", false},
                             {12, "High scores", false},    {13, "Gap checklist", false}};
// Rows 9 and 10 become credits kinds 1 and 2 for the shell, and both leave the options screen.
const SItemRow MovieRows[] = {{8, "Cinematics", true}, {9, "Game credits", true}, {10, "Music credits", true},
                              {18, "Back", true}};
// Rows 14 and 15 share one case in HandleInput, where the test for 14 picks load over save.
const SItemRow CardRows[] = {{14, "Load data", true}, {15, "Save data", true}, {16, "Load replay", true},
                             {18, "Back", true}};

// N is taken from the array, so a table can grow without a separate count. The count is advanced,
// not reset, so later calls append; the items array must have room, and the screen's destructor
// frees what is stored in it.
template <size_t N>
void AddRows(CMenu* menu, CMenuItem** items, int32_t& count, const SItemRow (&rows)[N], CMenuProperties* p) {
  for (const SItemRow& r : rows) {
    CMenuItem* item = new CTextItem(r.id, r.text, p);
    if (!r.selectable) item->selectable = 0;
    items[count++] = item;
    menu->AddItem(item);
  }
}

// The state of the item is an index into texts: 1 is On and 2 is Off, which is what LoadOptions
// writes and StoreOptions reads.
void AddToggle(CMenu* menu, CMenuItem** items, int32_t& count, int id, const char* label, CMenuProperties* p) {
  const char* texts[3] = {label, "On", "Off"};
  CMenuItem* item = new CChoiceItem(id, p, texts, 3, 1);
  items[count++] = item;
  menu->AddItem(item);
}

// Called once the rows are in, since the layout works on the items added so far.
void SetUpMenu(CMenu* menu, CBmpImage* left, CBmpImage* right) {
  menu->SetCursors(left, right, 5);
  menu->Layout();
}

// Prefers a font that is already loaded and loads the file only when the search fails. If both
// fail, the target font keeps what it held. The copy has to be given back with
// Menu_ReleaseFontCopy.
void CopyLoadedFont(CFont& to, const char* file) {
  if (CFont* loaded = FontTools_Find(file)) Menu_CopyFont(&to, loaded);
  else if (CFont* fresh = FontTools_Load(file)) Menu_CopyFont(&to, fresh);
}

// Only looks at the presses and leaves them set, so the menu can still act on the same press after
// the move sound.
bool UpOrDown() { return Options_AnyPressed(PAD_UP) || Options_AnyPressed(PAD_DOWN); }

}  // namespace

COptionsScreen::COptionsScreen() : CScreenWindow(0, 0) {
  // The screen's files are loaded between this call and the Unload at the end of the constructor.
  // Without a package manager both calls are skipped.
  if (pPREManager) pPREManager->Load("options.pre", 0);
  background = ScreenTools_LoadSprite("q9bgd4.bmp");
  video = new CBmpImage("q9video.bmp", 1, 64, 64);
  CopyLoadedFont(optionsFont, "mainf.fnt");
  optionsFont.hAlign = 1;
  optionsFont.vAlign = 3;
  optionsFont.SetRGB(128, 128, 128);
  optionsFont.scale = 3072;
  CopyLoadedFont(promptFont, "q9font2.fnt");
  promptFont.hAlign = 0;
  promptFont.vAlign = 3;
  promptFont.SetRGB(128, 128, 128);
  properties.CopyFont(&optionsFont);
  properties.font.scale = 3072;
  // Equal scales keep a row the same size whether highlighted or not. The items of all three menus
  // point at this one record, so a change here shows in each of them.
  properties.highlightedScale = properties.normalScale = 3072;
  leftCursor = new CBmpImage("q9arrow9.bmp", 1, 64, 64);
  rightCursor = new CBmpImage("q9arrow8.bmp", 1, 64, 64);

  mainMenu = new CMenu(0, 4, 512, 240, 1, 1, 2, 1);
  AddRows(mainMenu, mainItems, mainCount, MainRows, &properties);
  AddToggle(mainMenu, mainItems, mainCount, 6, "Trick tips:", &properties);
  AddToggle(mainMenu, mainItems, mainCount, 7, "Score display:", &properties);
  // Back is added by hand because it must follow the two toggles: eight table rows and two toggles
  // put it at index 10 and bring mainCount to 11.
  mainItems[mainCount] = new CTextItem(18, "Back", &properties);
  mainMenu->AddItem(mainItems[mainCount++]);
  SetUpMenu(mainMenu, leftCursor, rightCursor);
  moviesMenu = new CMenu(0, 90, 512, 120, 1, 0, 3, 0);
  AddRows(moviesMenu, movieItems, movieCount, MovieRows, &properties);
  SetUpMenu(moviesMenu, leftCursor, rightCursor);
  cardMenu = new CMenu(0, 100, 512, 120, 1, 0, 3, 0);
  AddRows(cardMenu, cardItems, cardCount, CardRows, &properties);
  SetUpMenu(cardMenu, leftCursor, rightCursor);

  // The cheat list lives as long as the screen, unlike the sub-windows made on demand. Update
  // hides it in every state but its own.
  cheats = new CCheatMenu(&optionsFont, leftCursor, rightCursor);
  AddElement(cheats);

  static const char* const pictures[4] = {"kzoBack.bmp", "kzoBlank.bmp", "kzoSelecta.bmp", "kzoaccept.bmp"};
  static const int promptX[4] = {50, 140, 240, 400};
  for (int i = 0; i < 4; i++) {
    // The order of the pictures must match the bits table in ShowPrompts. The prompts start at y
    // 260, the height used there for a prompt that is not wanted.
    prompts[i] = new CButtonPrompt(pictures[i], " ", &promptFont, promptX[i], 260, promptX[i], 260);
    AddElement(prompts[i]);
  }

  // Sets up the shared first camera for the models: zeroed, then given identity rotations, where
  // 4096 stands for one, and moved back 600 units. The models get its address along with those of
  // the viewport and light members, so all three must outlive them.
  SViewCamera& camera = GViewCameras[0];
  memset(&camera, 0, sizeof(camera));
  for (int i = 0; i < 3; i++) camera.viewRotation[i][i] = camera.scaledViewRotation[i][i] = 4096;
  camera.position[2] = -600;
  viewport = {static_cast<uint16_t>(ScreenWidth), static_cast<uint16_t>(ScreenHeight), 0, 0, 10, 30000, 1706, 0,
              0, 0};
  FrontEnd2_SetupLight(&light);
  static const char* const modelFiles[3] = {"mem_card", "boombox", "control"};
  for (int i = 0; i < 3; i++) {
    // A missing model would stop the game in the loader; the screen goes on without it.
    char file[32];
    snprintf(file, sizeof(file), "%s.psx", modelFiles[i]);
    if (!FileIO_Exists(file)) {
      Log_Printf("Options: no model %s\n", file);
      // The slot stays null, which is why Update tests a model before touching it. The index still
      // follows modelFiles, so 0 is the memory card, 1 the sound levels and 2 the player controls
      // even when one is absent.
      continue;
    }
    models[i] = new CModelElement(modelFiles[i], &viewport, &camera, &light, 0, 0, 0);
    models[i]->turnSpeed = 30;
    AddElement(models[i]);
  }
  M3dInit_SetFog(10, 6000, 2048);
  M3dInit_Init();
  if (pPREManager) pPREManager->Unload("options.pre");
}

// Order matters here: sub-windows, children, menus and items go before the cursors and font copies
// they point at.
COptionsScreen::~COptionsScreen() {
  QASSERT(background != nullptr, "No background");
  QASSERT(video != nullptr, "No video background");
  delete background;
  delete video;
  DeleteWindow(gaps);
  DeleteWindow(highScores);
  DeleteWindow(movies);
  DeleteWindow(sound);
  DeleteWindow(careerFile);
  DeleteWindow(replayFile);
  DeleteWindow(playerControls);
  // The children (cheat list, prompts, models) go first: they use the fonts and cursors.
  for (int i = 0; i < SCREEN_WINDOW_SLOTS; i++) {
    delete children[i];
    // Nulled slots and a zero count leave the base class destructor nothing to delete a second
    // time.
    children[i] = nullptr;
  }
  childCount = 0;
  delete mainMenu;
  delete moviesMenu;
  delete cardMenu;
  // The items are freed from the screen's own arrays, by count, once the menus that list them are
  // gone.
  for (int i = 0; i < mainCount; i++) delete mainItems[i];
  for (int i = 0; i < movieCount; i++) delete movieItems[i];
  for (int i = 0; i < cardCount; i++) delete cardItems[i];
  delete leftCursor;
  delete rightCursor;
  Menu_ReleaseFontCopy(&optionsFont);
  Menu_ReleaseFontCopy(&promptFont);
}

// Takes the pointer by reference so that it is null afterwards. StateWindow then finds no window,
// and a window that was never opened does no harm because deleting null does nothing.
template <typename T>
void COptionsScreen::DeleteWindow(T*& window) {
  delete window;
  window = nullptr;
}

// Results 1 (done) and 2 (back) both close the window and request the next state; any other result
// keeps it open. The result is held in a local because the window may be gone by the time it is
// returned. With no window the answer is 0.
template <typename T>
int COptionsScreen::RunWindowInput(T*& window, int next) {
  if (!window) return 0;
  const int r = window->HandleInput();
  if (r == 1 || r == 2) {
    DeleteWindow(window);
    requested = next;
  }
  return r;
}

// Returns null when no item has the id, so callers must test the result.
CMenuItem* COptionsScreen::FindMainItem(int id) {
  for (int i = 0; i < mainCount; i++)
    if (mainItems[i]->id == id) return mainItems[i];
  return nullptr;
}

// Runs from Update and not from Draw. Input is handled before drawing, so a move of the highlight
// shows in the same frame.
void COptionsScreen::RunMenuOf(CMenu* menu) {
  menu->Layout();
  menu->HandleInput(Menu_GetAnyDirection());
  menu->UpdateItems();
  menu->Draw();
}

// Can return null even in a state that has a window: HandleInput deletes the window at once, while
// the state changes only at the next Update. Callers therefore test the result.
CScreenWindow* COptionsScreen::StateWindow() {
  switch (state) {
    case OPTIONS_GAPS: return gaps;
    case OPTIONS_HIGH_SCORES: return highScores;
    case OPTIONS_MOVIE_LIST: return movies;
    case OPTIONS_SOUND: return sound;
    case OPTIONS_CAREER_FILE: return careerFile;
    case OPTIONS_REPLAY_FILE: return replayFile;
    case OPTIONS_PLAYER_CONTROLS: return playerControls;
    default: return nullptr;
  }
}

// With show set, a prompt whose bit is missing is not hidden but sent to y 260. Mask 13 is 8 + 4 +
// 1, so back, accept and blank go to 220 and selecta to 260.
void COptionsScreen::ShowPrompts(int show, int mask) {
  static const int bits[4] = {OPTPROMPT_BACK, OPTPROMPT_BLANK, OPTPROMPT_SELECTA, OPTPROMPT_ACCEPT};
  for (int i = 0; i < 4; i++) {
    if (!prompts[i]) continue;
    prompts[i]->hidden = show ? 0 : 1;
    prompts[i]->targetY = (show && (mask & bits[i])) ? 220 : 260;
  }
}

int COptionsScreen::Update() {
  // The only place where the state changes. Clearing both pads keeps the press that opened the new
  // state from also acting inside it.
  if (requested != state) {
    state = requested;
    Pad_ClearPressed(&Pads[0]);
    Pad_ClearPressed(&Pads[1]);
  }
  // Models and cheat list are hidden anew each frame, and the case of the current state shows what
  // it needs. No state has to tidy up after another.
  for (CModelElement* m : models)
    if (m) m->hidden = 1;
  cheats->hidden = 1;
  if (CScreenWindow* window = StateWindow()) window->Update();
  int mask = 0;
  bool show = true;
  switch (state) {
    case OPTIONS_MAIN: {
      const int id = mainMenu->GetHighlightedId();
      // The two toggles get mask 11 (back, selecta, blank); the other rows get 13, with accept in
      // place of selecta.
      mask = (id == 6 || id == 7) ? 11 : 13;
      RunMenuOf(mainMenu);
      break;
    }
    case OPTIONS_CHEATS:
      cheats->hidden = 0;
      mask = cheats->IsAdjustable() ? 11 : 9;
      // Adding 4 brings in the accept prompt, which is wanted only where Cross leads somewhere.
      if (cheats->IsBackHighlighted()) mask |= 4;
      break;
    case OPTIONS_MOVIES:
      mask = 13;
      RunMenuOf(moviesMenu);
      break;
    case OPTIONS_GAPS:
      mask = 11;
      break;
    case OPTIONS_HIGH_SCORES:
      mask = 10;
      break;
    case OPTIONS_MOVIE_LIST:
      mask = 13;
      break;
    case OPTIONS_SOUND:
      if (models[1]) models[1]->hidden = 0;
      if (sound) mask = sound->IsBackHighlighted() ? 9 | 4 : 11;
      break;
    case OPTIONS_MEMORY_CARD:
      if (models[0]) models[0]->hidden = 0;
      mask = 13;
      RunMenuOf(cardMenu);
      break;
    case OPTIONS_CAREER_FILE:
    case OPTIONS_REPLAY_FILE:
      if (models[0]) models[0]->hidden = 0;
      // The file windows draw their own screen, so the prompts are hidden altogether.
      show = false;
      break;
    case OPTIONS_PLAYER_CONTROLS:
      if (models[2]) models[2]->hidden = 0;
      if (playerControls) {
        mask = playerControls->IsSettingHighlighted() ? 11 : 9;
        if (playerControls->IsExitHighlighted()) mask |= 4;
      }
      break;
    default:
      QASSERT(0, "Unrecognized state %d", state);
      show = false;
      break;
  }
  // Done before the base class update, so the prompts have this frame's targets when the children
  // are updated.
  ShowPrompts(show ? 1 : 0, show ? mask : 0);
  return CScreenWindow::Update();
}

void COptionsScreen::Draw(int x, int y) {
  // The sub-window of the state; the cheat list is a child and draws with the rest.
  if (CScreenWindow* window = StateWindow()) window->Draw(x, y);
  CScreenWindow::Draw(x, y);
  if ((state == OPTIONS_GAPS || state == OPTIONS_HIGH_SCORES) && video) video->Draw(256, 0, 0);
  if (background && pDoubleBuffer) background->Draw(pDoubleBuffer->OT, 0, 0);
}

namespace {
// Asserts before a window is built over one still held.
template <typename T>
void CheckFree(T* window) {
  // The callers also test the pointer before building, so if the assertion lets the game go on,
  // the old window is used again and not overwritten.
  QASSERT(window == nullptr, "Possible memory leak");
}
}  // namespace

// Returns 0 to stay, 1 to leave, and 2 only for Triangle on the main menu. The Back row of the
// main menu answers 1, as do the requests to the shell and a loaded replay.
int COptionsScreen::HandleInput() {
  switch (state) {
    case OPTIONS_MAIN:
      if (UpOrDown()) Options_PlaySound(OPTSFX_MOVE);
      if (Options_TakeAnyPress(PAD_CROSS)) {
        Options_PlaySound(OPTSFX_ACCEPT);
        switch (const int id = mainMenu->GetHighlightedId()) {
          // The flag tells the shell which screen to open; the 1 ends this screen so that the
          // shell can do it.
          case 1: OptionsWantControls = 1; return 1;
          case 2: OptionsWantVideo = 1; return 1;
          case 3:
            CheckFree(sound);
            if (!sound) sound = new CSoundLevels(&optionsFont, leftCursor, rightCursor);
            requested = OPTIONS_SOUND;
            break;
          case 4: requested = OPTIONS_MOVIES; break;
          case 5: requested = OPTIONS_MEMORY_CARD; break;
          case 12:
            CheckFree(highScores);
            if (!highScores) highScores = new CHighScoreWindow(&optionsFont);
            requested = OPTIONS_HIGH_SCORES;
            break;
          case 13:
            CheckFree(gaps);
            if (!gaps) gaps = new CGapChecklist(&optionsFont);
            requested = OPTIONS_GAPS;
            break;
          case 17: requested = OPTIONS_CHEATS; break;
          case 18: return 1;
          // Cross on a toggle is used up with its sound but changes nothing here.
          case 0:
          case 6:
          case 7: break;
          default: QASSERT(0, "Unrecognized menu option"); (void)id; break;
        }
      } else if (Options_TakeAnyPress(PAD_TRIANGLE)) {
        Options_PlaySound(OPTSFX_BACK);
        return 2;
      }
      return 0;
    case OPTIONS_CHEATS:
      // Leaving with Back and leaving with Triangle both apply the cheats, so there is no way to
      // cancel changes.
      if (cheats->HandleInput() != 0) {
        cheats->ApplyStates();
        requested = OPTIONS_MAIN;
      }
      return 0;
    case OPTIONS_MOVIES:
      if (UpOrDown()) Options_PlaySound(OPTSFX_MOVE);
      if (Options_TakeAnyPress(PAD_CROSS)) {
        Options_PlaySound(OPTSFX_ACCEPT);
        switch (moviesMenu->GetHighlightedId()) {
          case 8:
            CheckFree(movies);
            if (!movies) movies = new CMovieMenu(&optionsFont, leftCursor, rightCursor);
            requested = OPTIONS_MOVIE_LIST;
            break;
          case 9: ShellCreditsKind = 1; return 1;
          case 10: ShellCreditsKind = 2; return 1;
          case 18: requested = OPTIONS_MAIN; break;
          default: QASSERT(0, "Unrecognized menu option"); break;
        }
      } else if (Options_TakeAnyPress(PAD_TRIANGLE)) {
        Options_PlaySound(OPTSFX_BACK);
        requested = OPTIONS_MAIN;
      }
      return 0;
    case OPTIONS_GAPS:
    case OPTIONS_HIGH_SCORES:
      // These two windows take left and right for the level in their own Draw, so only Triangle is
      // handled here.
      if (Options_TakeAnyPress(PAD_TRIANGLE)) {
        Options_PlaySound(OPTSFX_BACK);
        if (state == OPTIONS_GAPS) {
          QASSERT(gaps != nullptr, "Nothing to delete");
          DeleteWindow(gaps);
        } else {
          QASSERT(highScores != nullptr, "Nothing to delete");
          DeleteWindow(highScores);
        }
        requested = OPTIONS_MAIN;
      }
      return 0;
    case OPTIONS_MOVIE_LIST:
      RunWindowInput(movies, OPTIONS_MOVIES);
      return 0;
    case OPTIONS_SOUND:
      RunWindowInput(sound, OPTIONS_MAIN);
      return 0;
    case OPTIONS_MEMORY_CARD:
      if (UpOrDown()) Options_PlaySound(OPTSFX_MOVE);
      if (Options_TakeAnyPress(PAD_CROSS)) {
        Options_PlaySound(OPTSFX_ACCEPT);
        switch (const int id = cardMenu->GetHighlightedId()) {
          case 14:
          case 15:
            CheckFree(careerFile);
            // The comparison passes 1 for load and 0 for save.
            if (!careerFile) careerFile = new CCareerFileWindow(id == 14);
            requested = OPTIONS_CAREER_FILE;
            break;
          case 16:
            CheckFree(replayFile);
            if (!replayFile) replayFile = new CReplayFileWindow();
            requested = OPTIONS_REPLAY_FILE;
            break;
          case 18: requested = OPTIONS_MAIN; break;
          default: QASSERT(0, "Unrecognized menu option %d", id); break;
        }
      } else if (Options_TakeAnyPress(PAD_TRIANGLE)) {
        Options_PlaySound(OPTSFX_BACK);
        requested = OPTIONS_MAIN;
      }
      return 0;
    case OPTIONS_CAREER_FILE:
      RunWindowInput(careerFile, OPTIONS_MEMORY_CARD);
      return 0;
    case OPTIONS_REPLAY_FILE:
      // A loaded replay leaves the screen at once; the shell starts it.
      return RunWindowInput(replayFile, OPTIONS_MEMORY_CARD) == 1 ? 1 : 0;
    case OPTIONS_PLAYER_CONTROLS:
      RunWindowInput(playerControls, OPTIONS_MAIN);
      return 0;
    default: QASSERT(0, "Unrecognized state %d", state); return 0;
  }
}

// Copies the game's settings into the items. It must run before the loop, since StoreOptions later
// writes the item states back whatever happened in between.
void COptionsScreen::LoadOptions() {
  if (CMenuItem* tips = FindMainItem(6))
    tips->state = GTrickTipsOn ? 1 : 2;
  else
    QASSERT(0, "No trick tips item");
  if (CMenuItem* panel = FindMainItem(7))
    panel->state = GPanelDisplayOn ? 1 : 2;
  else
    QASSERT(0, "No panel display item");
  cheats->LoadStates();
}

// A state other than 1 counts as off, and a missing item leaves its setting alone. The backup
// comes last, when the toggles and cheats have been written.
void COptionsScreen::StoreOptions() {
  if (CMenuItem* tips = FindMainItem(6)) GTrickTipsOn = tips->state == 1;
  if (CMenuItem* panel = FindMainItem(7)) GPanelDisplayOn = panel->state == 1;
  cheats->ApplyStates();
  Career_BackupOptions();
}

namespace {
// Fits the member function to the callback the loop expects. The cast holds because Options_Loop
// passes a COptionsScreen with it.
int OptionsInput(CScreenWindow* screen, void*) { return static_cast<COptionsScreen*>(screen)->HandleInput(); }
}  // namespace

int Options_Loop() {
  const int32_t savedColour = ScreenTools_Enter(0);
  GInOptionsScreen = 1;
  static const char* const fonts[3] = {"mainf.fnt", "q9font2.fnt", "q9tricks.fnt"};
  // Loaded before the screen is built because its constructor copies two of them, and unloaded
  // only after the screen and its copies are gone.
  for (const char* f : fonts) FontTools_Load(f);
  auto* screen = new COptionsScreen();
  screen->LoadOptions();
  // Drops presses left over from the screen before, so they cannot choose a row in the first
  // frame.
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  Util_StopScreenFlash();
  const int result = ScreenTools_RunLoop(screen, OptionsInput, nullptr);
  BackgroundColour = savedColour;
  // Must come before the delete, as the settings are read from the menu items.
  screen->StoreOptions();
  delete screen;
  for (const char* f : fonts) FontTools_Unload(f);
  ScreenTools_Leave(savedColour);
  GInOptionsScreen = 0;
  return result == SCREEN_BACK ? -1 : 0;
}

// The result pointer may be null; the screen runs all the same.
void Options_Run(int, int* result) {
  const int r = Options_Loop();
  if (result) *result = r;
}
