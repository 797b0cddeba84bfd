# The Debian packages as a host programmer gets them: made by CPack from the build, checked by
# lintian (no error), their dependencies resolved by apt (simulated), unpacked with dpkg-deb -x
# into a folder of their own, and hosts built against that folder alone (pkg-config and
# find_package), which record a run that the unpacked `sentinela` reads back.
#   cmake -DBUILD=... -DSOURCE=... -DWORK=... -DVERSION=... -P DebianPackages.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# cpack builds the tree first (its preinstall step). Under the build's own stamp that build has
# nothing to do: a new minute's stamp would relink the library and the programs while the other
# tests run them.
file(STRINGS ${BUILD}/generated/BuildStamp.h stampLine REGEX "SENTINELA_BUILD_STAMP")
if(stampLine MATCHES "([0-9][0-9])/([0-9][0-9])/([0-9][0-9][0-9][0-9]) - ([0-9][0-9]):([0-9][0-9])")
  execute_process(COMMAND date -d "${CMAKE_MATCH_3}-${CMAKE_MATCH_2}-${CMAKE_MATCH_1} ${CMAKE_MATCH_4}:${CMAKE_MATCH_5}" +%s
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE dateStatus)
  if(dateStatus EQUAL 0)
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
run(cpack -G DEB -B ${WORK}/packages --config ${BUILD}/CPackConfig.cmake)
file(GLOB runtime ${WORK}/packages/libsentinela1_${VERSION}-*_*.deb)
file(GLOB dev ${WORK}/packages/libsentinela-dev_${VERSION}-*_*.deb)
if(NOT runtime OR NOT dev)
  file(GLOB made ${WORK}/packages/*)
  message(FATAL_ERROR "cpack made no libsentinela1 and libsentinela-dev packages: ${made}")
endif()

run(lintian --fail-on error ${runtime} ${dev})
message(STATUS "lintian:\n${out}")
run(dpkg-deb -f ${runtime} Depends)
if(NOT out MATCHES "libqt6sql6-sqlite" OR NOT out MATCHES "libqt6sql6 ")
  message(FATAL_ERROR "libsentinela1 depends on: ${out}")
endif()
run(dpkg-deb -f ${dev} Depends)
if(NOT out MATCHES "libsentinela1 \\(= ${VERSION}-")
  message(FATAL_ERROR "libsentinela-dev depends on: ${out}")
endif()
find_program(apt_get apt-get)
if(apt_get)
  run(${apt_get} install --simulate ${runtime} ${dev})
endif()

set(root ${WORK}/root)
run(dpkg-deb -x ${runtime} ${root})
run(dpkg-deb -x ${dev} ${root})
file(GLOB_RECURSE pc ${root}/*/sentinela.pc)
get_filename_component(pcdir ${pc} DIRECTORY)
set(log ${WORK}/log.db)
run(${root}/usr/bin/sentinela apply sqlite:${log})

set(ENV{PKG_CONFIG_PATH} ${pcdir})
set(ENV{PKG_CONFIG_LIBDIR} ${pcdir})
run(pkg-config --cflags --libs sentinela)
separate_arguments(flags UNIX_COMMAND "${out}")
run(pkg-config --variable=libdir sentinela)
string(STRIP "${out}" libdir)
run(cc -std=c11 -Wall -Wextra -Werror ${SOURCE}/examples/c-host/sentinela_c_host.c ${flags} -Wl,-rpath,${libdir}
    -o ${WORK}/pkg_config_host)
run(${WORK}/pkg_config_host sqlite:${log} "do pacote, pelo pkg-config")

run(${CMAKE_COMMAND} -S ${SOURCE}/tests/install/hosts/find_package -B ${WORK}/find_package
    -DCMAKE_PREFIX_PATH=${root}/usr -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/find_package)
set(ENV{QT_QPA_PLATFORM} offscreen)
run(${WORK}/find_package/host ${log} "do pacote, pelo find_package")
# The search window opened through the installed core, from the windows' library beside it.
if(NOT out MATCHES "janela: Pesquisa em Logs\nerro: \nversao: ${VERSION} ${VERSION} \\(")
  message(FATAL_ERROR "the find_package host said:\n${out}")
endif()

run(${root}/usr/bin/sentinela export sqlite:${log})
foreach(description "do pacote, pelo pkg-config" "do pacote, pelo find_package")
  if(NOT out MATCHES "${description}")
    message(FATAL_ERROR "the log has no run \"${description}\":\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
