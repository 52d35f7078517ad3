# Console pondering loses no typed line: a line the ponder search does not
# handle ends it (the predicted move is taken back) and is then executed.
!timeout 30
> loadfen 8/6Q1/8/2k1K3/3q4/8/8/8 w - - 0 1
> st 1
> time 100000
> go
!waitfor Hint: d4g7
!wait 300
> brd
> loadfen 8/8/8/8/8/6k1/4r3/5K2 b - - 9 69
> moves
> evl
> q
~ move e5[a-h][1-8]
< Hint: d4g7
# The board without the predicted d4g7: both queens stand.
<  . . . . . . Q .
<  . . .*Q . . . .
~ Re2e1 \(-?\d+\); .* Kg3h4 \(-?\d+\); 
~ Heuristic = -?\d+
!count 1 Hint: .*
