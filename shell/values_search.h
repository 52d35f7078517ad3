// Where the engine finds its parameter file values.txt. A GUI or a match
// runner starts the engine in a folder of its own choosing, so the working
// folder alone would leave most users with the much weaker built-in values:
// the engine looks in the working folder first (a file put there wins), then
// beside the program, then in the data folder that `make install` fills
// (share/velmordex beside the program's bin folder). A name there that is
// no file the engine can read (a directory, a FIFO, a file without read
// permission) is reported and passed over, as if the file were missing.
#pragma once

// Loads the first values.txt of the search that can be read (or, when there
// is none, the built-in values, with the notice that says so) and rebuilds
// the derived tables. Returns 1 when a file was read.
int LoadFoundValues();

// The line naming the file loaded ("Values file = ..."): in the start-up
// summary, and after "reload".
void PrintValuesFileLine();

// After "uciok": the built-in-values notice again, now as an info string,
// which a GUI shows; nothing when a file was loaded.
void PrintValuesNoticeForUci();
