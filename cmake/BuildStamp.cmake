# The build stamp "dd/mm/yyyy - hh:nn" is taken at every build, not only at configure
# time. string(TIMESTAMP) honours SOURCE_DATE_EPOCH, so a build can be reproduced.
set(SENTINELA_STAMP_HEADER ${PROJECT_BINARY_DIR}/generated/BuildStamp.h)
add_custom_target(sentinela_build_stamp
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${SENTINELA_STAMP_HEADER} -P ${CMAKE_CURRENT_LIST_DIR}/WriteBuildStamp.cmake
  BYPRODUCTS ${SENTINELA_STAMP_HEADER}
  COMMENT "Build stamp")
