# Mate scores print as "mate n". "go mate n" shows 0 until it has found a
# mate within n moves, and then that mate with its own distance, also when
# it is shorter than n (a mate in 1 under "go mate 2", a mate in 3 under
# "go mate 4", a mate in 4 under "go mate 5"); it does not stick to the next
# search. Once the mate is measured at a depth beyond its length, the
# search answers, also without a depth limit (the mate in 1 after depth 4).
!timeout 60
> uci
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go mate 2 depth 6
!waitcount 1 bestmove .*
> position fen 8/5pp1/3Bk3/1P5K/5Q2/P7/8/8 w - - 0 1
> go mate 4 depth 6
!waitcount 2 bestmove .*
> position fen 8/8/1K1Q4/4N3/8/2k5/8/8 w - - 0 1
> go mate 5 depth 8
!waitcount 3 bestmove .*
> position fen 8/8/1K1Q4/4N3/8/2k5/8/8 w - - 0 1
> go mate 3 depth 6
!waitcount 4 bestmove .*
> position fen 8/8/1K1Q4/4N3/8/2k5/8/8 w - - 0 1
> go mate 5
!waitcount 5 bestmove .*
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go depth 4
!waitcount 6 bestmove .*
> q
~ info depth 4 seldepth \d+ score mate 1 .* pv a1a8
< bestmove a1a8
~ info depth 6 seldepth \d+ score mate 3 .*
~ bestmove [a-h][1-8][a-h][1-8].*
~ info depth 8 seldepth \d+ score mate 4 .*
~ bestmove [a-h][1-8][a-h][1-8].*
~ info depth 6 seldepth \d+ score cp 0 .*
~ bestmove [a-h][1-8][a-h][1-8].*
~ info depth \d+ seldepth \d+ score mate 4 .*
~ bestmove [a-h][1-8][a-h][1-8].*
~ info depth 4 seldepth \d+ score mate 1 .*
< bestmove a1a8
!not .*score mate 5 .*
!count 0 .*score cp .* pv a1a8
