// Runs one packet from a peer through the session layer's parsers without a network: role 0 as
// a host from a joined side, 1 as a host from a side that has not joined yet, 2 as a joining side
// (before or after the host's welcome). Bad packets are logged and refused as they would be.
#pragma once
#include <cstddef>
#include <cstdint>

void DPlay_ParsePacket(int role, const uint8_t* data, size_t size);
