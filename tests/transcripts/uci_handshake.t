# "uci" prints the identification, the option list with the current
# aggressivity values and "uciok"; "isready" answers "readyok".
!programs all
> uci
> setoption name Aggressivity value 120
> setoption name Defensivity value 80
> uci
> isready
> q
< id name Velmordex 1.97
< id author Tolvane
< option name Hash type spin min 0 max 1024 default 10
< option name PawnHash type spin min 0 max 1024 default 7
< option name SyzygyPath type string default <empty>
< option name OpeningsBook type string default Book.vxb
< option name OwnBook type check default true
< option name MultiPV type spin min 1 max 1024 default 1
< option name Aggressivity type spin min 0 max 300 default 100
< option name Defensivity type spin min 0 max 300 default 100
< option name Clear Hash type button
< uciok
< option name Aggressivity type spin min 0 max 300 default 120
< option name Defensivity type spin min 0 max 300 default 80
< uciok
< readyok
