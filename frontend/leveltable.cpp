#include "frontend/leveltable.h"

SLevelInfo GLevelTable[LEVEL_TABLE_ROWS] = {
    {"Marseille", "France", "mar", 1, "SkMar_T", 1, 1, {0, 0}, -20},
    {"Custom park name goes here       ", " ", "sked", 0, "", 0, 0, {0, 0}, 0},
    {"", "", "", 0, "", 0, 0, {0, 0}, 1},
};
