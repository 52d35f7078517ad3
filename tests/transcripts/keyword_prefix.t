# The command words. A typed word may be a short form of a command, as the
# help shows it ("q[uit]"), without regard to case and after leading blanks;
# the first command in the table's order wins ("un" is "undo", "br" "brd",
# "REM" "remove"). A word longer than the command ("quux", "stopper", "gox")
# is not that command: outside UCI it is answered as unknown, in UCI mode it
# gets no answer, and during a search it neither stops nor ends anything.
# A tab is a blank, before the word as after it.
!timeout 30
# Console mode.
> position startpos moves e2e4 e7e5 g1f3
> un
> br
> REM
> br
>   mVd
>raw \t mvd\t\n
> quux
> gox
> stopper
> isreadyy
> debugging
> brds
> isready
> isr
# UCI mode: no answer to the longer words ("ucix" is no second "uci").
> uci
> quux
> ucix
> isreadyy
> isready
> position startpos
# A search: "stopper", "quux" and "gox" leave it running and start nothing
# after it; "isready" is answered at once, "sto" stops it.
> go infinite
!wait 300
> stopper
> quux
> gox
> isready
>raw \tisready\n
!waitcount 5 readyok
!wait 300
> sto
!waitcount 1 bestmove .*
> go depth 1
!waitcount 2 bestmove .*
> qu
< *R*N*B*Q*K*B*N*R
< *P*P*P*P .*P*P*P
<  . . . . . . . .
<  . . . .*P . . .
<  . . . . P . . .
<  . . . . . . . .
<  P P P P . P P P
<  R N B Q K B N R
< *R*N*B*Q*K*B*N*R
< *P*P*P*P*P*P*P*P
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  P P P P P P P P
<  R N B Q K B N R
< castling flags = 15
< castling flags = 15
< Error (unknown command): quux
< Error (unknown command): gox
< Error (unknown command): stopper
< Error (unknown command): isreadyy
< Error (unknown command): debugging
< Error (unknown command): brds
< readyok
< readyok
< uciok
< readyok
< readyok
< readyok
~ bestmove [a-h][1-8][a-h][1-8].*
~ bestmove [a-h][1-8][a-h][1-8].*
!count 6 Error \(unknown command\): .*
!count 1 uciok
!count 5 readyok
!count 2 bestmove .*
