# "pgneval" plays through source.pgn in the working directory, "pgneval
# FILE" through FILE: an unknown move skips the rest of its game, and a move
# token of 15 characters ends the program with exit code 2 after its message.
!exit 2
!file source.pgn
[Event "first"]
[Result "1-0"]

1. e4 e5 2. Qh5 Kd6 3. Nf3 1-0
!end
!file more.pgn
[Event "second"]
[Result "*"]

1. d4 d5 2. Nf3xxxxxxxxxxxxxx *
!end
> pgneval
> pgneval no_such.pgn
> pgneval more.pgn
> brd
< Can't recognize: Kd6...
< Error opening file no_such.pgn...
< Error parsing move (move too long): Nf3xxxxxxxxxxxx...
!not  . . . . . . . .
