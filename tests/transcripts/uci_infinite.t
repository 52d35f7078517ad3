# "go infinite" answers "isready" while it searches and prints its move only
# after "stop", also when the search has ended by itself (a mate in one
# stops the iterations early); a position without a legal move answers
# "bestmove 0000".
!timeout 20
> uci
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go infinite
!wait 700
> isready
!waitfor readyok
> stop
!waitfor bestmove .*
> position startpos
> go infinite
!wait 300
> isready
!waitfor readyok
!wait 200
> stop
!waitfor bestmove .*
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 moves a1a8
> go depth 5
!waitfor bestmove .*
> position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1
> go infinite
!wait 200
> stop
!waitfor bestmove .*
> q
< readyok
~ bestmove a1a8
< readyok
~ bestmove [a-h][1-8][a-h][1-8].*
< bestmove 0000
< bestmove 0000
!count 4 bestmove.*
