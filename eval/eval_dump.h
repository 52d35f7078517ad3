// The console's evaluation dump ("evl").
#pragma once

// Evaluates the current position for the side to move (the engine taking that
// side) and prints the score and the main king-safety figures, 11 lines.
void PrintEvaluation();
