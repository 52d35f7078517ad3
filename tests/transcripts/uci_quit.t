# "quit" during a search ends the program with code 0 and no "bestmove".
!exit 0
> uci
> position startpos
> go infinite
!wait 300
> quit
!not bestmove.*
