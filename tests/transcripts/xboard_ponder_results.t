# xboard pondering on a predicted move that mates: no result is claimed
# before the opponent has moved; another move is answered, the predicted one
# ends the game with its result.
!timeout 40
> xboard
> new
> hard
> loadfen k7/7p/1K6/8/8/8/8/6R1 b - - 0 1
> level 0 1 0
> time 6000
> go
!waitfor Hint: g1g8
!wait 500
> g1g7
!waitcount 2 move .*
> new
> loadfen k7/7p/1K6/8/8/8/8/6R1 b - - 0 1
> time 6000
> go
!waitcount 2 Hint: g1g8
!wait 500
> g1g8
!waitfor 1-0 \{White mates\}
> q
# Every Black move allows g1g8 mate.
~ move (h7h6|h7h5|a8b8)
< Hint: g1g8
~ move [a-h][1-8][a-h][1-8]
~ move (h7h6|h7h5|a8b8)
< Hint: g1g8
< 1-0 {White mates}
!not Illegal move.*
!count 1 1-0 \{White mates\}
