// The credits screen: the game's or the music's credits scrolled upward over a picture, with
// text in two fonts, pictures, and music cues that change the track as they come into view.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "render/font.h"

class CBmpImage;

constexpr int CREDITS_MAX_LINES = 1000;
constexpr int CREDITS_TEXT_MAX = 49;

// The two fonts of the credits, filled from "credits.fnt" and "ingame1.fnt".
extern CFont GCreditsFont;
extern CFont GCreditsAltFont;

class CCreditLine : public CBase {
 public:
  ~CCreditLine() override = default;
  virtual void Draw(int scroll) = 0;

  int32_t y = 0;
  int32_t height = 0;
};

class CCreditTextLine : public CCreditLine {
 public:
  CCreditTextLine(const char* text, CFont* font);
  void Draw(int scroll) override;

  char text[CREDITS_TEXT_MAX + 1] = {};
  CFont* font;
};

class CCreditPictureLine : public CCreditLine {
 public:
  explicit CCreditPictureLine(const char* fileName);
  ~CCreditPictureLine() override;
  void Draw(int scroll) override;

  CBmpImage* picture = nullptr;
};

class CCreditMusicLine : public CCreditLine {
 public:
  CCreditMusicLine(int group, int channel) : group(group), channel(channel) {}
  // Fades the music out once in view, then starts its own track when the fade is done.
  void Draw(int scroll) override;

  int32_t group, channel;
  int32_t state = 0;  // 0 waiting, 1 fading, 2 done
};

enum ECreditKind { CREDIT_TEXT, CREDIT_PICTURE, CREDIT_MUSIC };

class CCredits {
 public:
  // Reads the credits file; a missing or damaged file leaves fewer lines (or none).
  explicit CCredits(const char* fileName);
  ~CCredits();
  // One frame of scrolling; false once the last line has scrolled past.
  bool Advance();
  void DrawLines();
  // Parses the line at the read position of a file of size bytes into the parse state; false
  // at the end marker (the line is not shown).
  bool ParseLine(const uint8_t* file, int32_t size, int32_t& position);

  int32_t scroll = -256;
  int32_t lineCount = 0;
  int32_t totalHeight = 0;
  int32_t divider = 2;
  CCreditLine* lines[CREDITS_MAX_LINES] = {};
  // The parse state of the current line.
  char text[52] = {};
  int32_t kind = CREDIT_TEXT;
  CFont* font = nullptr;
  int32_t group = 0, channel = 0;
};

// The shell entry: kind 0 the game credits ("credits.txt"), 1 the music credits ("music.txt").
void Credits_Run(int kind);
void Credits_FreeLines(CCredits* credits);
