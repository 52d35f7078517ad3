# "moves" lists the legal moves in the order the root list is built, with the
# starting scores; the list of a position without moves is empty. A move typed
# in capitals is not a move.
!programs all
> moves
> E2E4
> loadfen 4k3/8/8/3pP3/8/8/8/4K3 w - d6
> moves
> q
< -------------- Legal moves: ----------------
<
~ Nb1a3 \(0\); Nb1c3 \(0\); Ng1f3 \(0\); Ng1h3 \(0\); Pa2a3 \(0\); Pa2a4 \(0\); Pb2b3 \(0\); Pb2b4 \(0\); Pc2c3 \(0\); Pc2c4 \(0\); Pd2d3 \(0\); Pd2d4 \(0\); Pe2e3 \(0\); Pe2e4 \(0\); Pf2f3 \(0\); Pf2f4 \(0\); Pg2g3 \(0\); Pg2g4 \(0\); Ph2h3 \(0\); Ph2h4 \(0\); ?
< Illegal move: E2E4
< -------------- Legal moves: ----------------
<
~ Pe5d6 \(\d+\); Pe5e6 \(0\); Ke1d1 \(0\); Ke1f1 \(0\); Ke1d2 \(0\); Ke1e2 \(0\); Ke1f2 \(0\); ?
