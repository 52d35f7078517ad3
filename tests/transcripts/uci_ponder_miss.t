# UCI ponder misses: "stop" ends a "go ponder" with one "bestmove" (which the
# GUI ignores) and the real position is searched afresh; also when the ponder
# search has found a mate and only waits for the GUI. A hit after such a
# wait answers the mate.
!timeout 30
> uci
> position startpos moves e2e4 e7e5 g1f3 b8c6
> go ponder wtime 60000 btime 60000
!wait 300
> stop
!waitcount 1 bestmove .*
> position startpos moves e2e4 e7e5 g1f3 g8f6
> go wtime 2000 btime 2000
!waitcount 2 bestmove .*
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go ponder wtime 60000 btime 60000
!wait 500
> isready
!waitfor readyok
> stop
!waitcount 3 bestmove .*
> position fen 6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1
> go wtime 2000 btime 2000
!waitcount 4 bestmove .*
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go ponder wtime 60000 btime 60000
!wait 500
> ponderhit
!waitcount 5 bestmove .*
> q
~ bestmove [a-h][1-8][a-h][1-8].*
~ bestmove [a-h][1-8][a-h][1-8].*
< readyok
~ bestmove a1a8
~ bestmove b1b8
~ bestmove a1a8
!count 5 bestmove.*
