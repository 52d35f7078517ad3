// Start-up, the command loop and the normal way out of the process.
#pragma once

// Steps 1-14 of start-up: tables, settings, hash tables, book, learning file,
// tablebases and the initial position. Prints the banner.
void StartEngine();

// The start-up tables, in their fixed order (also used by the unit tests and
// tools). The engine searches for values.txt (working folder, beside the
// program, the data folder); the tools and the tests read only the working
// folder's, so that they never pick up a file they were not given.
void BuildStartupTables(bool searchValues = false);

// Reads lines and executes them until the process ends; never returns.
[[noreturn]] void CommandLoop();

