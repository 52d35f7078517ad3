# MultiPV 3: three lines per depth, numbered 1 to 3.
> uci
> setoption name OwnBook value false
> setoption name MultiPV value 3
> position startpos
> go depth 8
~ info multipv 1 depth 8 .*
~ info multipv 2 depth 8 .*
~ info multipv 3 depth 8 .*
~ bestmove .*
!not info multipv 4 .*
