// Scripted level objects: CBaddy, the base of every level object that runs a script (scripted
// objects, cars, platforms), and CLevelBaddy, the scripted object of trigger-node kind 203.
#pragma once
#include <cstdint>

#include "objects/super.h"

class CBaddy : public CSuper {
 public:
  CBaddy();
  ~CBaddy() override;

  uint16_t mScriptFlags;  // platforms: 0x10 bouncy, 0x20 bouncing
  uint8_t mLinksFired;    // the node's links were pulsed
};

// Live CBaddy objects.
extern int NumBaddies;

class CLevelBaddy : public CBaddy {
 public:
  // Made from the object record of a trigger node (position, angles, then its own data); goes
  // to the head of BaddyList.
  CLevelBaddy(const void* record, int node);
  ~CLevelBaddy() override;
};
