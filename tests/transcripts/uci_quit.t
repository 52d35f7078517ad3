# "quit" during a search ends the program with code 0 and no "bestmove",
# by itself (the input stays open); a tab after the word is a blank.
!exit 0
!stdin-open
> uci
> position startpos
> go infinite
!wait 300
>raw quit\t\n
!not bestmove.*
