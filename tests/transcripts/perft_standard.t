# Perft of the six standard positions against the published counts, in every
# program (the software bit count and the 32-bit build included).
!programs all
!timeout 240
> perft 5
~ total moves = 4865609 time = [0-9]+\.[0-9]{2}
> position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
> perft 4
~ total moves = 4085603 time = [0-9]+\.[0-9]{2}
> position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1
> perft 5
~ total moves = 674624 time = [0-9]+\.[0-9]{2}
> position fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1
> perft 4
~ total moves = 422333 time = [0-9]+\.[0-9]{2}
> position fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8
> perft 4
~ total moves = 2103487 time = [0-9]+\.[0-9]{2}
> position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10
> perft 4
~ total moves = 3894594 time = [0-9]+\.[0-9]{2}
# A depth below 1 counts nothing; no depth prints nothing. (The time is
# the wall clock's: a loaded machine may show 0.01 or more.)
> perft 0
~ total moves = 0 time = [0-9]+\.[0-9]{2}
> perft
> q
