# The terminal program runs where only Qt Core and Qt Sql are installed: the dynamic libraries
# it needs (ldd, so the ones its libraries need too) hold neither Qt's widgets nor its GUI nor
# the shared library (which brings both).
#   cmake -DPROGRAM=path/to/sentinela -P LinksWithoutWidgets.cmake
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE needed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${status})")
endif()
string(REGEX MATCHALL "lib(Qt6Widgets|Qt6Gui|Qt6PrintSupport|Sentinela)[^ \t\n]*" found "${needed}")
if(found)
  message(FATAL_ERROR "${PROGRAM} needs ${found}:\n${needed}")
endif()
if(NOT needed MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd did not list the libraries of ${PROGRAM}:\n${needed}")
endif()
message(STATUS "${PROGRAM}:\n${needed}")
