# Without "values.txt" the engine says so at start-up and again on "reload",
# and leaves with code 0.
!programs all
> reload
> q
< Velmordex v1.97 [r2492/22.12.2016]
< Error loading values.txt
< Error loading values.txt
!count 2 ^Error loading values.txt$
