# xboard pondering: "protover 2" ends the feature negotiation at once; a
# ponder search that ends by itself (here at the depth of "sd") waits for the
# opponent's real move and answers it; "undo" and "remove" during pondering
# take the predicted move back before they act.
!timeout 40
> xboard
> protover 2
!waitfor feature done=1
> new
> sd 4
> hard
> e2e4
!waitfor Hint: [a-h][1-8][a-h][1-8]
!wait 300
> d2d4
!waitcount 2 Hint: .*
!wait 300
# The ponder search has ended at depth 4: "undo" takes back the predicted
# move, then the engine's own move.
> undo
> force
> brd
# A clock: "remove" stops the running ponder search, then takes back two
# moves (the engine's and the opponent's).
> new
> sd 998
> level 0 1 0
> time 6000
> e2e4
!waitcount 3 Hint: .*
!wait 300
> remove
> brd
> q
< feature done=1
~ move [a-h][1-8][a-h][1-8]
~ Hint: [a-h][1-8][a-h][1-8]
~ move [a-h][1-8][a-h][1-8]
~ Hint: [a-h][1-8][a-h][1-8]
# After "undo": e2e4 e7e6 d2d4 on the board, no predicted c2c3.
< *R*N*B*Q*K*B*N*R
< *P*P*P*P .*P*P*P
<  . . . .*P . . .
<  . . . . . . . .
<  . . . P P . . .
<  . . . . . . . .
<  P P P . . P P P
<  R N B Q K B N R
~ move [a-h][1-8][a-h][1-8]
~ Hint: [a-h][1-8][a-h][1-8]
# After "remove": the start position.
< *R*N*B*Q*K*B*N*R
< *P*P*P*P*P*P*P*P
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  P P P P P P P P
<  R N B Q K B N R
!not Illegal move.*
!count 3 move .*
