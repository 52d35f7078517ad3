# xboard pondering where one side has a single legal reply: the opponent's
# real move is never thrown away. First the predicted position has a single
# reply and the opponent plays another move; then the engine has found a
# mate (nothing to predict) and the opponent's only move is answered.
!timeout 40
> xboard
> new
> hard
> loadfen 8/6Q1/8/2k1K3/3q4/8/8/8 w - - 0 1
> level 0 1 0
> time 6000
> go
!waitfor Hint: d4g7
!wait 300
> c5c6
!waitcount 2 move .*
> new
> level 0 0:15 0.1
> hard
> force
> loadfen 8/8/8/8/8/6k1/4r3/5K2 b - - 9 69
> time 765
> otim 616
> go
!waitfor move e2e4
!wait 300
> time 771
> otim 618
> f1g1
!waitfor 0-1 \{Black mates\}
> q
# (e5e6 leaves White a single reply after d4g7; on a loaded machine the
# engine may choose e5f5, and the opponent's c5c6 must be answered as well.)
~ move e5(e6|f5)
< Hint: d4g7
~ move [a-h][1-8][a-h][1-8]
< move e2e4
< move e4e1
< 0-1 {Black mates}
!not Illegal move.*
