# "demo" skips an opening that is no position (the text is reported on one
# line) and plays the next one: here Black is mated at once, so the only
# game is that one and ends without a move. A line is read whole, however
# long: the comment after this position is no second opening.
!timeout 20
!file openings.epd
8/8/8/8/8/8/8/8 w - - 0 1

R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1 c0 "a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment a long comment ";
!end
> demo
> brd
< Illegal FEN: 8/8/8/8/8/8/8/8 w - - 0 1
< Illegal FEN: 
< -------------- Game #1 --------------
< 1-0 {White mates}
!count 1 .*Game #.*
!not .*Game #2.*
!not Illegal FEN: .*comment.*
