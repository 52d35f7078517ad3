# MultiPV 3: three numbered lines per depth, the best line first.
!timeout 20
> uci
> setoption name MultiPV value 3
> position startpos
> go depth 5
!waitfor bestmove .*
> q
~ info multipv 1 depth 5 seldepth \d+ score cp -?\d+ .*currmove [a-h][1-8][a-h][1-8] currmovenumber \d+ pv( [a-h][1-8][a-h][1-8])+
~ info multipv 2 depth 5 .* pv( [a-h][1-8][a-h][1-8])+
~ info multipv 3 depth 5 .* pv( [a-h][1-8][a-h][1-8])+
~ bestmove [a-h][1-8][a-h][1-8].*
!not info multipv 4 .*
