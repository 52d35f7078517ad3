# The xboard edit mode: '#' empties the board, 'c' switches colour, a man
# put on an occupied square replaces it, 'x' empties a square, a second king
# of a colour replaces the first, bad characters and squares answer "Error".
# Castling rights follow king and rooks; the commands after '.' still run.
# A board that cannot be played is refused and the position stays: a colour
# without a king, a pawn on the last rank, the side not to move in check.
> edit
> #
> Ke1
> Ra1
> Rh1
> Pe2
> Qe2
> xa1
> Kd1
> z
> Pz9
> c
> Ke8
> Ra8
> Rh8
> Pe7
> .
> mvd
> brd
> edit
> Ke1
> .
> mvd
> edit
> #
> c
> Ke8
> .
> edit
> Pa8
> .
> edit
> c
> xe7
> .
> mvd
> brd
> go depth 2
< Error
< Error
< castling flags = 12
< *R . . .*K . .*R
<  . . . .*P . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . Q . . .
<  . . . K . . . R
< castling flags = 13
< Illegal FEN: 4k3/8/8/8/8/8/8/8 w KQkq -
< Illegal FEN: P3k2r/4p3/8/8/8/8/4Q3/4K2R w KQkq -
< Illegal FEN: r3k2r/8/8/8/8/8/4Q3/4K2R w KQkq -
< castling flags = 13
< *R . . .*K . .*R
<  . . . .*P . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . Q . . .
<  . . . . K . . R
~ move \S+
!count 3 Error
