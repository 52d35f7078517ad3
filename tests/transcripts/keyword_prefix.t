# Keywords match when either text is a prefix of the other, without regard
# to case and after leading blanks; the first keyword in the table's order
# wins ("un" is "undo", "REM" is "remove", "br" is "brd").
> position startpos moves e2e4 e7e5 g1f3
> un
> br
> REM
> br
>   mVd
> debugging
< *R*N*B*Q*K*B*N*R
< *P*P*P*P .*P*P*P
<  . . . . . . . .
<  . . . .*P . . .
<  . . . . P . . .
<  . . . . . . . .
<  P P P P . P P P
<  R N B Q K B N R
< *R*N*B*Q*K*B*N*R
< *P*P*P*P*P*P*P*P
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  P P P P P P P P
<  R N B Q K B N R
< castling flags = 15
