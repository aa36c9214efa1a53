// Small elements many screens share: a cash display that counts up to its amount, a medal panel
// with the skater's cash and medal, a button prompt pairing a key picture with a short text, and
// a text that slides in faster or slower than the ordinary glide.
#pragma once
#include <cstdint>

#include "frontend/screenelement.h"

class CBmpImage;

class CMoneyElement : public CScreenWindow {
 public:
  CMoneyElement(int amount, CFont* font, int x, int y);
  ~CMoneyElement() override = default;
  // Halves the distance from the shown amount to the target each frame, lands on it within a
  // unit, and shows "$   ---" for a negative target.
  int Update() override;
  // Drawn with the font's fixed-pitch digits so the counting digits do not jitter.
  void Draw(int x, int y) override;
  // The target, at most 999999.
  void SetAmount(int amount);

  int32_t target = 0;
  int32_t shown = 0;
  CTextElement* textElement = nullptr;  // a child
  CFont* font = nullptr;                // not owned
};

class CMedalElement : public CScreenWindow {
 public:
  CMedalElement(CFont* font, int x, int y, int startX, int startY);
  ~CMedalElement() override;
  // The current skater's money earned and money to spend.
  int Update() override;
  // The medal of the first level's contest (when it is one), then the children.
  void Draw(int x, int y) override;

  CMoneyElement* earned = nullptr;
  CMoneyElement* toSpend = nullptr;
  CSpriteElement* medals[3] = {};  // gold, silver, bronze; owned, not children
};

class CButtonPrompt : public CScreenWindow {
 public:
  // consolePicture is the console key picture; the PC picture and text replace it.
  CButtonPrompt(const char* consolePicture, const char* text, CFont* font, int x, int y, int startX, int startY);
  ~CButtonPrompt() override = default;
  int GetWidth() override;
  bool MouseHit() override;
  // The mouse mask of the prompt table's row of the PC picture.
  virtual void SetPadMask(const char* pcPicture);
  void SetText(const char* text);

  CSpriteElement* sprite = nullptr;
  CTextElement* textElement = nullptr;
};

class CSlidingText : public CTextElement {
 public:
  // fast: halves the distance each frame; otherwise quarters it.
  CSlidingText(const char* text, CFont* font, int fast, int x, int y, int startX, int startY);
  // The glide without a mouse test.
  int Update() override;

  int32_t glideShift;
};
