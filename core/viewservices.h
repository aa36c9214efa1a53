// Services of other subsystems that the view renderer calls or reads: the skaters' drawing
// hooks (skater/ruvak.h), the camera view settings (objects/camera.h) and the track region
// (objects/trigger.h). Until the module that owns one is linked, a weak default in
// core/viewservices.cpp stands in for it (the owner's definition replaces it).
#pragma once

#include "objects/camera.h"
#include "objects/trigger.h"
#include "skater/ruvak.h"
