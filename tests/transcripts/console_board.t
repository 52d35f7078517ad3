# "brd" draws the start position; "mvd" shows the castling rights that a FEN
# keeps (only where king and rooks stand on their squares); "bkm" prints the
# same key halves in every build (the keys are drawn from a fixed seed).
!programs all
> brd
> loadfen r3k2r/8/8/8/8/8/8/R3K2R w KQkq -
> mvd
> loadfen r3k3/8/8/8/8/8/8/R4K1R w KQkq -
> mvd
> bkm
> q
< Velmordex v1.97 [r2492/22.12.2016]
< *R*N*B*Q*K*B*N*R
< *P*P*P*P*P*P*P*P
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  P P P P P P P P
<  R N B Q K B N R
< castling flags = 15
< castling flags = 8
< Current nhash1 = -2131375451, nhash2 = -1197702923
< No book loaded...
