# One legal move is answered without a search (nodes 0); with "searchmoves"
# naming one move of many, only that move is searched.
> uci
> position fen k7/8/8/8/8/8/1r6/K7 w - - 0 1
> go depth 10
~ info .*nodes 0 .*pv a1b2
< bestmove a1b2
> position startpos
> go depth 5 searchmoves g1f3
~ info depth 5 .* pv g1f3.*
~ bestmove g1f3( ponder .*)?
!not info depth .* pv (?!g1f3|a1b2).*
