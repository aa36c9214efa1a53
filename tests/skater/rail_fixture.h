// Rail nodes in a trigger file built in memory, for the rail and grind checks.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "objects/trigger.h"
#include "tools/trigwriter.h"

namespace skatertest {

// A rail node with its flags word.
inline trigw::Node RailNode(std::array<int32_t, 3> pos, std::vector<uint16_t> links, uint16_t flags = 0) {
  trigw::Node n = trigw::Point(TRIG_RAILPOINT, pos, links);
  n.extra = {static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8)};
  return n;
}

// Installs a trigger file whose node 0 is a restart point, the given nodes following from 1.
inline void InstallNodes(std::vector<trigw::Node> nodes) {
  trigw::File f;
  f.nodes.push_back(trigw::Restart("Start", {0, 0, 0}));
  for (trigw::Node& n : nodes) f.nodes.push_back(n);
  const std::vector<uint8_t> bytes = trigw::Build(f);
  uint8_t* image = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes.size()), 0, 1, nullptr));
  memcpy(image, bytes.data(), bytes.size());
  ASSERT_TRUE(Trig_InstallImage(image, static_cast<int32_t>(bytes.size()), "rails"));
}

}  // namespace skatertest
