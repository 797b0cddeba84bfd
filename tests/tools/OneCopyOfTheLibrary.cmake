# The command line and its host program carry the library's code once, linked in: neither asks
# the loader for libSentinela or libSentinelaJanelas (which would bring a second copy of the same
# statics into the process).
#   cmake "-DPROGRAMS=a;b" -P OneCopyOfTheLibrary.cmake
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND readelf -d "${program}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf -d ${program} failed (${status})")
  endif()
  if(dynamic MATCHES "Shared library: \\[(libSentinela[^]]*)\\]")
    message(FATAL_ERROR "${program} loads ${CMAKE_MATCH_1} beside its own copy of the library's code")
  endif()
  if(dynamic MATCHES "RUNPATH|RPATH")
    string(REGEX MATCH "R(UN)?PATH[^\n]*" path "${dynamic}")
    message(STATUS "${program}: ${path}")
  endif()
endforeach()
