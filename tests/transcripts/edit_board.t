# The xboard edit mode: '#' empties the board, 'c' switches colour, a man
# put on an occupied square replaces it, 'x' empties a square, a second king
# of a colour replaces the first, bad characters and squares answer "Error".
# Castling rights follow king and rooks; the commands after '.' still run.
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
> .
> mvd
> brd
> edit
> Ke1
> .
> mvd
< Error
< Error
< castling flags = 12
< *R . . .*K . .*R
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . Q . . .
<  . . . K . . . R
< castling flags = 13
!count 3 Error
