// The texture table.
#pragma once

void ChooseTextureFormat();
