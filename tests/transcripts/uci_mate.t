# Mate scores print as "mate n"; "go mate" shows 0 until it has the mate it
# was asked for, and does not stick to the next search.
!timeout 20
> uci
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go mate 4 movetime 500
!waitcount 1 bestmove .*
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go depth 4
!waitcount 2 bestmove .*
> q
~ info depth \d+ .*score cp 0 .*
~ bestmove [a-h][1-8][a-h][1-8].*
~ info depth 4 seldepth \d+ score mate 1 .*
< bestmove a1a8
