// Globals the evaluation reads but other modules own: the settings (shell)
// and the colour the engine plays (search). The definition of ComputerSide in
// eval_deps.cpp is a weak fallback that the search's definition replaces.
#pragma once
#include <cstdint>
#include "shell/settings.h"

extern int32_t ComputerSide;  // the colour the engine plays
