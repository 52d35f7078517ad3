# A mate in one under "go depth 20" ends after the fourth iteration.
> uci
> position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1
> go depth 20
~ info depth 4 .*score mate 1 .*
< bestmove a1a8
!not info depth 5 .*
