# Fails when an object built for AVX2 defines code with vague linkage (a weak symbol: the
# out-of-line copy of an inline function or template). The linker keeps one copy of such a
# symbol for the whole library, and it may keep this one: baseline code elsewhere would then
# call AVX2 instructions on a processor without them. Data with vague linkage (inline
# variables, "u" and "V") holds the same bytes whatever the instruction set, so it passes.
#   cmake -DNM=<nm> -DOBJECTS=<objects> -DNAME=<file name of the object> -P NoVagueLinkage.cmake
set(checked 0)
foreach(object ${OBJECTS})
  get_filename_component(file ${object} NAME)
  if(NOT file MATCHES "^${NAME}")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND ${NM} --defined-only ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm could not read ${object}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [Wi] [^\n]+" vague "${symbols}")
  if(vague)
    list(JOIN vague "\n" lines)
    message(FATAL_ERROR "${object} defines code with vague linkage:\n${lines}")
  endif()
endforeach()
if(NOT checked EQUAL 1)
  message(FATAL_ERROR "expected one object named ${NAME}, found ${checked}")
endif()
