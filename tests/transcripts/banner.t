# Every program prints its banner first and leaves with code 0 on "q".
!programs all
> q
< Velmordex v1.97 [r2492/22.12.2016]
