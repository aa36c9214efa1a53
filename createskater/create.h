// Create-a-skater: the custom skaters built for the two player slots.
#pragma once
#include <cstddef>
#include <cstdint>

#include "createskater/custommodel.h"

class CRuvak;

// The built custom skater of each player slot, null when none.
extern CCustomSkater* GPlayerCustomSkaters[2];

// Gives a skater object a built custom skater ("No skater to build", "No skater").
void Create_AttachSkater(CRuvak* skater, CCustomSkater* custom);
// Deletes a built custom skater ("No skater to free").
void Create_FreeSkater(CCustomSkater* custom);
