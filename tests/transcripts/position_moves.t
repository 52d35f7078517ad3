# "position ... moves" plays the moves up to the first token that is not a
# legal move and names that one; typed moves are checked; "undo" and "remove" never go below the set-up
# position (here one with an en-passant field). "force" keeps the engine
# from answering the typed moves.
> position startpos moves e2e4 c7c5 g1f3 e7e9 g1f3
> force
> brd
> e2e5
> E2E4
> b8c6
> remove
> brd
> position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1
> force
> undo
> remove
> brd
> d7d5
> undo
> undo
> brd
< Illegal move in position line: e7e9 (it and the moves after it are not played)
< *R*N*B*Q*K*B*N*R
< *P*P .*P*P*P*P*P
<  . . . . . . . .
<  . .*P . . . . .
<  . . . . P . . .
<  . . . . . N . .
<  P P P P . P P P
<  R N B Q K B . R
< Illegal move: e2e5
< Illegal move: E2E4
< *R*N*B*Q*K*B*N*R
< *P*P .*P*P*P*P*P
<  . . . . . . . .
<  . .*P . . . . .
<  . . . . P . . .
<  . . . . . . . .
<  P P P P . P P P
<  R N B Q K B N R
< *R*N*B*Q*K*B*N*R
< *P*P*P*P*P*P*P*P
<  . . . . . . . .
<  . . . . . . . .
<  . . . . P . . .
<  . . . . . . . .
<  P P P P . P P P
<  R N B Q K B N R
< *R*N*B*Q*K*B*N*R
< *P*P*P*P*P*P*P*P
<  . . . . . . . .
<  . . . . . . . .
<  . . . . P . . .
<  . . . . . . . .
<  P P P P . P P P
<  R N B Q K B N R
