// Full-motion movies.
#pragma once

void PCMOVIE_CloseFMV();
