# With ResignTimes 1 a hopeless position makes the engine print "resign"
# before its move.
!timeout 20
!file Velmordex.ini
ResignTimes = 1
!end
> xboard
> easy
> sd 4
> loadfen kq5r/8/8/8/8/8/8/4K3 w - - 0 1
> go
!waitfor move .*
> q
< resign
~ move e1[a-h][1-8]
