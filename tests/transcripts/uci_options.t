# Option values outside the advertised range are clamped to it; unknown
# options and malformed lines are ignored; the table options keep a working
# engine (Hash 0 switches the table off).
> uci
> setoption name Aggressivity value 500
> setoption name Defensivity value -7
> uci
> setoption name MultiPV value 0
> setoption name Hash value 0
> setoption name PawnHash value -5
> setoption name Clear Hash
> setoption name NoSuchOption value 3
> setoption name
> setoption
> setoption name OwnBook value false
> setoption name OwnBook value true
> position startpos
> go depth 3
!waitcount 1 bestmove .*
> setoption name Hash value 1
> go depth 3
!waitcount 2 bestmove .*
> q
< option name Aggressivity type spin min 0 max 300 default 300
< option name Defensivity type spin min 0 max 300 default 0
~ info depth 3 .* hashfull 0 .*
~ bestmove [a-h][1-8][a-h][1-8].*
~ bestmove [a-h][1-8][a-h][1-8].*
!count 2 bestmove .*
