/*
 * Turns a text file into a list of stacked entries and scrolls them up the screen until the list
 * runs out or a button is pressed. The constructor parses the whole file at once and gives each
 * entry a y equal to the summed heights before it. On each frame Advance moves the shared scroll
 * position, then DrawLines passes it to the entries, which subtract it from their own y and decide
 * whether to show. Music cues sit in the same list and use their draw call to step a small state
 * machine.
 */
#include "frontend/credits.h"

#include <cctype>
#include <cstring>

#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "Pc/sprite.h"
#include "Pc/timer.h"
#include "core/fileio.h"
#include "core/gamemain.h"
#include "core/memory.h"
#include "core/music.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/util.h"
#include "frontend/menu.h"
#include "frontend/screenelement.h"
#include "render/dbuffer.h"
#include "render/fontslots.h"
#include "render/image.h"
#include "render/palette.h"

CFont GCreditsFont;
CFont GCreditsAltFont;

namespace {

// Lines are drawn while some of them is above the bottom and below the top.
bool InView(int d, int height) { return d + height > 0 && d < 256; }

}  // namespace

// Copies at most 49 characters, and the zero-filled 50-character array keeps the terminator. A
// blank line is measured as "W", so it still leaves a full row of space.
CCreditTextLine::CCreditTextLine(const char* t, CFont* f) : font(f) {
  strncpy(text, t, CREDITS_TEXT_MAX);
  height = (font ? font->GetTextHeight(text[0] ? text : "W") : 0) + 2;
}

void CCreditTextLine::Draw(int scroll) {
  const int d = y - scroll;
  if (InView(d, height) && font && text[0]) font->Print(256, d, text, 0);
}

CCreditPictureLine::CCreditPictureLine(const char* fileName) {
  picture = new CBmpImage(fileName, 1, 0, 0);
  picture->hAlign = 1;
  height = picture->GetHeight() + 2;
}

CCreditPictureLine::~CCreditPictureLine() { delete picture; }

void CCreditPictureLine::Draw(int scroll) {
  const int d = y - scroll;
  if (InView(d, height) && picture) picture->Draw(256, d, 0);
}

void CCreditMusicLine::Draw(int scroll) {
  const int d = y - scroll;
  // This tests just the bottom edge, unlike InView, so a cue still fires if it has already passed
  // the top. The height stays 0, so a cue adds no gap between its neighbours.
  if (state == 0 && d < 256) {
    Redbook_FadeOut();
    state = 1;
  } else if (state == 1 && GRedbookFade <= 0) {
    Log_Printf("playing music track %d,%d\n", group, channel);
    Redbook_Stop();
    Redbook_PlayTrack(group, channel);
    state = 2;
  }
}

// Kind and font are reset on each call, so a tag affects just its own line. Text beyond 49
// characters is left unread and becomes the next line.
bool CCredits::ParseLine(const uint8_t* file, int32_t size, int32_t& p) {
  kind = CREDIT_TEXT;
  font = &GCreditsFont;
  // The tags: '@' and a letter, each with its own length.
  while (p < size && file[p] == '@') {
    const int letter = p + 1 < size ? toupper(file[p + 1]) : 0;
    if (letter == 'B' && p + 3 <= size) {
      kind = CREDIT_PICTURE;
      p += 3;
    } else if (letter == 'F' && p + 4 <= size) {
      font = &GCreditsAltFont;
      p += 4;
    } else if (letter == 'M' && p + 5 <= size) {
      // "@M1,2" gives group 1 and channel 2: the digits are at offsets 2 and 4, and the character
      // between them is skipped unchecked.
      kind = CREDIT_MUSIC;
      group = file[p + 2] - '0';
      channel = file[p + 4] - '0';
      p += 5;
    } else {
      // The position has not moved, so the unknown tag stays in the text and is shown as written.
      Log_Printf("ASSERT!: unknown credits tag %c\n", letter ? letter : '?');
      break;
    }
  }
  int length = 0;
  while (p < size && file[p] != '\r' && file[p] != '#' && length < CREDITS_TEXT_MAX) text[length++] = static_cast<char>(file[p++]);
  text[length] = 0;
  // This can step past the end when CR is the last byte; the p < size test in the return covers
  // that.
  if (p < size && file[p] == '\r') p += 2;  // the CR and the character after it
  // The end marker after the line, or the end of the file, ends the list without this line.
  return p < size && file[p] != '#';
}

CCredits::CCredits(const char* fileName) {
  Menu_ReleaseFontCopy(&GCreditsFont);
  Menu_ReleaseFontCopy(&GCreditsAltFont);
  if (CFont* loaded = FontTools_Load("credits.fnt")) Menu_CopyFont(&GCreditsFont, loaded);
  if (CFont* loaded = FontTools_Load("ingame1.fnt")) Menu_CopyFont(&GCreditsAltFont, loaded);
  GCreditsFont.hAlign = 1;
  GCreditsAltFont.hAlign = 1;
  const int32_t size = FileIO_Open(fileName);
  QASSERT(size > 0, "file doesn't exist");
  if (size <= 0) return;
  auto* file = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  QASSERT(file != nullptr, "couldn't allocate memory");
  if (!file) return;
  FileIO_Load(file);
  FileIO_Sync();
  int32_t position = 0;
  for (int i = 0; i < CREDITS_MAX_LINES; i++) {
    if (!ParseLine(file, size, position)) break;
    CCreditLine* line;
    if (kind == CREDIT_PICTURE)
      line = new CCreditPictureLine(text);
    else if (kind == CREDIT_MUSIC)
      line = new CCreditMusicLine(group, channel);
    else
      line = new CCreditTextLine(text, font);
    line->y = totalHeight;
    totalHeight += line->height;
    lines[lineCount++] = line;
  }
  // The text lines hold their own copies of the characters, so the file can go before the first
  // draw.
  Mem_Free(file);
  // The first line has y 0, so it starts at 256, just below the visible range, and enters on the
  // next step.
  scroll = -256;
  divider = 2;
}

CCredits::~CCredits() { Credits_FreeLines(this); }

void Credits_FreeLines(CCredits* credits) {
  for (int i = 0; i < credits->lineCount; i++) {
    delete credits->lines[i];
    credits->lines[i] = nullptr;
  }
  credits->lineCount = 0;
}

bool CCredits::Advance() {
  Redbook_Update();
  if (Pads[0].buttons[PAD_DOWN].held) {
    // Holding down moves 2 units a frame; otherwise the divider lets through 1 unit every second
    // frame, a quarter of that speed.
    scroll += 2;
  } else if (--divider <= 0) {
    scroll++;
    divider = 2;
  }
  return totalHeight >= scroll;
}

void CCredits::DrawLines() {
  for (int i = 0; i < lineCount; i++)
    if (lines[i]) lines[i]->Draw(scroll);
}

void Credits_Run(int kind) {
  QASSERT(kind == 0 || kind == 1, "invalid parameter to credits");
  if (kind != 0 && kind != 1) return;
  Log_Printf("Blimey!  Relocatable module actually worked!\n");
  Log_Printf("Boom boom! Boom boom!\n");
  Spool_FreeUnusedTextures();
  Pal_FreeUnused();
  PsxStub_Sync();
  // Drops the presses that led here, which could otherwise end the credits on the first frame.
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  D3DSprite* background = ScreenTools_LoadSprite("q9bgd4.bmp");
  FontTools_Load("ingame1.fnt");
  FontTools_Load("credits.fnt");
  auto* credits = new CCredits(kind == 0 ? "credits.txt" : "music.txt");
  ScreenTools_RunFrames([&]() {
    const SPad& pad = Pads[0];
    if (pad.buttons[PAD_CROSS].pressed || pad.buttons[PAD_TRIANGLE].pressed || pad.buttons[PAD_START].pressed)
      return false;
    if (!credits->Advance()) return false;
    credits->DrawLines();
    if (background && pDoubleBuffer) background->Draw(pDoubleBuffer->OT, 0, 0);
    return true;
  });
  Redbook_Stop();
  // The press that ended the credits must not reach the next screen.
  Pad_ClearPressed(&Pads[0]);
  Pad_ClearPressed(&Pads[1]);
  delete credits;
  // The copies share the loaded fonts' glyphs.
  Menu_ReleaseFontCopy(&GCreditsFont);
  Menu_ReleaseFontCopy(&GCreditsAltFont);
  FontTools_Unload("credits.fnt");
  FontTools_Unload("ingame1.fnt");
  delete background;
}
