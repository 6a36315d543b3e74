# Runs wavegen and fails when its output differs from the committed coefficient data.
execute_process(COMMAND ${WAVEGEN} ${OUT} RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wavegen failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "wavetables/CoefficientData.cpp is not what wavegen writes; regenerate it")
endif()
