# xboard play: a typed move is answered with "move", the engine then prints
# "Hint" and ponders until "force" stops it; illegal moves are refused; the
# final thinking line comes also with "nopost".
!timeout 20
> xboard
> new
> level 0 1 0
> time 6000
> otim 6000
> e2e4
!waitfor Hint: [a-h][1-8][a-h][1-8]
!wait 200
> force
> e2e5
> nopost
> new
> time 300
> easy
> d2d4
!waitcount 2 move .*
> isready
!waitfor readyok
> q
~ \d+ -?\d+ \d+ \d+( [a-h][1-8][a-h][1-8][qrbn]?)+
~ move [a-h][1-8][a-h][1-8][qrbn]?
~ Hint: [a-h][1-8][a-h][1-8]
< Illegal move: e2e5
~ \d+ -?\d+ \d+ \d+( [a-h][1-8][a-h][1-8][qrbn]?)+
~ move [a-h][1-8][a-h][1-8][qrbn]?
< readyok
!count 1 Hint: .*
