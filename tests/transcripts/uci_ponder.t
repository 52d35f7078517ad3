# "go ponder" holds its move back until "ponderhit" (then the search goes on
# by the clock and answers) or "stop" (answers at once); the move comes
# exactly once, also when the ponder search has already ended by itself.
!timeout 20
> uci
> position startpos moves e2e4
> go ponder wtime 2000 btime 2000
!wait 300
> ponderhit
!waitcount 1 bestmove .*
> position startpos moves d2d4
> go ponder wtime 60000 btime 60000
!wait 300
> stop
!waitcount 2 bestmove .*
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go ponder depth 3
!wait 500
> isready
!waitfor readyok
> ponderhit
!waitcount 3 bestmove .*
> q
~ bestmove [a-h][1-8][a-h][1-8].*
~ bestmove [a-h][1-8][a-h][1-8].*
< readyok
~ bestmove a1a8
!count 3 bestmove.*
