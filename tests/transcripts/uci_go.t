# Every form of "go" answers with one "bestmove"; a "go" with arguments
# starts from clean limits, so "go depth 1" after a clocked search ends at
# depth 1 at once; "stop" and "ponderhit" without a running search print
# nothing; a negative clock counts as 0.
!timeout 20
> uci
> position startpos moves e2e4 e7e5
> go depth 4
!waitcount 1 bestmove .*
> position startpos moves e2e4 e7e5
> go nodes 30000
!waitcount 2 bestmove .*
> position startpos moves e2e4 e7e5
> go movetime 200
!waitcount 3 bestmove .*
> position startpos moves e2e4 e7e5
> go wtime 3000 btime 3000 winc 100 binc 100
!waitcount 4 bestmove .*
> position startpos moves e2e4 e7e5
> go wtime 3600000 btime 3600000 movestogo 1
!wait 300
> stop
!waitcount 5 bestmove .*
> position startpos moves e2e4 e7e5
> go depth 1
!waitcount 6 bestmove .*
> stop
> stop
> ponderhit
> position startpos moves e2e4
> go btime -5000 wtime 1000
!waitcount 7 bestmove .*
> isready
!waitfor readyok
> q
~ info depth 4 seldepth \d+ score (cp -?\d+|mate -?\d+) nodes \d+ time \d+ hashfull \d+ nps \d+ tbhits \d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+
~ bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?
~ bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?
~ bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?
~ bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?
~ bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?
~ info depth 1 .*
~ bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?
~ bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?
< readyok
!count 7 bestmove.*
!not .*\x00.*
