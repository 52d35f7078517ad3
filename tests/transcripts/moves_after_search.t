# "moves" after a search that played its move lists the replies of the
# position on the board: its thinking line starts there and takes no game
# move back, so the board and the next search are sound. (The rook takes the
# queen that hangs on a2.) The console plays its move on the board; a UCI
# search leaves the position the client sent.
> easy
> position fen 6k1/5ppp/8/8/8/8/q4PPP/R5K1 w - - 0 1
> go depth 5
!waitfor move a1a2
> moves
> brd
> go depth 5
!waitcount 2 move .*
< -------------- Legal moves: ----------------
<
~ 1 -?\d+ \d+ \d+ \S+ \S+.*
~ (\S+ \(-?\d+\); ){8}
<  . . . . . .*K .
<  . . . . .*P*P*P
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  R . . . . P P P
<  . . . . . . K .
~ move \S+
