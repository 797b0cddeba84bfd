# Writes the build stamp header; leaves the file untouched when the stamp is unchanged,
# so that only a new minute rebuilds the one unit that includes it.
string(TIMESTAMP stamp "%d/%m/%Y - %H:%M")
set(content "#pragma once\n// Generated at build time.\n#define SENTINELA_BUILD_STAMP u\"${stamp}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
