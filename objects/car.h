// Cars: scripted objects (trigger-node kinds 213 to 220) that follow their road nodes.
#pragma once

#include "objects/baddy.h"

class CCar : public CBaddy {
 public:
  // Made from the object record of a trigger node; goes to the head of BaddyList.
  CCar(const void* record, int node, int kind);
  ~CCar() override;
};
