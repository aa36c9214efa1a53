// Relocatable modules: a code image (name + ".bin") and its relocation list (name + ".rel")
// loaded into the pool, relocated against where the image lies, and called by module name
// and function slot.
//
// On this machine a loaded image is never run as code. Words that the relocations patch hold
// 32-bit offsets from the start of the pool (the image's place in the pool plus the
// offset inside the image), the form every pointer in a 32-bit field takes here. The module's
// entry is native code linked into the program under the module's name (Reloc_RegisterEntry);
// it is called with the module record after the image is relocated, and fills in the record's
// unload function and function slots, which may read the relocated image through `code`.
// Nothing in the game loads a module; only Reloc_InitHook is called at start-up.
#pragma once
#include <cstdint>

constexpr int RELOC_FUNCTION_SLOTS = 8;
constexpr uint32_t RELOC_LIST_END = 0xFFFFFFFFu;

// Relocation types (the low two bits of a list entry).
enum ERelocType : uint32_t {
  RELOC_WORD = 0,  // word += base
  RELOC_HIGH = 1,  // low half = (next entry + base + 0x8000) >> 16; the next entry is consumed
  RELOC_LOW = 2,   // low half = (word + base) & 0xFFFF
  RELOC_JUMP = 3,  // low 26 bits = ((base + word * 4) >> 2) & 0x3FFFFFF
};

typedef void (*RelocFunction)(int a, int b);
typedef void (*RelocUnloadFunction)();

// One loaded module, in a pool block from the top of the main heap.
struct SRelocModule {
  RelocUnloadFunction unload;
  uint8_t* code;
  uint32_t nameHash;
  RelocFunction functions[RELOC_FUNCTION_SLOTS];
  SRelocModule* next;
  SRelocModule* previous;
};

typedef void (*RelocEntry)(SRelocModule* module);

// The loaded modules, newest first.
extern SRelocModule* RelocModules;

void Reloc_InitHook();
// Loads the module unless one with the name's hash is loaded. heap is the direction of
// FileIO_OpenLoad. A damaged image or list, or a module whose entry is not in the program,
// is logged and refused: nothing of it stays loaded.
void Reloc_Load(const char* name, int heap);
void Reloc_Unload(uint32_t hash);
void Reloc_UnloadByName(const char* name);
void Reloc_Call(const char* name, int slot, int a, int b);
void Reloc_EmptyFunction();
uint32_t Reloc_HashName(const char* name);

// Links a module's entry into the program under its name (a null entry removes it).
void Reloc_RegisterEntry(const char* name, RelocEntry entry);

// Checks the whole relocation list (listSize bytes) against the code image (codeSize
// bytes) and, when every entry is sound, applies it with the given base. A list without its
// end marker, an offset whose word does not lie wholly inside the image, a missing value
// after a high-half entry, or a target outside the image is logged (naming the module) and
// refused: false, and the image is left as it was.
bool Reloc_Relocate(uint8_t* code, int32_t codeSize, const uint8_t* list, int32_t listSize,
                    uint32_t base, const char* name);
