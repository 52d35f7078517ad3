// Globals the evaluation reads but other modules own: the settings (shell)
// and the colour the engine plays (search).
#pragma once
#include "search/drivers.h"
#include "shell/settings.h"
