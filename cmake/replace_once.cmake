# cmake -DIN=FILE -DOUT=FILE -DFROM=TEXT -DTO=TEXT -P replace_once.cmake: copies IN to OUT with FROM
# replaced by TO, and fails unless FROM occurs exactly once in IN, so that a change of the source
# that moves the fault's spot is noticed rather than built without the fault.
file(READ "${IN}" text)
string(FIND "${text}" "${FROM}" first)
string(FIND "${text}" "${FROM}" last REVERSE)
if(first EQUAL -1)
  message(FATAL_ERROR "${IN} no longer holds \"${FROM}\": the faulty plug-in cannot be made from it")
endif()
if(NOT first EQUAL last)
  message(FATAL_ERROR "${IN} holds \"${FROM}\" more than once: the fault would not be the only change")
endif()
string(REPLACE "${FROM}" "${TO}" text "${text}")
file(WRITE "${OUT}" "${text}")
