# Analyze mode answers "." with a status line and can always be left, also
# after its search has ended by itself (mate found); "demo" without its
# file says so.
!timeout 20
> loadfen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> analyze
!wait 500
> .
> exit
> isready
!waitcount 1 readyok
> new
> analyze
!wait 300
> .
!waitfor stat01: .*
> undo
!wait 100
> exit
> isready
!waitcount 2 readyok
> demo
> q
< stat01: 0 0 0 0 0
< readyok
~ stat01: \d+ \d+ \d+ -?\d+ \d+ ([a-h][1-8][a-h][1-8][qrbn]?|0000)
< readyok
< Error opening file openings.epd...
