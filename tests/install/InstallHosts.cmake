# Installs the built library into a fresh prefix and, from that prefix only, builds and runs
# the hosts a host programmer would write: a C++ host with find_package(Sentinela), a C host with
# pkg-config, and a host that adds the sources with add_subdirectory. Each records one run on an
# SQLite log that the installed `sentinela` made; the installed `sentinela export` reads them back.
#   cmake -DBUILD=... -DSOURCE=... -DWORK=... -P InstallHosts.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
file(GLOB_RECURSE config ${prefix}/*/SentinelaConfig.cmake)
file(GLOB_RECURSE pc ${prefix}/*/sentinela.pc)
if(NOT config OR NOT pc)
  message(FATAL_ERROR "no SentinelaConfig.cmake or sentinela.pc under ${prefix}")
endif()
get_filename_component(pcdir ${pc} DIRECTORY)

set(log ${WORK}/log.db)
run(${prefix}/bin/sentinela apply sqlite:${log})
run(${prefix}/bin/sentinela --version)
if(NOT out MATCHES "^sentinela ${VERSION} \\(")
  message(FATAL_ERROR "sentinela --version said: ${out}")
endif()

# find_package, the C++ wrapper, and a window through the installed core.
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/install/hosts/find_package -B ${WORK}/find_package
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/find_package)
set(ENV{QT_QPA_PLATFORM} offscreen)
run(${WORK}/find_package/host ${log} "pelo find_package")
# The search window opened through the installed core, from the windows' library beside it.
if(NOT out MATCHES "janela: Pesquisa em Logs\nerro: \nversao: ${VERSION} ${VERSION} \\(")
  message(FATAL_ERROR "the find_package host said:\n${out}")
endif()

# pkg-config, a C program with nothing but the library.
set(ENV{PKG_CONFIG_PATH} ${pcdir})
run(pkg-config --cflags --libs sentinela)
separate_arguments(flags UNIX_COMMAND "${out}")
run(pkg-config --variable=libdir sentinela)
string(STRIP "${out}" libdir)
run(cc -std=c11 -Wall -Wextra -Werror ${SOURCE}/examples/c-host/sentinela_c_host.c ${flags} -Wl,-rpath,${libdir}
    -o ${WORK}/pkg_config_host)
run(${WORK}/pkg_config_host sqlite:${log} "pelo pkg-config")

# add_subdirectory: the recording core only, built inside the host's project.
run(${CMAKE_COMMAND} -S ${SOURCE}/tests/install/hosts/subdirectory -B ${WORK}/subdirectory -DSENTINELA_SOURCE=${SOURCE}
    -DSENTINELA_WINDOWS=OFF -DCMAKE_BUILD_TYPE=Release)
include(ProcessorCount)
ProcessorCount(cores)
run(${CMAKE_COMMAND} --build ${WORK}/subdirectory --target host --parallel ${cores})
run(${WORK}/subdirectory/host sqlite:${log} "pelo add_subdirectory")

run(${prefix}/bin/sentinela export sqlite:${log})
foreach(description "pelo find_package" "pelo pkg-config" "pelo add_subdirectory")
  if(NOT out MATCHES "${description}")
    message(FATAL_ERROR "the log has no run \"${description}\":\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
