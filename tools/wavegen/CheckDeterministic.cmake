# Runs wavegen again and fails when its output differs from the file the build compiled:
# the generator promises the same file on every run.
execute_process(COMMAND ${WAVEGEN} ${OUT} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wavegen failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${BUILT} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "a second wavegen run wrote different coefficient data")
endif()
