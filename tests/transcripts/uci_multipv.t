# MultiPV 3: three numbered lines per depth, each with its own score form;
# never a fourth. A node limit rather than a clock, so that a slow
# (sanitizer, loaded) machine prints the same lines.
!timeout 60
> uci
> setoption name MultiPV value 3
> position startpos
> go nodes 200000
!waitfor bestmove .*
# A pass searches each shown line in a window around its last score. A line
# that leaves its window says so before its re-search, and a re-search that
# ends at or beyond its own window's edge marks the line where the move then
# stands with that bound. Here c8d8, on line 2, fails low (upperbound), and
# its re-search ends above its upper edge: lowerbound, on line 1.
> ucinewgame
> position fen 2r1k1Br/1bp1p2p/5bp1/ppP1P3/P3NB2/1PN2P1P/3K2P1/3RQ1R1 b - - 0 1
> go depth 8
!waitcount 2 bestmove .*
# g3e2, fourth at depth 9, beats the third line's score, and its re-search
# ends at that score: upperbound, on line 3.
> ucinewgame
> position fen 8/6b1/5r2/Pk2p3/7p/1KPbP1N1/1Bn5/8 w - - 0 1
> go depth 9
!waitcount 3 bestmove .*
> q
~ info multipv 1 depth \d+ seldepth \d+ score cp -?\d+ (upperbound |lowerbound )?nodes \d+ time \d+ hashfull \d+ nps \d+ tbhits \d+ currmove [a-h][1-8][a-h][1-8] currmovenumber \d+ pv( [a-h][1-8][a-h][1-8])+
~ info multipv 2 depth \d+ .* pv( [a-h][1-8][a-h][1-8])+
~ info multipv 3 depth \d+ .* pv( [a-h][1-8][a-h][1-8])+
~ bestmove [a-h][1-8][a-h][1-8].*
~ info multipv 2 depth 8 seldepth \d+ score cp -\d+ upperbound nodes .* pv c8d8 .*
~ info multipv 1 depth 8 seldepth \d+ score cp -\d+ lowerbound nodes .* pv c8d8 .*
~ bestmove .*
~ info multipv 3 depth 9 seldepth \d+ score cp -\d+ upperbound nodes .* pv g3e2 .*
~ bestmove .*
!not info multipv 4 .*
