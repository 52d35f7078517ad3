# "brd" draws the start position; "mvd" shows the castling rights that a FEN
# keeps (only where king and rooks stand on their squares). Every program.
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
~ Current nhash1 = -?\d+, nhash2 = -?\d+
< No book loaded...
