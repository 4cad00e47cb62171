; The south fields: supplies for the road the first time the party comes,
; and the guard's warden fight.
(tag fieldsupplies 60)

(script 20 fieldentry ()
  (if (checktag fieldsupplies) (then (exit)))
  (settag fieldsupplies 1)
  (getitem 3 2)
  (getitem 4 1))

