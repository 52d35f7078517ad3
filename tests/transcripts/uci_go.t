# Every form of "go" answers with one legal-looking "bestmove"; a "go" with
# arguments starts from clean limits, so "go depth 1" after a clocked search
# ends at depth 1 at once; "stop" without a running search prints nothing.
!timeout 20
> uci
> position startpos moves e2e4 e7e5
> go depth 4
!waitfor bestmove .*
> go nodes 30000
!waitfor bestmove .*
> go movetime 200
!waitfor bestmove .*
> go wtime 3000 btime 3000 winc 100 binc 100
!waitfor bestmove .*
> go wtime 3600000 btime 3600000 movestogo 1
!wait 300
> stop
!waitfor bestmove .*
> go depth 1
!waitfor bestmove .*
> stop
> stop
> ponderhit
> go btime 1000 wtime -5000
!waitfor bestmove .*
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
!count 7 bestmove.*
!not .*\x00.*
