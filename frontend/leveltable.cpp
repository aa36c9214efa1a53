#include "frontend/leveltable.h"

namespace {
const char* const kMarseilleResetTexts[] = {"Oooooh...hole!", "Pretty clever!", "Where am I?", "Hmmmm...",
                                            "Hole in one!", nullptr};
const char* const kParkResetTexts[] = {"You got shafted", "Who put that there?", "Don't build this at home!",
                                       "Serve, set, spike!", "Shish kabob?", nullptr};
const char* const kNoResetTexts[] = {nullptr};
}  // namespace

#define QV_GOAL(target, text) {0, target, nullptr, 1000, text, nullptr}
#define QV_TEMP_GOALS                                                                                       \
  {QV_GOAL(10000000, "Temp Score"), QV_GOAL(10000000, "Temp Score"), QV_GOAL(10000000, "Temp Score"),    \
   QV_GOAL(10000000, "Temp Score"), QV_GOAL(10000000, "Temp Score"), QV_GOAL(10000000, "Temp Score"),    \
   QV_GOAL(10000000, "Temp Score"), QV_GOAL(10000000, "Temp Score"), QV_GOAL(10000000, "Temp Score"),    \
   QV_GOAL(10000000, "Temp Score")}
#define QV_PARK_GOALS                                                                                       \
  {QV_GOAL(10000, "High Score A"), QV_GOAL(10000, "High Score A"), QV_GOAL(10000, "High Score A"),       \
   QV_GOAL(10000, "High Score A"), QV_GOAL(10000, "High Score A"), QV_GOAL(10000, "High Score A"),       \
   QV_GOAL(10000, "High Score A"), QV_GOAL(10000, "High Score A"), QV_GOAL(10000000, "Ten Million!"),    \
   QV_GOAL(10000000, "Ten Million!")}

SLevelInfo GLevelTable[LEVEL_TABLE_ROWS] = {
    {"Marseille", "France", "mar", 1, "SkMar_T", 1, 1, {0, 0}, -20, {}, {}, QV_TEMP_GOALS, kMarseilleResetTexts},
    {"Custom park name goes here       ", " ", "sked", 0, "", 0, 0, {0, 0}, 0, {}, {}, QV_PARK_GOALS,
     kParkResetTexts},
    {"", "", "", 0, "", 0, 0, {0, 0}, 1, {}, {}, QV_PARK_GOALS, kNoResetTexts},
};
