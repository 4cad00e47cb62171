; The demo game's scripts. Script ids are what game.json refers to: the
; new-game script (1), the first map's autorun script (2), the innkeeper
; NPC (3), the noon bell that ends the welcome hour (4), the signpost (5)
; and the noon scene the bell starts (6).

(global visits 1)       ; how often the innkeeper was spoken to
(global welcome 2)      ; 1 while the welcome timer runs

(tag metkeeper 2)       ; spoke to the innkeeper at least once
(tag regular 3)         ; spoke to the innkeeper three times
(tag welcomeover 4)     ; the welcome timer ran out
(tag welcomed 5)        ; the welcome box was shown

(define welcomebox 0)
(define keeperbox 14)
(define regularbox 15)
(define noonbox 16)
(define anselbox 17)
(define carpenter 9)    ; Ansel's NPC definition on the town map
(define bridgetile 13)
(define islet 1)

(script 1 newgame ()
  (setvar visits 0)
  (setmoney 100)
  (getitem 0 3)
  (getitem 6 1)       ; a sword, a tunic and a cap for the equipment menu
  (getitem 7 1)
  (getitem 8 1)
  (setvar welcome 1)
  ; timer 0: 60 seconds at 18 ticks each, runs script 4, shown in string
  ; slot 0 at the foot of the screen, clear of the text boxes at the top
  (settimer 0 60 18 4 0 0)
  (positionstring 0 276 190)
  (setstringbit 0 0 1))

(script 2 firstmap (entrance)
  (if (checktag welcomed) (then (exit)))
  (settag welcomed 1)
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
  (waitfortextbox)
  (noonscene))

; At noon: wherever the party is, it lands (or leaves the boat) and meets
; by the pond. Bram and Cato walk in from the south gate and join; Ansel the
; carpenter comes up to the leader, lays a bridge over the pond, and the
; party crosses to the islet.
(script 6 noonscene () (local ansel x)
  (if (<> (currentmap) 0) (then (exit)))
  (suspendplayer)
  (suspendnpcs)
  (suspendobstruction)
  (dismountvehicle)
  (showtextbox noonbox)
  (waitfortextbox)
  (setheroposition 0 11 9)
  (setherodirection 0 3)
  (camerafollowshero 0)
  (addhero 1)
  (addhero 2)
  (suspendtrail)
  (setheroposition 1 9 14)
  (setheroposition 2 9 14)
  (walkhero 1 0 5)
  (wait 6)
  (walkhero 2 0 6)
  (waitforhero 1)
  (walkhero 1 1 1)
  (waitforhero 2)
  (walkhero 2 1 1)
  (waitforhero 2)
  (setherodirection 1 1)
  (setherodirection 2 1)
  (setherodirection 0 2)
  ; Ansel comes in by the gate and walks up to the leader.
  (setvar ansel (createnpc carpenter 9 14 0))
  (walknpc ansel 0 4)
  (waitfornpc ansel)
  (walknpc ansel 1 2)
  (waitfornpc ansel)
  (setnpcdirection ansel 0)
  (showtextbox anselbox)
  (waitfortextbox)
  ; The bridge: planks over the water and the shore walls opened.
  (for (x 13 16)
    (writemapblock x 9 bridgetile)
    (writepassblock x 9 0)
    (wait 3))
  (writepassblock 12 9 0)
  (writepassblock 17 9 0)
  ; Over the bridge, and on to the islet.
  (resumetrail)
  (setherodirection 0 1)
  (walkhero 0 1 7)
  (waitforhero 0)
  (resumeobstruction)
  (resumenpcs)
  (resumeplayer)
  (teleporttomap islet 2 3))

; The signpost by the path: after its box, the camera glides to the pond,
; rests there a moment and comes back to the party.
(script 5 signpost (arg ref)
  (waitfortextbox)
  (focuscamera 15 9 4)
  (waitforcamera)
  (wait 20)
  (camerafollowshero 0))
