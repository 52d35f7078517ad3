# "epdevl" evaluates every line of an EPD file into out.epd and leaves the
# last position on the board; a missing file does nothing.
!file positions.epd
rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;
4k3/8/8/8/8/8/4P3/4K3 b - -
!end
> epdevl no_such.epd
> epdevl positions.epd
> brd
< Velmordex v1.97 [r2492/22.12.2016]
<  . . . .*K . . .
