# FEN texts that describe no position are rejected with one line, and the
# position stays as it was (also for "position fen ... moves ...").
> loadfen r3k2r/8/8/8/8/8/8/R3K2R b KQkq -
> loadfen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -
> loadfen rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -
> loadfen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -
> loadfen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq -
> loadfen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq -
> loadfen rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq -
> loadfen rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq -
> loadfen rnbqkbnp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -
> loadfen 4k3/8/8/8/8/8/8/4RK2 w - -
> loadfen
> position fen 4k3/8/8/8/8/8/8/4RK2 w - - moves f1g1
> position fen 8/8/8 w - - moves e1e2
> mvd
> brd
< Illegal FEN: rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -
< Illegal FEN: rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -
< Illegal FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -
< Illegal FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq -
< Illegal FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq -
< Illegal FEN: rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq -
< Illegal FEN: rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq -
< Illegal FEN: rnbqkbnp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -
< Illegal FEN: 4k3/8/8/8/8/8/8/4RK2 w - -
< Illegal FEN: 
< Illegal FEN: 4k3/8/8/8/8/8/8/4RK2 w - -
< Illegal FEN: 8/8/8 w - -
< castling flags = 15
< *R . . .*K . .*R
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  . . . . . . . .
<  R . . . K . . R
