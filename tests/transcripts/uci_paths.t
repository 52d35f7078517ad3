# Paths in Windows form in the options: a drive or a share is refused with a
# message and changes nothing, a backslash reads as '/', "<empty>" and an
# empty value are the empty path. In a list the refused entries are named
# and the others kept. No tablebase path is set at start. After "uci" every
# message is an "info string", also the book's.
> uci
> egtbstat
> setoption name SyzygyPath value c:\tablebases\
> egtbstat
> setoption name SyzygyPath value .\no\tables
> egtbstat
> setoption name SyzygyPath value <empty>
> egtbstat
> setoption name SyzygyPath value .\no\tables;c:\tb;\\server\tb
> egtbstat
> setoption name SyzygyPath value
> egtbstat
> setoption name OpeningsBook value \\server\books\main.vxb
> setoption name OpeningsBook value .\no_book.vxb
> q
< tb_path = 
< info string SyzygyPath "c:\tablebases\" names a Windows drive or share; ignored
< tb_path = 
< info string Found 0 tablebases.
< tb_path = ./no/tables
< tb_path = 
< info string SyzygyPath entry "c:\tb" names a Windows drive or share; ignored, the other entries are used
< info string SyzygyPath entry "\\server\tb" names a Windows drive or share; ignored, the other entries are used
< info string Found 0 tablebases.
< tb_path = ./no/tables
< tb_path = 
< info string OpeningsBook "\\server\books\main.vxb" names a Windows drive or share; ignored
< info string Error opening "./no_book.vxb"!
!count 2 info string Found .*
!not Error opening "\./no_book\.vxb"!
