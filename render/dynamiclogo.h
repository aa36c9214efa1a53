// Dynamic sponsor logos: at level load the placeholder textures of the level's sponsor boards
// are filled with logo pictures from the folder "logos\", chosen from the logo lists of the
// skaters in play. Logos come in four width classes; each placeholder takes the next logo of
// its class in a rotating order with a random start.
#pragma once
#include <cstdint>

constexpr int DYNAMICLOGO_CLASSES = 4;
// Names gathered from two players' lists before the merge stops.
constexpr int DYNAMICLOGO_MERGE_LIMIT = 98;

// The placeholder texture checksums, zero-terminated.
extern const uint32_t DynamicLogoPlaceholders[13];

// The two players' lists merged one name from each in turn (each while it lasts) until 98
// names are gathered, zero-terminated; out holds DYNAMICLOGO_MERGE_LIMIT + 2 entries. Gives
// the count.
int DynamicLogo_MergeLists(const char* const* first, const char* const* second, const char** out);
// Replaces each loaded placeholder texture by the next logo of its class.
void DynamicLogo_ReplaceLogos();
// The next entry of the class after position, wrapping to start at the list's end; null for
// a null position, or when the walk comes back to position without finding one.
const char* const* DynamicLogo_FindNext(const char* const* position, const char* const* start, int widthClass);
// Whether the character before the name's '.' is '1' + class.
bool DynamicLogo_MatchClass(const char* name, int widthClass);
