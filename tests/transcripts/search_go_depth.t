# "go depth 6" from the start position ends with a depth-6 line and a move.
> uci
> setoption name OwnBook value false
> position startpos
> go depth 6
~ info depth 6 seldepth \d+ score cp -?\d+ nodes \d+ .* pv [a-h][1-8][a-h][1-8].*
~ bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?
!not info depth 7 .*
