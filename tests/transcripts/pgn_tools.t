# "pgneval" plays through source.pgn in the working directory, "pgneval
# FILE" through FILE (the rest of the line, blanks inside kept): an unknown
# move skips the rest of its game, and a move token of 15 characters ends
# the program with exit code 2 after its message.
!exit 2
!file source.pgn
[Event "first"]
[Result "1-0"]

1. e4 e5 2. Qh5 Kd6 3. Nf3 1-0
!end
!file my games.pgn
[Event "third"]
[Result "0-1"]

1. d4 Qd6 0-1
!end
!file more.pgn
[Event "second"]
[Result "*"]

1. d4 d5 2. Nf3xxxxxxxxxxxxxx *
!end
> pgneval
> pgneval no_such.pgn
> pgneval   my games.pgn 
> pgneval more.pgn
> brd
< Can't recognize: Kd6...
< Error opening file no_such.pgn...
< Can't recognize: Qd6...
< Error parsing move (move too long): Nf3xxxxxxxxxxxx...
!not  . . . . . . . .
!not Error opening file my.*
