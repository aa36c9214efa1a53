// The root class of most polymorphic classes: objects come zero-filled from the top of the
// main heap, and failure to get one stops the program.
#pragma once
#include <cstddef>

class CBase {
 public:
  CBase() = default;
  // The one virtual operation: the deleting destructor.
  virtual ~CBase();

  static void* operator new(size_t size);
  static void operator delete(void* pointer);
};
