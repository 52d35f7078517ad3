# MultiPV 3: three numbered lines per depth, each with its own score form;
# never a fourth. A node limit rather than a clock, so that a slow
# (sanitizer, loaded) machine prints the same lines.
!timeout 60
> uci
> setoption name MultiPV value 3
> position startpos
> go nodes 200000
!waitfor bestmove .*
> q
~ info multipv 1 depth \d+ seldepth \d+ score cp -?\d+ (upperbound |lowerbound )?nodes \d+ time \d+ hashfull \d+ nps \d+ tbhits \d+ currmove [a-h][1-8][a-h][1-8] currmovenumber \d+ pv( [a-h][1-8][a-h][1-8])+
~ info multipv 2 depth \d+ .* pv( [a-h][1-8][a-h][1-8])+
~ info multipv 3 depth \d+ .* pv( [a-h][1-8][a-h][1-8])+
~ bestmove [a-h][1-8][a-h][1-8].*
!not info multipv 4 .*
