# Plays the same seeded battle twice through PROGRAM and checks that both event logs are the same
# bytes and not empty.
foreach(run a b)
  execute_process(COMMAND ${PROGRAM} --battle 1001 --script ${SCRIPT} --auto --seed 11 --writable ${DIR}/writable
    --log ${DIR}/battle_${run}.jsonl RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "run ${run}: exit status ${status}\n${out}\n${err}")
  endif()
endforeach()
file(SIZE ${DIR}/battle_a.jsonl size)
if(size EQUAL 0)
  message(FATAL_ERROR "the battle's log is empty")
endif()
file(SHA256 ${DIR}/battle_a.jsonl a)
file(SHA256 ${DIR}/battle_b.jsonl b)
if(NOT a STREQUAL b)
  message(FATAL_ERROR "the same seed gave two different logs")
endif()
