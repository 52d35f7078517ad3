# How lines reach the interpreter: two commands in one read run in order, a
# partial line waits for its newline, "\r\n" endings, "loadfen" skips every
# blank before its FEN, xboard commands without an action are silent, a
# line that begins with a square but is no move is refused, and "QUIT" in
# capitals ends the program with code 0.
>raw mvd\nloadfen 4k3/8/8/8/8/8/8/R3K3 w Q -\nmvd\n
!waitfor castling flags = 2
>raw loadfen 4k3/8/8/8/8/8/8/4K2R w K -\r\nm
!wait 200
>raw vd\r\n
> loadfen  4k3/8/8/8/8/8/8/R3K2R w KQ -
> mvd
>raw loadfen \t4k3/8/8/8/8/8/8/R3K3 w Q -\n
> mvd
> otim 100
> level 40 5:00 0
> protover 2
> e2
>   QUIT
> mvd
< castling flags = 15
< castling flags = 2
< castling flags = 1
< castling flags = 3
< castling flags = 2
< Illegal move: e2
!count 5 castling flags = \d+
!count 1 Illegal.*
!not Error \(.*
