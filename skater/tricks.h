// The trick file, its scripts, the trick database, the trick objects and the trick tips.
#pragma once
#include <cstdint>

#include "core/base.h"
#include "skater/trickdb.h"
#include "skater/trickfile.h"
#include "skater/trickob.h"
#include "skater/trickscript.h"

