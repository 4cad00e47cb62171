; The demo game's scripts. Script ids are what game.json refers to: the
; new-game script (1), the first map's autorun script (2), the innkeeper
; NPC (3), the timer that ends the welcome period (4) and the signpost (5).

(global visits 1)       ; how often the innkeeper was spoken to
(global welcome 2)      ; 1 while the welcome timer runs

(tag metkeeper 2)       ; spoke to the innkeeper at least once
(tag regular 3)         ; spoke to the innkeeper three times
(tag welcomeover 4)     ; the welcome timer ran out

(define welcomebox 0)
(define keeperbox 14)
(define regularbox 15)
(define noonbox 16)

(script 1 newgame ()
  (setvar visits 0)
  (setmoney 100)
  (getitem 0 3)
  (setvar welcome 1)
  ; timer 0: 60 seconds at 18 ticks each, runs script 4, shown in string
  ; slot 0 at the foot of the screen, clear of the text boxes at the top
  (settimer 0 60 18 4 0 0)
  (positionstring 0 276 190)
  (setstringbit 0 0 1))

(script 2 firstmap (entrance)
  (wait 2)
  (showtextbox welcomebox)
  (waitfortextbox))

(script 3 innkeeper (arg ref)
  (inc visits)
  (settag metkeeper 1)
  (if (>= visits 3)
    (then (settag regular 1) (showtextbox regularbox))
    (else (showtextbox keeperbox)))
  (waitfortextbox)
  (wait 5))

(script 4 welcomeend (timer)
  (setvar welcome 0)
  (settag welcomeover 1)
  (setstringbit 0 0 0)
  (showtextbox noonbox)
  (waitfortextbox))

; The signpost by the path: after its box, the camera glides to the pond,
; rests there a moment and comes back to the party.
(script 5 signpost (arg ref)
  (waitfortextbox)
  (focuscamera 15 9 4)
  (waitforcamera)
  (wait 20)
  (camerafollowshero 0))
