# A short "values.txt" is read without a message: the numbers it holds are
# used, the rest keep their values, and nothing needs a correction.
!file values.txt
1
2
!end
> reload
> q
!not ^Error loading values.txt$
!not fix
