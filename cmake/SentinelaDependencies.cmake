# What the build needs of the system. Each missing piece is named with the Debian package that
# brings it, all of them in one message.
#
# The recording core calls the database clients' functions on the handles of Qt's drivers, and
# takes them from the clients those drivers load (db/NativeClients.cpp): it needs the four
# clients' headers to build, and links none of them. The windows need libsodium (the settings'
# protected password) and the ODBC driver manager (the connection dialog's list of drivers).

set(_sentinela_missing)

find_package(Qt6 6.4 QUIET COMPONENTS Core Sql)
if(NOT Qt6Core_FOUND OR NOT Qt6Sql_FOUND)
  list(APPEND _sentinela_missing "Qt 6 Core e Sql (qt6-base-dev)")
endif()

find_package(Qt6 6.4 QUIET COMPONENTS LinguistTools)
if(NOT Qt6LinguistTools_FOUND)
  list(APPEND _sentinela_missing "as ferramentas de tradução do Qt 6, lrelease e lupdate (qt6-tools-dev, qt6-l10n-tools)")
endif()

find_package(SQLite3 QUIET)
if(NOT SQLite3_FOUND)
  list(APPEND _sentinela_missing "os cabeçalhos do SQLite 3 (libsqlite3-dev)")
endif()
find_package(PostgreSQL QUIET)
if(NOT PostgreSQL_FOUND)
  list(APPEND _sentinela_missing "os cabeçalhos da libpq (libpq-dev)")
endif()
find_package(ODBC QUIET)
if(NOT ODBC_FOUND)
  list(APPEND _sentinela_missing "os cabeçalhos do ODBC (unixodbc-dev)")
endif()
find_path(SENTINELA_FIREBIRD_INCLUDE_DIR ibase.h PATH_SUFFIXES firebird)
if(NOT SENTINELA_FIREBIRD_INCLUDE_DIR)
  list(APPEND _sentinela_missing "os cabeçalhos do cliente Firebird (firebird-dev)")
endif()

# The readers of the command line and the windows stop a search on the server through the
# clients' own calls (the recording core links no client).
find_library(FBCLIENT_LIBRARY NAMES fbclient)
if(NOT FBCLIENT_LIBRARY)
  list(APPEND _sentinela_missing "a biblioteca do cliente Firebird (firebird-dev)")
endif()

# The command line: watch posts to receivers, serve is a web server.
find_package(Qt6 6.4 QUIET COMPONENTS Network HttpServer)
if(NOT Qt6Network_FOUND)
  list(APPEND _sentinela_missing "Qt 6 Network (qt6-base-dev), para a linha de comando")
endif()
if(NOT Qt6HttpServer_FOUND)
  list(APPEND _sentinela_missing "o servidor HTTP do Qt 6 (qt6-httpserver-dev), para sentinela serve")
endif()

if(SENTINELA_WINDOWS)
  find_package(Qt6 6.4 QUIET COMPONENTS Xml Widgets PrintSupport)
  if(NOT Qt6Widgets_FOUND OR NOT Qt6PrintSupport_FOUND OR NOT Qt6Xml_FOUND)
    list(APPEND _sentinela_missing "Qt 6 Widgets, PrintSupport e Xml (qt6-base-dev), para as janelas")
  endif()
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(SODIUM QUIET IMPORTED_TARGET libsodium)
  endif()
  if(NOT SODIUM_FOUND)
    list(APPEND _sentinela_missing "a libsodium (libsodium-dev, e pkg-config), para as janelas")
  endif()
endif()

if(SENTINELA_TESTS)
  find_package(Qt6 6.4 QUIET COMPONENTS Test)
  if(NOT Qt6Test_FOUND)
    list(APPEND _sentinela_missing "Qt 6 Test (qt6-base-dev), para os testes")
  endif()
endif()

if(_sentinela_missing)
  list(JOIN _sentinela_missing "\n  - " _sentinela_list)
  message(FATAL_ERROR "Sentinela: faltam, para construir a biblioteca:\n  - ${_sentinela_list}\n"
                      "Sem as janelas (só a gravação): -DSENTINELA_WINDOWS=OFF. "
                      "Sem os testes: -DSENTINELA_TESTS=OFF.")
endif()

set(SENTINELA_CLIENT_INCLUDE_DIRS ${SQLite3_INCLUDE_DIRS} ${PostgreSQL_INCLUDE_DIRS} ${ODBC_INCLUDE_DIRS}
    ${SENTINELA_FIREBIRD_INCLUDE_DIR})
message(STATUS "Sentinela ${PROJECT_VERSION}: janelas ${SENTINELA_WINDOWS}, testes ${SENTINELA_TESTS}, "
               "benchmarks ${SENTINELA_BENCHMARKS}")
