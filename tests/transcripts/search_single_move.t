# One legal move is searched under a depth limit, and searched for a few
# plies only under a game's clock, whose line shows that search; with
# "searchmoves" naming one move of many, only that move is searched.
> uci
> position fen k7/8/8/8/8/8/1r6/K7 w - - 0 1
> go depth 10
~ info depth 10 .*nodes [1-9].* pv a1b2.*
~ bestmove a1b2( ponder .*)?
> position fen k7/8/8/8/8/8/1r6/K7 w - - 0 1
> go wtime 60000 btime 60000
~ info depth [1-4] seldepth \d+ score cp 0 nodes [1-9].* pv a1b2.*
~ bestmove a1b2( ponder .*)?
> position startpos
> go depth 5 searchmoves g1f3
~ info depth 5 .* pv g1f3.*
~ bestmove g1f3( ponder .*)?
!not info depth .* pv (?!g1f3|a1b2).*
!not info .*nodes 0 .*pv a1b2.*
