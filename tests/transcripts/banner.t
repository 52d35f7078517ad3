# Every program prints its banner first, draws the start board alike and
# leaves with code 0 on "q".
!programs all
> brd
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
