// Platforms: scripted objects of trigger-node kind 402 kept in EnvironmentalObjectList.
#pragma once
#include <cstdint>

#include "objects/baddy.h"

class CRuvak;

class CPlatform : public CBaddy {
 public:
  // Made from the object record of a trigger node; goes to the head of EnvironmentalObjectList.
  CPlatform(const void* record, int node);
  ~CPlatform() override;
  // Knocks a bouncy platform that is not bouncing yet into the air.
  void Knock(CRuvak* skater, const CVector& velocity);

  uint16_t mBounceType;  // 402
};
