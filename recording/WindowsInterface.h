#pragma once
// What the recording core asks of the windows' library (libSentinelaJanelas.so.1): the window
// exports of include/sentinela.h, each under the same signature, and the windows' own last error.
// The core loads the library on the first window call (recording/WindowEntryPoints.cpp) and asks
// it for this table by the one name it exports; a table of another version is not used.
//
// The connection a window function receives is always the host's QSqlDatabase (the core has
// resolved a connection of its own into its QSqlDatabase), or null. Each function clears the
// windows' last error on entry and sets it as the exports do; the core hands it on to the host.

#include "sentinela.h"

#include <cstdint>

constexpr std::uint32_t kSentinelaWindowsInterface = 1;

struct SentinelaWindowsFunctions {
    std::uint32_t version;
    decltype(&AbreConsulta) abreConsulta;
    decltype(&ONDAbreMenu) abreMenu;
    decltype(&SentinelaCriaServidorRemoto) criaServidorRemoto;
    decltype(&SentinelaCriaServidorRemotoEx) criaServidorRemotoEx;
    decltype(&SentinelaDefineProxyServidorRemoto) defineProxyServidorRemoto;
    decltype(&SentinelaLiberaServidorRemoto) liberaServidorRemoto;
    decltype(&SentinelaCriaConexaoSC) criaConexaoSC;
    decltype(&SentinelaLiberaConexaoSC) liberaConexaoSC;
    // Frees what the windows keep for the host's connection on the calling thread.
    void (*liberaConexao)(SentinelaConexao* conexao);
    // The windows' last error of the calling thread (valid until its next window call).
    SentinelaTexto (*ultimoErro)(void);
};

#define SENTINELA_WINDOWS_ENTRY "SentinelaJanelasFuncoes"

extern "C" {
// The table, or null when the library does not have this version of it.
const SentinelaWindowsFunctions* SentinelaJanelasFuncoes(std::uint32_t version);
}
