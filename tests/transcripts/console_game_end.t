# The console announces a finished game before it thinks: the three draws
# (material, repetition, fifty moves) and the three positions without a
# legal move. The fifty-move text needs the counter at 100 before the last
# move; its game repeats positions too, so the repetition text comes as well.
# Without pondering each text comes once.
!timeout 60
> easy
> sd 2
> loadfen 8/8/8/4k3/8/8/8/4K1N1 w - -
> go
~ 1/2-1/2 \{Draw by insufficient material\}
~ move .*
> loadfen 7k/8/8/8/8/8/8/R3K3 w - -
> force
> a1a2
> h8g8
> a2a1
> g8h8
> a1a2
> h8g8
> a2a1
> g8h8
> go
< 1/2-1/2 {Draw by repetition}
~ move .*
> position fen 7k/8/8/8/8/8/8/R3K3 w - - moves a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8 a1b1 h8h7 b1a1 h7h8
> go
< 1/2-1/2 {Draw by the 50-moves rule}
~ move .*
> loadfen R5k1/5ppp/8/8/8/8/8/6K1 b - -
> go
< 1-0 {White mates}
> loadfen 6k1/8/8/8/8/8/5PPP/r5K1 w - -
> go
< 0-1 {Black mates}
> loadfen 7k/5Q2/6K1/8/8/8/8/8 b - -
> go
< 1/2-1/2 {Stalemate}
> q
!count 1 1/2-1/2 \{Draw by insufficient material\}
!count 1 1/2-1/2 \{Draw by the 50-moves rule\}
