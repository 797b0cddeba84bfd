/* The public header must compile as plain C: a C host calls the library through it. */
#include "sentinela.h"

#include <stddef.h>

/* Calls the interface from plain C in a host's order: it registers a run, records one statement
   from a length-prefixed text it allocates and frees, closes the run, then opens the search
   through a remote link, freeing the proxy before the link it was made from. */
int sentinela_c_host_example(SentinelaConexao* conexao)
{
    static const char16_t modulo[] = {'C', 'E', 'N', 'T', 'R', 'A', 'L', 0};
    int32_t sequencia = 1;
    int32_t processo = IncluiProcesso(conexao, modulo, NULL, NULL);
    char16_t* comando = SentinelaAlocaTextoLongo(modulo, 7);
    GravaSQLLog(conexao, processo, &sequencia, NULL, comando, 1);
    SentinelaLiberaTextoLongo(comando);
    EncerraProcesso(conexao, processo, NULL);
    {
        SentinelaRemoteServer* link = SentinelaCriaServidorRemoto(modulo, 8080, 0, NULL, NULL, 0);
        SentinelaConexaoSC* proxy = SentinelaCriaConexaoSC(link);
        AbreConsulta(NULL, modulo, NULL, NULL, link, proxy);
        SentinelaLiberaConexaoSC(proxy);
        SentinelaLiberaServidorRemoto(link);
    }
    return SentinelaUltimoErro()[0] == 0;
}
