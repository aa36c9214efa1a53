// The digest that proves a session password at join without sending it.
#pragma once
#include <cstddef>
#include <cstdint>

// SHA-256 of the given bytes.
void DPlay_Digest(const void* data, size_t size, uint8_t out[32]);
