# "go infinite" answers "isready" while it searches and prints its move only
# after "stop", also when the search has ended by itself (a mate in one
# stops the iterations early); a position without a legal move answers
# "bestmove 0000" (mate, then stalemate held until "stop"). "quit;" during
# the search ends the program at once, with code 0 and no "bestmove" (the
# input stays open: the program ends by itself).
!timeout 20
!stdin-open
> uci
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1
> go infinite
!wait 700
> isready
!waitcount 1 readyok
> stop
!waitcount 1 bestmove .*
> position startpos
> go infinite
!wait 300
> isready
!waitcount 2 readyok
!wait 200
> stop
!waitcount 2 bestmove .*
> position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 moves a1a8
> go depth 5
!waitcount 3 bestmove .*
> position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1
> go infinite
!wait 200
> isready
!waitcount 3 readyok
> stop
!waitcount 4 bestmove .*
> position startpos
> go infinite
!wait 300
> quit;
< readyok
~ bestmove a1a8
< readyok
~ bestmove [a-h][1-8][a-h][1-8].*
< bestmove 0000
< readyok
< bestmove 0000
!count 4 bestmove.*
