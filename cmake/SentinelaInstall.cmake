# What `cmake --install` puts under the prefix, and the Debian packages made of it (CPack):
#
#   lib/libSentinela.so.1 (and .so.1.0.0)         the recording core, the C interface   [runtime]
#   lib/sentinela/libSentinelaJanelas.so.1        the windows, loaded by the core         [runtime]
#   bin/sentinela, bin/sentinela-host             the command line and its host program   [runtime]
#   include/sentinela.h, include/sentinela.hpp    the C interface and its C++ wrapper     [dev]
#   lib/libSentinela.so                           the name the linker takes               [dev]
#   lib/cmake/Sentinela/SentinelaConfig.cmake     find_package(Sentinela): Sentinela::Sentinela [dev]
#   lib/pkgconfig/sentinela.pc                    pkg-config sentinela                    [dev]
#
# Everything is relocatable: the CMake package and sentinela.pc find the prefix from where they
# lie, so a prefix can be moved, or unpacked anywhere (dpkg-deb -x), and still be built against.
# The packages: `cmake --build BUILD --target package` writes libsentinela1_*.deb and
# libsentinela-dev_*.deb into BUILD.

include(CMakePackageConfigHelpers)

set(SENTINELA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Sentinela)
set(SENTINELA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS Sentinela EXPORT SentinelaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/sentinela.h include/sentinela.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(TARGET SentinelaJanelas)
  # Beside the core, in its folder sentinela/ (recording/WindowEntryPoints.cpp looks there); a
  # library no host links, so no name for the linker.
  install(TARGETS SentinelaJanelas LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/sentinela COMPONENT runtime NAMELINK_SKIP)
endif()
install(TARGETS sentinela RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
if(TARGET sentinela_host)
  install(TARGETS sentinela_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()

install(EXPORT SentinelaTargets NAMESPACE Sentinela:: DESTINATION ${SENTINELA_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SentinelaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/SentinelaConfig.cmake INSTALL_DESTINATION ${SENTINELA_CMAKE_DIR})
# A host built against 1.x runs on any later 1.y (include/sentinela.h says what the version promises).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/SentinelaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SentinelaConfig.cmake ${PROJECT_BINARY_DIR}/SentinelaConfigVersion.cmake
  DESTINATION ${SENTINELA_CMAKE_DIR} COMPONENT dev)

# sentinela.pc: the prefix as seen from the folder the file lies in.
file(RELATIVE_PATH SENTINELA_PC_TO_PREFIX /prefix/${SENTINELA_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" SENTINELA_PC_TO_PREFIX "${SENTINELA_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/sentinela.pc.in ${PROJECT_BINARY_DIR}/sentinela.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sentinela.pc DESTINATION ${SENTINELA_PKGCONFIG_DIR} COMPONENT dev)

# --- The Debian packages -------------------------------------------------------------------------
# What Debian asks of every package: its copyright and changelog under share/doc/PACKAGE, the
# commands' manual pages, and the loader's cache refreshed by a trigger.
set(SENTINELA_DEBIAN ${CMAKE_CURRENT_LIST_DIR}/debian)
configure_file(${SENTINELA_DEBIAN}/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
foreach(page sentinela.1 sentinela-host.1)
  configure_file(${SENTINELA_DEBIAN}/${page} ${PROJECT_BINARY_DIR}/debian/${page} COPYONLY)
endforeach()
find_program(SENTINELA_GZIP gzip REQUIRED)
foreach(file changelog.Debian sentinela.1 sentinela-host.1)
  execute_process(COMMAND ${SENTINELA_GZIP} -9nf ${PROJECT_BINARY_DIR}/debian/${file})
endforeach()
foreach(component runtime dev)
  set(package libsentinela${PROJECT_VERSION_MAJOR})
  if(component STREQUAL "dev")
    set(package libsentinela-dev)
  endif()
  install(FILES ${SENTINELA_DEBIAN}/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/debian/sentinela.1.gz ${PROJECT_BINARY_DIR}/debian/sentinela-host.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${SENTINELA_DEBIAN}/triggers)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sentinela)
set(CPACK_PACKAGE_VENDOR "Sentinela")
set(CPACK_PACKAGE_CONTACT "Equipe Sentinela <sentinela@sentinela.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
# Debian's own revision of the package, so that a rebuild of the same version can follow.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME sentinela-${PROJECT_VERSION})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libsentinela${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# Qt's SQL drivers are plugins, which the libraries' own dependencies do not name: SQLite's is
# always there, the servers' when a log lives on one.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "libqt6sql6-psql, libqt6sql6-ibase")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Sentinela: o log de execução dos processos de integração\n"
  "A biblioteca que os programas de integração chamam para registrar suas\n"
  "execuções, ocorrências, comandos SQL e XML nas tabelas de log do seu banco\n"
  "(SQLite, Firebird, PostgreSQL), as janelas de acompanhamento e pesquisa e o\n"
  "comando sentinela.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libsentinela-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libsentinela${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION}-1)")
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE_INDEPENDENT OFF)
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "Sentinela: arquivos para compilar programas com a biblioteca\n"
  "Os cabeçalhos sentinela.h (C) e sentinela.hpp (C++ com Qt), o pacote CMake\n"
  "(find_package(Sentinela)) e o sentinela.pc do pkg-config.")
include(CPack)
