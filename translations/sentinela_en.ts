<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>Sentinela::AtualizacaoMonitor</name>
    <message>
        <source>O comando do monitor não tem as colunas da chave das linhas.</source>
        <translation>The monitor&apos;s statement lacks the columns of its rows&apos; key.</translation>
    </message>
</context>
<context>
    <name>Sentinela::Boundary::HostBoundary</name>
    <message>
        <source>Sequência nula: o programa não passou o endereço do contador de ocorrências</source>
        <translation>Null sequence: the program did not pass the address of the occurrence counter</translation>
    </message>
    <message>
        <source>Erro desconhecido na biblioteca Sentinela</source>
        <translation>Unknown error in the Sentinela library</translation>
    </message>
</context>
<context>
    <name>Sentinela::Cli</name>
    <message>
        <source>opção desconhecida: %1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <source>opção desconhecida: --%1</source>
        <translation>unknown option: --%1</translation>
    </message>
    <message>
        <source>a opção --%1 não leva valor</source>
        <translation>the option --%1 takes no value</translation>
    </message>
    <message>
        <source>falta o valor da opção --%1 (%2)</source>
        <translation>the value of the option --%1 is missing (%2)</translation>
    </message>
    <message>
        <source>a opção --%1 foi dada mais de uma vez</source>
        <translation>the option --%1 was given more than once</translation>
    </message>
    <message>
        <source>falta o LOG</source>
        <translation>the LOG is missing</translation>
    </message>
    <message>
        <source>faltam argumentos: %1</source>
        <translation>arguments missing: %1</translation>
    </message>
    <message>
        <source>argumento a mais: %1</source>
        <translation>one argument too many: %1</translation>
    </message>
    <message>
        <source>Uso: sentinela %1</source>
        <translation>Usage: sentinela %1</translation>
    </message>
    <message>
        <source> [opções]</source>
        <translation> [options]</translation>
    </message>
    <message>
        <source> (pode repetir)</source>
        <translation> (may be repeated)</translation>
    </message>
    <message>
        <source>mostra esta ajuda</source>
        <translation>shows this help</translation>
    </message>
    <message>
        <source>
Opções:
</source>
        <translation>
Options:
</translation>
    </message>
    <message>
        <source>a opção --%1 espera um número inteiro de 1 a %2, não &apos;%3&apos;</source>
        <translation>the option --%1 expects a whole number from 1 to %2, not &apos;%3&apos;</translation>
    </message>
    <message>
        <source>a opção --%1 espera uma data (AAAA-MM-DD ou DD/MM/AAAA, com hora HH:MM opcional), não &apos;%2&apos;</source>
        <translation>the option --%1 expects a date (YYYY-MM-DD or DD/MM/YYYY, with an optional time HH:MM), not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>O LOG se escreve:
  sqlite:CAMINHO                                    um arquivo SQLite (um CAMINHO sem prefixo também)
  firebird://[USUÁRIO[:SENHA]@]SERVIDOR[:PORTA]/BANCO
                                                    BANCO como o servidor o conhece: um apelido, ou um
                                                    caminho absoluto depois de uma segunda barra
                                                    (firebird://SYSDBA@127.0.0.1:3050//var/log/log.fdb)
  postgresql://[USUÁRIO[:SENHA]@]SERVIDOR[:PORTA]/BANCO
Não escreva a senha no nome: qualquer usuário da máquina lê a linha de comando. Sem senha no
nome, vale a variável de ambiente SENTINELA_SENHA; sem ela, num terminal, a senha é perguntada.
O usuário padrão é o de SENTINELA_USUARIO, senão SYSDBA (Firebird) ou postgres (PostgreSQL).
</source>
        <translation>A LOG is written:
  sqlite:PATH                                       an SQLite file (a PATH without a prefix too)
  firebird://[USER[:PASSWORD]@]SERVER[:PORT]/DATABASE
                                                    DATABASE as the server knows it: an alias, or an
                                                    absolute path after a second slash
                                                    (firebird://SYSDBA@127.0.0.1:3050//var/log/log.fdb)
  postgresql://[USER[:PASSWORD]@]SERVER[:PORT]/DATABASE
Do not write the password in the name: any user of the machine can read the command line.
Without a password in the name, the environment variable SENTINELA_SENHA gives it; without
that, on a terminal, the password is asked for. The default user is SENTINELA_USUARIO, else
SYSDBA (Firebird) or postgres (PostgreSQL).
</translation>
    </message>
    <message>
        <source>Uso: sentinela COMANDO [argumentos] [opções]

O log de execução dos processos de integração, pela linha de comando.

Comandos:
</source>
        <translation>Usage: sentinela COMMAND [arguments] [options]

The execution log of integration processes, from the command line.

Commands:
</translation>
    </message>
    <message>
        <source>
Idioma: --lang pt (português) ou --lang en (English), com qualquer comando; sem ela, o do
sistema (LANG=en_US.UTF-8: English).
</source>
        <translation>
Language: --lang pt (português) or --lang en (English), with any command; without it, the
system&apos;s (LANG=en_US.UTF-8: English).
</translation>
    </message>
    <message>
        <source>
Saída: 0 feito; 1 o trabalho falhou (o motivo vai para a saída de erro); 2 linha de comando errada.
</source>
        <translation>
Exit status: 0 done; 1 the work failed (the reason goes to the standard error); 2 wrong command line.
</translation>
    </message>
    <message>
        <source>sentinela %1: não foi possível executar %2: %3
</source>
        <translation>sentinela %1: could not run %2: %3
</translation>
    </message>
    <message>
        <source>sentinela: a opção --lang espera pt (português) ou en (English), não &apos;%1&apos;
</source>
        <translation>sentinela: the option --lang expects pt (português) or en (English), not &apos;%1&apos;
</translation>
    </message>
    <message>
        <source>sentinela: falta o comando (veja &apos;sentinela --help&apos;)
</source>
        <translation>sentinela: the command is missing (see &apos;sentinela --help&apos;)
</translation>
    </message>
    <message>
        <source>sentinela: comando desconhecido: %1 (veja &apos;sentinela --help&apos;)
</source>
        <translation>sentinela: unknown command: %1 (see &apos;sentinela --help&apos;)
</translation>
    </message>
    <message>
        <source> (veja &apos;sentinela %1 --help&apos;)
</source>
        <translation> (see &apos;sentinela %1 --help&apos;)
</translation>
    </message>
    <message>
        <source>memória insuficiente
</source>
        <translation>not enough memory
</translation>
    </message>
    <message>
        <source>a opção --detail espera normal, detailed ou both, não &apos;%1&apos;</source>
        <translation>the option --detail expects normal, detailed or both, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a opção --kind espera E (Erro), N (Normal), S (SQL) ou X (XML), não &apos;%1&apos;</source>
        <translation>the option --kind expects E (Error), N (Normal), S (SQL) or X (XML), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a opção --separator espera &apos;,&apos;, &apos;;&apos; ou tab, não &apos;%1&apos;</source>
        <translation>the option --separator expects &apos;,&apos;, &apos;;&apos; or tab, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>não foi possível escrever na saída padrão</source>
        <translation>could not write to the standard output</translation>
    </message>
    <message>
        <source>não foi possível criar o arquivo %1: %2</source>
        <translation>could not create the file %1: %2</translation>
    </message>
    <message>
        <source>não foi possível gravar o arquivo %1: %2</source>
        <translation>could not write the file %1: %2</translation>
    </message>
    <message>
        <source>Nenhum registro encontrado para os filtros utilizados.
</source>
        <translation>No record found for the filters used.
</translation>
    </message>
    <message>
        <source>1 linha exportada para %1
</source>
        <translation>1 row exported to %1
</translation>
    </message>
    <message>
        <source>%1 linhas exportadas para %2
</source>
        <translation>%1 rows exported to %2
</translation>
    </message>
    <message>
        <source>exporta a pesquisa do LOG em CSV, com os filtros da janela de pesquisa</source>
        <translation>exports the LOG&apos;s search as CSV, with the filters of the search window</translation>
    </message>
    <message>
        <source>As linhas e colunas que a grade da janela &quot;Pesquisa em Logs&quot; mostraria com os mesmos filtros: uma linha por ocorrência, a execução mais recente primeiro, as colunas da grade com seus títulos e textos como a grade os mostra (datas dd/MM/aaaa HH:mm:ss). O arquivo segue a RFC 4180, em UTF-8 com marca de ordem de bytes, para as planilhas lerem os acentos; células que uma planilha tomaria por fórmula (=, +, -, @) levam um apóstrofo na frente. Sem --output, o CSV vai para a saída padrão.
O período vale para o início da execução; uma data sem hora em --to vale até o fim do dia.

</source>
        <translation>The rows and columns the grid of the &quot;Log Search&quot; window would show with the same filters: one row per occurrence, the newest run first, the grid&apos;s columns under their captions, with their texts as the grid shows them (dates as dd/MM/yyyy HH:mm:ss). The file follows RFC 4180, in UTF-8 with a byte order mark, so that spreadsheets read the accents; cells a spreadsheet would take for a formula (=, +, -, @) get an apostrophe in front. Without --output, the CSV goes to the standard output.
The period applies to the start of the run; a date without a time in --to lasts until the end of the day.

</translation>
    </message>
    <message>
        <source>ARQUIVO</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>o arquivo CSV (substituído só quando completo)</source>
        <translation>the CSV file (replaced only once complete)</translation>
    </message>
    <message>
        <source>DATA</source>
        <translation>DATE</translation>
    </message>
    <message>
        <source>execuções iniciadas desde DATA (AAAA-MM-DD ou DD/MM/AAAA, hora opcional)</source>
        <translation>runs started from DATE on (YYYY-MM-DD or DD/MM/YYYY, time optional)</translation>
    </message>
    <message>
        <source>execuções iniciadas até DATA</source>
        <translation>runs started up to DATE</translation>
    </message>
    <message>
        <source>MÓDULO</source>
        <translation>MODULE</translation>
    </message>
    <message>
        <source>só este módulo</source>
        <translation>only this module</translation>
    </message>
    <message>
        <source>PROCESSO</source>
        <translation>PROCESS</translation>
    </message>
    <message>
        <source>só este processo (a descrição da execução)</source>
        <translation>only this process (the run&apos;s description)</translation>
    </message>
    <message>
        <source>CONFIGURAÇÃO</source>
        <translation>CONFIGURATION</translation>
    </message>
    <message>
        <source>só esta configuração</source>
        <translation>only this configuration</translation>
    </message>
    <message>
        <source>TIPO</source>
        <translation>KIND</translation>
    </message>
    <message>
        <source>só ocorrências deste tipo: E (Erro), N (Normal), S (SQL), X (XML); aceita E,S</source>
        <translation>only occurrences of this kind: E (Error), N (Normal), S (SQL), X (XML); takes E,S</translation>
    </message>
    <message>
        <source>QUAIS</source>
        <translation>WHICH</translation>
    </message>
    <message>
        <source>normal (Log Normal), detailed (Log Detalhado) ou both (Ambos, o padrão)</source>
        <translation>normal (Normal Log), detailed (Detailed Log) or both (Both, the default)</translation>
    </message>
    <message>
        <source>TEXTO</source>
        <translation>TEXT</translation>
    </message>
    <message>
        <source>só as N ocorrências mais recentes</source>
        <translation>only the N newest occurrences</translation>
    </message>
    <message>
        <source>também as colunas que a grade esconde (Configuração, Tipo)</source>
        <translation>also the columns the grid hides (Configuration, Type)</translation>
    </message>
    <message>
        <source>SEP</source>
        <translation>SEP</translation>
    </message>
    <message>
        <source>separador dos campos: &apos;,&apos; (o padrão), &apos;;&apos; (planilhas em português) ou tab</source>
        <translation>field separator: &apos;,&apos; (the default), &apos;;&apos; (spreadsheets set to Portuguese) or tab</translation>
    </message>
    <message>
        <source>grava execuções de exemplo no LOG pelas funções da biblioteca, como um host</source>
        <translation>records sample runs into the LOG through the library&apos;s functions, as a host does</translation>
    </message>
    <message>
        <source>Três execuções: uma concluída (com um comando SQL e um XML), uma com erro e uma ainda em andamento. As tabelas são criadas quando faltam (um arquivo SQLite, quando não existe).

</source>
        <translation>Three runs: one completed (with an SQL statement and an XML payload), one with an error and one still running. The tables are created when missing (an SQLite file, when it does not exist).

</translation>
    </message>
    <message>
        <source>grava as três execuções N vezes (padrão 1)</source>
        <translation>records the three runs N times (default 1)</translation>
    </message>
    <message>
        <source>espera MS milissegundos entre uma gravação e a seguinte, como um host trabalhando</source>
        <translation>waits MS milliseconds between one record and the next, like a host at work</translation>
    </message>
    <message>
        <source>não mostra o log gravado</source>
        <translation>does not show the recorded log</translation>
    </message>
    <message>
        <source>ARQUIVO.png</source>
        <translation>FILE.png</translation>
    </message>
    <message>
        <source>onde salvar a imagem quando não há display (padrão monitor.png)</source>
        <translation>where to save the picture when there is no display (default monitor.png)</translation>
    </message>
    <message>
        <source>a opção --folder espera uma pasta</source>
        <translation>the option --folder expects a folder</translation>
    </message>
    <message>
        <source>status %1</source>
        <translation>status %1</translation>
    </message>
    <message>
        <source>Nenhum registro pendente para %1 (o diário seria %2).
</source>
        <translation>No record pending for %1 (the journal would be %2).
</translation>
    </message>
    <message>
        <source>o diário não existe: %1</source>
        <translation>the journal does not exist: %1</translation>
    </message>
    <message>
        <source>danificado</source>
        <translation>damaged</translation>
    </message>
    <message>
        <source>  (já gravado)</source>
        <translation>  (already written)</translation>
    </message>
    <message>
        <source>Diário %1: %2 pendente(s), %3 já gravado(s), %4 bytes.
</source>
        <translation>Journal %1: %2 pending, %3 already written, %4 bytes.
</translation>
    </message>
    <message>
        <source>%1 registro(s) danificado(s), que não podem ser gravados.
</source>
        <translation>%1 damaged record(s), which cannot be written.
</translation>
    </message>
    <message>
        <source>%1 bytes ilegíveis (um registro interrompido no fim, ou bytes danificados), ignorados.
</source>
        <translation>%1 unreadable bytes (a record cut off at the end, or damaged bytes), skipped.
</translation>
    </message>
    <message>
        <source>Processos já gravados com seu número: %1.
</source>
        <translation>Runs already written with their number: %1.
</translation>
    </message>
    <message>
        <source>POSIÇÃO</source>
        <translation>POSITION</translation>
    </message>
    <message>
        <source>show espera um ARQUIVO ou --log LOG (um dos dois)</source>
        <translation>show expects a FILE or --log LOG (one of the two)</translation>
    </message>
    <message>
        <source>path espera o LOG: sentinela journal path LOG</source>
        <translation>path expects the LOG: sentinela journal path LOG</translation>
    </message>
    <message>
        <source>mostra o diário local de um log: o que os hosts ainda não conseguiram gravar nele</source>
        <translation>shows a log&apos;s local journal: what the hosts could not write into it yet</translation>
    </message>
    <message>
        <source>o log cujo diário mostrar (em vez de um ARQUIVO)</source>
        <translation>the log whose journal to show (instead of a FILE)</translation>
    </message>
    <message>
        <source>PASTA</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>a pasta dos diários (padrão: a de SENTINELA_JOURNAL, senão a atual)</source>
        <translation>the journals&apos; folder (default: SENTINELA_JOURNAL&apos;s, else the current one)</translation>
    </message>
    <message>
        <source>mostra também os registros já gravados no log</source>
        <translation>also shows the records already written into the log</translation>
    </message>
    <message>
        <source>o nome do log está vazio</source>
        <translation>the log&apos;s name is empty</translation>
    </message>
    <message>
        <source>falta o arquivo do log SQLite depois de &apos;sqlite:&apos;</source>
        <translation>the SQLite log&apos;s file is missing after &apos;sqlite:&apos;</translation>
    </message>
    <message>
        <source>um log SQLite se escreve sqlite:CAMINHO, não &apos;%1&apos;</source>
        <translation>an SQLite log is written sqlite:PATH, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>tipo de banco desconhecido: &apos;%1&apos; (use sqlite:, firebird:// ou postgresql://)</source>
        <translation>unknown kind of database: &apos;%1&apos; (use sqlite:, firebird:// or postgresql://)</translation>
    </message>
    <message>
        <source>nome de log inválido: &apos;%1&apos; (esperado %2://[usuário[:senha]@]servidor[:porta]/banco)</source>
        <translation>invalid log name: &apos;%1&apos; (expected %2://[user[:password]@]server[:port]/database)</translation>
    </message>
    <message>
        <source>porta inválida em &apos;%1&apos;</source>
        <translation>invalid port in &apos;%1&apos;</translation>
    </message>
    <message>
        <source>falta o nome do banco depois do servidor em &apos;%1&apos;</source>
        <translation>the database&apos;s name is missing after the server in &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Senha de %1 em %2: </source>
        <translation>Password of %1 on %2: </translation>
    </message>
    <message>
        <source>o arquivo do log não existe: %1</source>
        <translation>the log file does not exist: %1</translation>
    </message>
    <message>
        <source>o log é uma pasta, não um arquivo SQLite: %1</source>
        <translation>the log is a folder, not an SQLite file: %1</translation>
    </message>
    <message>
        <source>não foi possível abrir o log %1: o servidor não respondeu em %2 s</source>
        <translation>could not open the log %1: the server did not answer within %2 s</translation>
    </message>
    <message>
        <source>não foi possível abrir o log %1: %2</source>
        <translation>could not open the log %1: %2</translation>
    </message>
    <message>
        <source>%1 não tem as tabelas do log (crie-as com: sentinela apply %1)</source>
        <translation>%1 has no log tables (create them with: sentinela apply %1)</translation>
    </message>
    <message>
        <source>%1: %2, %3 e %4 (%5)</source>
        <translation>%1: %2, %3 and %4 (%5)</translation>
    </message>
    <message>
        <source>execução</source>
        <translation>run</translation>
    </message>
    <message>
        <source>execuções</source>
        <translation>runs</translation>
    </message>
    <message>
        <source>ocorrência</source>
        <translation>occurrence</translation>
    </message>
    <message>
        <source>ocorrências</source>
        <translation>occurrences</translation>
    </message>
    <message>
        <source>parte de SQL</source>
        <translation>SQL piece</translation>
    </message>
    <message>
        <source>partes de SQL</source>
        <translation>SQL pieces</translation>
    </message>
    <message>
        <source>linha</source>
        <translation>row</translation>
    </message>
    <message>
        <source>linhas</source>
        <translation>rows</translation>
    </message>
    <message>
        <source>diga o limite com --older-than DIAS ou --before DATA (uma das duas)</source>
        <translation>give the limit with --older-than DAYS or --before DATE (one of the two)</translation>
    </message>
    <message>
        <source>%1 lote %2: %3
</source>
        <translation>%1 batch %2: %3
</translation>
    </message>
    <message>
        <source>%1 %2, %3 (%4 linhas/s)</source>
        <translation>%1 %2, %3 (%4 rows/s)</translation>
    </message>
    <message>
        <source>Contadas</source>
        <translation>Counted</translation>
    </message>
    <message>
        <source>Removidas</source>
        <translation>Removed</translation>
    </message>
    <message>
        <source>Seriam removidas %1, de execuções concluídas iniciadas antes de %2.
</source>
        <translation>Would be removed: %1, of completed runs started before %2.
</translation>
    </message>
    <message>
        <source>Interrompido: removidas %1 em %2 s; o resto fica para a próxima vez.
</source>
        <translation>Interrupted: removed %1 in %2 s; the rest is left for the next time.
</translation>
    </message>
    <message>
        <source>Removidas %1 em %2 s (%3 linhas/s), de execuções concluídas iniciadas antes de %4.
</source>
        <translation>Removed %1 in %2 s (%3 rows/s), of completed runs started before %4.
</translation>
    </message>
    <message>
        <source>apaga execuções concluídas antigas, com suas ocorrências, SQL e XML</source>
        <translation>deletes old completed runs, with their occurrences, SQL and XML</translation>
    </message>
    <message>
        <source>Apaga as execuções concluídas (com FIM) que começaram antes do limite, com suas ocorrências, as partes de seus comandos SQL e seus XML. Execuções em andamento nunca são tocadas, por mais antigas que sejam; a execução de número mais alto também fica, porque a próxima execução é numerada a partir dela.
O trabalho vai em lotes curtos, cada um sua transação, e os hosts continuam gravando no mesmo log enquanto ele roda (num SQLite, que aceita um só gravador por vez, cada lote é seguido de uma pausa do mesmo tamanho, para os hosts gravarem). Num terminal, uma linha mostra o progresso (execuções e linhas apagadas, ritmo); fora dele, só o resumo final. Ctrl-C para depois do lote em andamento (saída 130; um segundo Ctrl-C não espera, e o banco desfaz o lote); rodar de novo termina o trabalho.

</source>
        <translation>Deletes the completed runs (with an END) that started before the limit, with their occurrences, the pieces of their SQL statements and their XML payloads. Running runs are never touched, however old; the run with the highest number stays too, because the next run is numbered from it.
The work goes in short batches, each its own transaction, and the hosts keep recording into the same log while it runs (on SQLite, which takes one writer at a time, each batch is followed by a pause as long, for the hosts to write). On a terminal, a line shows the progress (runs and rows deleted, rate); elsewhere, only the final summary. Ctrl-C stops after the batch in progress (exit status 130; a second Ctrl-C does not wait, and the database undoes the batch); running it again finishes the work.

</translation>
    </message>
    <message>
        <source>limite: execuções que começaram há mais de DIAS dias</source>
        <translation>limit: runs that started more than DAYS days ago</translation>
    </message>
    <message>
        <source>limite: execuções que começaram antes de DATA (AAAA-MM-DD, ou DD/MM/AAAA; hora HH:MM opcional)</source>
        <translation>limit: runs that started before DATE (YYYY-MM-DD, or DD/MM/YYYY; time HH:MM optional)</translation>
    </message>
    <message>
        <source>só conta o que seria apagado</source>
        <translation>only counts what would be deleted</translation>
    </message>
    <message>
        <source>LINHAS</source>
        <translation>ROWS</translation>
    </message>
    <message>
        <source>ocorrências por transação, no máximo (padrão 5000)</source>
        <translation>occurrences per transaction, at most (default 5000)</translation>
    </message>
    <message>
        <source>num log SQLite, não pausa entre os lotes para os hosts gravarem (mais rápido quando ninguém grava no arquivo)</source>
        <translation>on an SQLite log, no pause between the batches for the hosts to write (faster when nobody writes to the file)</translation>
    </message>
    <message>
        <source>uma linha por lote, com a hora em que terminou</source>
        <translation>one line per batch, with the time it ended</translation>
    </message>
    <message>
        <source>sem o resumo final</source>
        <translation>without the final summary</translation>
    </message>
    <message>
        <source>tipo de banco desconhecido: %1 (conhecidos: %2)</source>
        <translation>unknown kind of database: %1 (known: %2)</translation>
    </message>
    <message>
        <source>As tabelas do log já existem em %1
</source>
        <translation>The log tables exist already in %1
</translation>
    </message>
    <message>
        <source>%1 já tem parte das tabelas do log (%2); nada foi criado</source>
        <translation>%1 has part of the log tables already (%2); nothing was created</translation>
    </message>
    <message>
        <source>Tabelas do log criadas em %1
</source>
        <translation>Log tables created in %1
</translation>
    </message>
    <message>
        <source>mostra os comandos que criam as tabelas do log e seus índices</source>
        <translation>shows the statements that create the log tables and their indexes</translation>
    </message>
    <message>
        <source>TIPO: %1.
A biblioteca nunca cria as tabelas; instaladores e administradores usam estes comandos.</source>
        <translation>KIND: %1.
The library never creates the tables; installers and administrators use these statements.</translation>
    </message>
    <message>
        <source>cria as tabelas do log e seus índices no banco do LOG</source>
        <translation>creates the log tables and their indexes in the LOG&apos;s database</translation>
    </message>
    <message>
        <source>Um arquivo SQLite que não existe é criado; um banco Firebird ou PostgreSQL precisa existir. Quando as quatro tabelas já existem, nada muda.

</source>
        <translation>An SQLite file that does not exist is created; a Firebird or PostgreSQL database must exist. When the four tables exist already, nothing changes.

</translation>
    </message>
    <message>
        <source>não foi possível preparar o Ctrl-C</source>
        <translation>could not set up Ctrl-C</translation>
    </message>
    <message>
        <source>a opção --color espera auto, always ou never, não &apos;%1&apos;</source>
        <translation>the option --color expects auto, always or never, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>sentinela tail: log acessível de novo
</source>
        <translation>sentinela tail: log reachable again
</translation>
    </message>
    <message>
        <source>sentinela tail: falha ao ler o log (tentando de novo): %1
</source>
        <translation>sentinela tail: reading the log failed (trying again): %1
</translation>
    </message>
    <message>
        <source>sentinela tail: o arquivo do log sumiu: %1 (esperando um novo)
</source>
        <translation>sentinela tail: the log file is gone: %1 (waiting for a new one)
</translation>
    </message>
    <message>
        <source>não tem as tabelas do log</source>
        <translation>has no log tables</translation>
    </message>
    <message>
        <source>sentinela tail: o arquivo em %1 não é um log (%2); esperando um log nesse caminho
</source>
        <translation>sentinela tail: the file at %1 is not a log (%2); waiting for a log at that path
</translation>
    </message>
    <message>
        <source>sentinela tail: acompanhando o novo arquivo do log %1
</source>
        <translation>sentinela tail: following the new log file %1
</translation>
    </message>
    <message>
        <source>--kind filtra ocorrências, e --summary não mostra ocorrências</source>
        <translation>--kind filters occurrences, and --summary shows no occurrences</translation>
    </message>
    <message>
        <source>acompanha o LOG no terminal: mostra as ocorrências à medida que são gravadas</source>
        <translation>follows the LOG in the terminal: shows the occurrences as they are recorded</translation>
    </message>
    <message>
        <source>Uma linha por ocorrência nova: data e hora, módulo, execução, sequência, tipo e mensagem; os erros em vermelho quando a saída é um terminal. Com --summary, uma linha por execução quando começa e outra quando termina, com a situação e a duração. Cada leitura busca só o que é novo desde a anterior, pelos índices, por maior que seja o log; execuções antigas ainda em andamento continuam sendo acompanhadas. Se o banco cair, o comando avisa e continua tentando, sem perder o ponto onde estava. Se o arquivo de um log SQLite for apagado ou trocado por outro, o comando avisa e acompanha o log que aparecer no mesmo caminho. Ctrl-C termina (saída 0), também enquanto o log ainda está sendo aberto; um segundo Ctrl-C não espera a leitura (nem a conexão) em andamento e termina na hora (saída 130).

</source>
        <translation>One line per new occurrence: date and time, module, run, sequence, kind and message; errors in red when the output is a terminal. With --summary, one line per run when it starts and another when it ends, with its status and duration. Each read fetches only what is new since the one before, through the indexes, however large the log; old runs still running keep being followed. If the database goes down, the command says so and keeps trying, without losing its place. If the file of an SQLite log is deleted or replaced by another, the command says so and follows the log that appears at the same path. Ctrl-C ends it (exit status 0), also while the log is still being opened; a second Ctrl-C does not wait for the read (or the connection) in progress and ends it at once (exit status 130).

</translation>
    </message>
    <message>
        <source>só as execuções deste módulo</source>
        <translation>only the runs of this module</translation>
    </message>
    <message>
        <source>só as execuções deste processo (a descrição da execução)</source>
        <translation>only the runs of this process (the run&apos;s description)</translation>
    </message>
    <message>
        <source>MINUTOS</source>
        <translation>MINUTES</translation>
    </message>
    <message>
        <source>mostra primeiro o que foi gravado nos últimos MINUTOS</source>
        <translation>first shows what was recorded in the last MINUTES</translation>
    </message>
    <message>
        <source>uma linha por execução, no início e no fim</source>
        <translation>one line per run, at its start and at its end</translation>
    </message>
    <message>
        <source>intervalo entre as leituras (padrão 1000)</source>
        <translation>interval between the reads (default 1000)</translation>
    </message>
    <message>
        <source>QUANDO</source>
        <translation>WHEN</translation>
    </message>
    <message>
        <source>erros em vermelho: auto (num terminal, sem NO_COLOR), always ou never</source>
        <translation>errors in red: auto (on a terminal, without NO_COLOR), always or never</translation>
    </message>
    <message>
        <source>%1 dia %2</source>
        <translation>%1 day %2</translation>
    </message>
    <message>
        <source>%1 dias %2</source>
        <translation>%1 days %2</translation>
    </message>
    <message>
        <source>Processo %1  %2 / %3 / %4  início %5  fim %6  status %7
</source>
        <translation>Run %1  %2 / %3 / %4  start %5  end %6  status %7
</translation>
    </message>
    <message>
        <source>Log de execução em %1:
</source>
        <translation>Execution log in %1:
</translation>
    </message>
    <message>
        <source>Sem display: o monitor será desenhado fora da tela e salvo como imagem.
</source>
        <translation>No display: the monitor will be drawn off screen and saved as a picture.
</translation>
    </message>
    <message>
        <source>erro: %1
</source>
        <translation>error: %1
</translation>
    </message>
    <message>
        <source>falta o banco depois do servidor em &apos;%1&apos; (um caminho absoluto leva duas barras: firebird://servidor:3050//var/log.fdb)</source>
        <translation>the database is missing after the server in &apos;%1&apos; (an absolute path takes two slashes: firebird://server:3050//var/log.fdb)</translation>
    </message>
    <message>
        <source>DATA/HORA</source>
        <translation>DATE/TIME</translation>
    </message>
    <message>
        <source>DIAS</source>
        <translation>DAYS</translation>
    </message>
    <message>
        <source>Monitor desenhado fora da tela e salvo em %1
</source>
        <translation>Monitor drawn off screen and saved as %1
</translation>
    </message>
    <message>
        <source>o log %1 não aceitou os registros do diário %2 (%3 pendente(s)); o motivo está no arquivo de rastreamento</source>
        <translation>the log %1 did not take the records of the journal %2 (%3 pending); the reason is in the trace file</translation>
    </message>
    <message>
        <source>%1 registro(s) do diário %2 gravado(s) em %3; o diário foi removido.
</source>
        <translation>%1 record(s) of the journal %2 written into %3; the journal was removed.
</translation>
    </message>
    <message>
        <source>flush espera o LOG: sentinela journal flush LOG</source>
        <translation>flush expects the LOG: sentinela journal flush LOG</translation>
    </message>
    <message>
        <source>falta o subcomando (show, flush ou path)</source>
        <translation>the subcommand is missing (show, flush or path)</translation>
    </message>
    <message>
        <source>subcomando desconhecido: %1 (use show, flush ou path)</source>
        <translation>unknown subcommand: %1 (use show, flush or path)</translation>
    </message>
    <message>
        <source>show ARQUIVO | show --log LOG | flush LOG | path LOG</source>
        <translation>show FILE | show --log LOG | flush LOG | path LOG</translation>
    </message>
    <message>
        <source>Quando o log não pode ser gravado (servidor fora do ar ou travado, disco cheio, SQLite ocupado além da espera), um host com o diário local ligado guarda os registros num arquivo ao lado do programa, Sentinela_&lt;tipo&gt;_&lt;16 dígitos&gt;.journal, um por banco de log, e os grava no log, na ordem, quando ele volta. O diário fica desligado até que a variável de ambiente SENTINELA_JOURNAL o ligue (1, on ou sim: ao lado do programa; uma pasta: nessa pasta) ou que o host o ligue pela interface da biblioteca.

  sentinela journal show ARQUIVO        lista os registros pendentes de um diário
  sentinela journal show --log LOG      o mesmo, do diário de um log
  sentinela journal flush LOG           grava no log o que o diário dele guarda, e o remove
  sentinela journal path LOG            o caminho do diário de um log (exista ou não)

Uma linha por registro: a posição no arquivo, o tipo (processo, ocorrência, sql, xml, encerramento), o processo, a sequência, a data e hora em que o host fez a chamada e o começo do texto. Os já gravados no log só aparecem com --all. O diário de um log fica na pasta de --folder; sem ela, na pasta que SENTINELA_JOURNAL nomeia, senão na pasta atual (rode o comando na pasta do programa host). show e path só leem o diário; flush grava os registros no log, na ordem, uma vez cada, como as próximas chamadas dos hosts fariam, e pode rodar enquanto hosts gravam no diário.

</source>
        <translation>When the log cannot be written (the server down or stuck, a full disk, SQLite busy beyond the wait), a host with the local journal on keeps the records in a file beside the program, Sentinela_&lt;kind&gt;_&lt;16 digits&gt;.journal, one per log database, and writes them into the log, in order, when it is back. The journal stays off until the environment variable SENTINELA_JOURNAL turns it on (1, on or sim: beside the program; a folder: in that folder) or the host turns it on through the library&apos;s interface.

  sentinela journal show FILE           lists the pending records of a journal
  sentinela journal show --log LOG      the same, of a log&apos;s journal
  sentinela journal flush LOG           writes what a log&apos;s journal holds into the log, and removes it
  sentinela journal path LOG            the path of a log&apos;s journal (whether it exists or not)

One line per record: the position in the file, the kind (processo, ocorrência, sql, xml, encerramento: a run, an occurrence, a statement, a payload, a closing), the run, the sequence, the date and time the host made the call and the start of the text. The ones already written into the log only show with --all. A log&apos;s journal is in the folder of --folder; without it, in the folder SENTINELA_JOURNAL names, else in the current folder (run the command in the host program&apos;s folder). show and path only read the journal; flush writes the records into the log, in order, once each, as the hosts&apos; next calls would, and may run while hosts write into the journal.

</translation>
    </message>
    <message>
        <source>o arquivo %1 não é um banco SQLite (nem vazio): escolha outro caminho para o log</source>
        <translation>the file %1 is not an SQLite database (nor empty): choose another path for the log</translation>
    </message>
    <message>
        <source>a pasta %1 não existe: crie-a antes (mkdir -p %1) ou corrija o caminho do log</source>
        <translation>the folder %1 does not exist: create it first (mkdir -p %1) or correct the log&apos;s path</translation>
    </message>
    <message>
        <source>%1 não é uma pasta: corrija o caminho do log</source>
        <translation>%1 is not a folder: correct the log&apos;s path</translation>
    </message>
    <message>
        <source>sem permissão para criar o arquivo do log na pasta %1</source>
        <translation>no permission to create the log&apos;s file in the folder %1</translation>
    </message>
    <message>
        <source>o arquivo %1 não é um log: não é um banco SQLite</source>
        <translation>the file %1 is not a log: it is not an SQLite database</translation>
    </message>
    <message>
        <source>%1 tem só parte das tabelas do log (%2): complete-as com os comandos de sentinela ddl %3</source>
        <translation>%1 has only some of the log tables (%2): complete them with the statements of sentinela ddl %3</translation>
    </message>
    <message>
        <source>%1 não pode ser gravado em %2: é uma pasta</source>
        <translation>%1 cannot be written to %2: it is a folder</translation>
    </message>
    <message>
        <source>%1 não pode ser gravado em %2: sem permissão para alterar o arquivo</source>
        <translation>%1 cannot be written to %2: no permission to change the file</translation>
    </message>
    <message>
        <source>%1 não pode ser gravado em %2: %3 não é uma pasta</source>
        <translation>%1 cannot be written to %2: %3 is not a folder</translation>
    </message>
    <message>
        <source>%1 não pode ser gravado em %2: sem permissão para gravar na pasta %3</source>
        <translation>%1 cannot be written to %2: no permission to write in the folder %3</translation>
    </message>
    <message>
        <source>o servidor pede uma senha</source>
        <translation>the server asks for a password</translation>
    </message>
    <message>
        <source>o servidor recusou a senha do usuário %2</source>
        <translation>the server refused the password of the user %2</translation>
    </message>
    <message>
        <source>servidor desconhecido: %1</source>
        <translation>unknown server: %1</translation>
    </message>
    <message>
        <source>conexão recusada: nenhum servidor atende nesse endereço e porta</source>
        <translation>connection refused: no server answers at that address and port</translation>
    </message>
    <message>
        <source>o servidor não respondeu a tempo</source>
        <translation>the server did not answer in time</translation>
    </message>
    <message>
        <source>o servidor Firebird recusou o usuário ou a senha</source>
        <translation>the Firebird server refused the user or the password</translation>
    </message>
    <message>
        <source>não foi possível falar com o servidor %1</source>
        <translation>could not reach the server %1</translation>
    </message>
    <message>
        <source>não foi possível abrir o arquivo</source>
        <translation>the file could not be opened</translation>
    </message>
    <message>
        <source>o arquivo não é um banco SQLite</source>
        <translation>the file is not an SQLite database</translation>
    </message>
    <message>
        <source>o arquivo do log só pode ser lido</source>
        <translation>the log&apos;s file can only be read</translation>
    </message>
    <message>
        <source>o banco está bloqueado por outra conexão</source>
        <translation>the database is locked by another connection</translation>
    </message>
    <message>
        <source>o disco está cheio</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>erro de leitura ou gravação no disco</source>
        <translation>the disk failed to read or write</translation>
    </message>
    <message>
        <source>o arquivo ou a pasta não existe</source>
        <translation>the file or the folder does not exist</translation>
    </message>
    <message>
        <source>permissão negada</source>
        <translation>permission refused</translation>
    </message>
    <message>
        <source>não há espaço no disco</source>
        <translation>there is no space left on the disk</translation>
    </message>
    <message>
        <source>o sistema de arquivos só pode ser lido</source>
        <translation>the file system can only be read</translation>
    </message>
    <message>
        <source>a cota de disco acabou</source>
        <translation>the disk quota is used up</translation>
    </message>
    <message>
        <source>é uma pasta</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>uma parte do caminho não é uma pasta</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>o banco %2 não existe no servidor</source>
        <translation>the database %2 does not exist on the server</translation>
    </message>
    <message>
        <source>o usuário %2 não existe no servidor</source>
        <translation>the user %2 does not exist on the server</translation>
    </message>
    <message>
        <source>abre o monitor ao vivo sobre o LOG</source>
        <translation>opens the live monitor on the LOG</translation>
    </message>
    <message>
        <source>O monitor lê sua conexão do documento de configuração (padrão: ConfigSentinela.monitor na pasta sentinela da configuração do usuário, $XDG_CONFIG_HOME/sentinela ou ~/.config/sentinela; --config escolhe outro): o comando o aponta para o LOG (SQLite, Firebird ou PostgreSQL), mantendo o intervalo e o detalhe já escolhidos. Sem LOG, sqlite:sentinela.db. Um arquivo SQLite que não existe é criado com as tabelas do log e três execuções de exemplo; num log que já existe, execuções de exemplo só com --sample. Nada é gravado antes de tudo ser conferido (o log, suas tabelas, o documento, a imagem). Sem display, o monitor é desenhado fora da tela, salvo como imagem assim que aparece, e fechado.

</source>
        <translation>The monitor reads its connection from its settings document (by default ConfigSentinela.monitor in the folder sentinela of the user&apos;s configuration, $XDG_CONFIG_HOME/sentinela or ~/.config/sentinela; --config chooses another): the command points it at the LOG (SQLite, Firebird or PostgreSQL), keeping the interval and the detail already chosen. Without LOG, sqlite:sentinela.db. An SQLite file that does not exist is created with the log tables and three sample runs; into a log that exists, sample runs only with --sample. Nothing is written before everything has been checked (the log, its tables, the document, the picture). Without a display, the monitor is drawn off screen, saved as a picture as soon as it shows, and closed.

</translation>
    </message>
    <message>
        <source>o documento de configuração do monitor</source>
        <translation>the monitor&apos;s settings document</translation>
    </message>
    <message>
        <source>grava três execuções de exemplo no LOG antes de abrir o monitor (e cria as tabelas, se faltam)</source>
        <translation>records three sample runs into the LOG before opening the monitor (and creates the tables when missing)</translation>
    </message>
    <message>
        <source>nenhuma execução de exemplo, nem num arquivo SQLite novo</source>
        <translation>no sample runs, not even into a new SQLite file</translation>
    </message>
    <message>
        <source>o monitor não abre logs %1</source>
        <translation>the monitor does not open %1 logs</translation>
    </message>
    <message>
        <source>não foi possível gravar o documento de configuração %1: %2</source>
        <translation>could not write the settings document %1: %2</translation>
    </message>
    <message>
        <source>sentinela monitor: a janela avisou: %1
</source>
        <translation>sentinela monitor: the window warned: %1
</translation>
    </message>
    <message>
        <source>--sample e --no-sample se excluem</source>
        <translation>--sample and --no-sample exclude each other</translation>
    </message>
    <message>
        <source>a imagem do monitor</source>
        <translation>the monitor&apos;s picture</translation>
    </message>
    <message>
        <source>o monitor não se abriu como devia: %1</source>
        <translation>the monitor did not open as it should: %1</translation>
    </message>
    <message>
        <source>não foi possível salvar a imagem do monitor em %1</source>
        <translation>could not save the monitor&apos;s picture to %1</translation>
    </message>
    <message>
        <source>sentinela watch: log acessível de novo
</source>
        <translation>sentinela watch: log reachable again
</translation>
    </message>
    <message>
        <source>sentinela watch: falha ao ler o log (tentando de novo): %1
</source>
        <translation>sentinela watch: reading the log failed (trying again): %1
</translation>
    </message>
    <message>
        <source>enviaria para %1: %2
</source>
        <translation>would send to %1: %2
</translation>
    </message>
    <message>
        <source>sentinela watch: o aviso &apos;%1&apos; do processo %2 não foi entregue depois de %3 tentativas: %4
</source>
        <translation>sentinela watch: the notice &apos;%1&apos; of run %2 was not delivered after %3 attempts: %4
</translation>
    </message>
    <message>
        <source>o receptor respondeu %1</source>
        <translation>the receiver answered %1</translation>
    </message>
    <message>
        <source>o comando terminou com a saída %1</source>
        <translation>the command ended with exit status %1</translation>
    </message>
    <message>
        <source>o comando foi interrompido</source>
        <translation>the command was interrupted</translation>
    </message>
    <message>
        <source>o comando não pôde ser executado</source>
        <translation>the command could not be run</translation>
    </message>
    <message>
        <source>diga para onde vão os avisos com --exec COMANDO ou --post URL (uma das duas)</source>
        <translation>say where the notices go with --exec COMMAND or --post URL (one of the two)</translation>
    </message>
    <message>
        <source>o COMANDO de --exec está vazio</source>
        <translation>the COMMAND of --exec is empty</translation>
    </message>
    <message>
        <source>a opção --post espera uma URL http:// ou https://, não &apos;%1&apos;</source>
        <translation>the option --post expects an http:// or https:// URL, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a opção --overdue espera um número de 1 a 1000 (vezes a duração de costume), não &apos;%1&apos;</source>
        <translation>the option --overdue expects a number from 1 to 1000 (times the usual duration), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>avisa, por um comando ou por uma URL, das execuções com erro ou atrasadas do LOG</source>
        <translation>tells a command or a URL about the LOG&apos;s runs that end in error or run late</translation>
    </message>
    <message>
        <source>Acompanha o LOG como &apos;sentinela tail --summary&apos; (cada leitura só o que é novo, pelos índices) e manda um aviso para cada execução que termina com Erro e, com --overdue N, para cada execução ainda aberta há mais de N vezes a duração de costume da sua configuração (a mediana das suas últimas 20 execuções concluídas, com pelo menos 3). O aviso é um objeto JSON (evento &quot;erro&quot; ou &quot;atrasada&quot;, log, processo, modulo, configuracao, descricao, inicio, fim, status, duracao_segundos e, para as atrasadas, mediana_segundos): com --exec, o COMANDO roda em /bin/sh com o JSON na entrada padrão e SENTINELA_EVENTO e SENTINELA_PROCESSO no ambiente; com --post, vai no corpo de um POST para a URL (resposta 2xx: entregue). Um aviso que falha é tentado de novo (meio segundo depois, depois o dobro) e, na última tentativa, dito na saída de erro; nenhuma entrega segura o acompanhamento do log. Se o banco cair, o comando avisa e continua tentando. Ctrl-C termina (saída 0).

</source>
        <translation>Follows the LOG as &apos;sentinela tail --summary&apos; does (each read only what is new, through the indexes) and sends a notice for every run that ends in Erro and, with --overdue N, for every run still open after N times the usual duration of its configuration (the median of its last 20 finished runs, with at least 3). The notice is a JSON object (evento &quot;erro&quot; or &quot;atrasada&quot;, log, processo, modulo, configuracao, descricao, inicio, fim, status, duracao_segundos and, for late runs, mediana_segundos): with --exec, the COMMAND runs in /bin/sh with the JSON on its standard input and SENTINELA_EVENTO and SENTINELA_PROCESSO in its environment; with --post, it is the body of a POST to the URL (a 2xx answer: delivered). A notice that fails is tried again (half a second later, then twice as long) and, after the last attempt, said on the standard error; no delivery holds up the following of the log. If the database goes away, the command says so and keeps trying. Ctrl-C ends it (status 0).

</translation>
    </message>
    <message>
        <source>COMANDO</source>
        <translation>COMMAND</translation>
    </message>
    <message>
        <source>roda COMANDO (em /bin/sh) para cada aviso, com o JSON na entrada</source>
        <translation>runs COMMAND (in /bin/sh) for each notice, with the JSON on its input</translation>
    </message>
    <message>
        <source>manda cada aviso por POST, em JSON, para URL</source>
        <translation>sends each notice by POST, as JSON, to URL</translation>
    </message>
    <message>
        <source>também avisa das execuções abertas há mais de N vezes a duração de costume</source>
        <translation>also tells about runs open longer than N times the usual duration</translation>
    </message>
    <message>
        <source>só mostra o que mandaria, sem mandar</source>
        <translation>only shows what it would send, without sending</translation>
    </message>
    <message>
        <source>tentativas de entrega de cada aviso (padrão 3)</source>
        <translation>delivery attempts of each notice (default 3)</translation>
    </message>
    <message>
        <source>também as execuções começadas nos últimos MINUTOS</source>
        <translation>also the runs started in the last MINUTES</translation>
    </message>
    <message>
        <source>
&apos;sentinela COMANDO --help&apos; explica cada comando; &apos;sentinela --version&apos; diz a versão.

</source>
        <translation>
&apos;sentinela COMMAND --help&apos; explains each command; &apos;sentinela --version&apos; tells the version.

</translation>
    </message>
    <message>
        <source>a opção --listen espera ENDEREÇO:PORTA (127.0.0.1:8080, [::1]:8080, 0.0.0.0:8080), não &apos;%1&apos;</source>
        <translation>--listen expects ADDRESS:PORT (127.0.0.1:8080, [::1]:8080, 0.0.0.0:8080), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>não há certificado PEM em %1</source>
        <translation>there is no PEM certificate in %1</translation>
    </message>
    <message>
        <source>não foi possível ler a chave %1: %2</source>
        <translation>could not read the key %1: %2</translation>
    </message>
    <message>
        <source>não há chave privada PEM sem senha em %1</source>
        <translation>there is no PEM private key without a password in %1</translation>
    </message>
    <message>
        <source>a opção --interval espera de 100 a 60000 milissegundos</source>
        <translation>--interval expects 100 to 60000 milliseconds</translation>
    </message>
    <message>
        <source>escutar em %1, fora da própria máquina, exige --tokens ARQUIVO (os tokens de acesso); sem eles só em 127.0.0.1 ou [::1]</source>
        <translation>listening on %1, beyond this machine, requires --tokens FILE (the access tokens); without them only on 127.0.0.1 or [::1]</translation>
    </message>
    <message>
        <source>--cert e --key vêm juntas</source>
        <translation>--cert and --key go together</translation>
    </message>
    <message>
        <source>sentinela serve: servindo %1 em %2:%3 (Ctrl-C termina)
</source>
        <translation>sentinela serve: serving %1 on %2:%3 (Ctrl-C ends)
</translation>
    </message>
    <message>
        <source>serve o LOG num navegador: monitor ao vivo, execuções, pesquisa, gráficos, API e métricas</source>
        <translation>serves the LOG in a browser: live monitor, runs, search, charts, API and metrics</translation>
    </message>
    <message>
        <source>Uma página (sem nada buscado fora daqui) com o monitor ao vivo como a janela o mostra - forma completa e resumida, os filtros de módulo, processo e configuração, os últimos minutos e registros -, atualizado pelo que é novo no log, sem recarregar; a página de uma execução com suas ocorrências, os comandos SQL inteiros e os XML indentados; a pesquisa de logs anteriores com os filtros da janela de pesquisa e o CSV do que ela mostra; e gráficos do dia e das durações de uma configuração. Também uma API JSON em /api/ (descrita em /api/openapi.json) e as métricas em /metrics, no formato do Prometheus.
Só lê o log. Um único acompanhamento do log serve todas as páginas abertas. Sem --listen, escuta em 127.0.0.1:8080, só para a própria máquina; em qualquer outro endereço, exige --tokens: um arquivo com um token por linha (pelo menos 16 caracteres), que os clientes mandam como &apos;Authorization: Bearer TOKEN&apos;. Com --cert e --key (PEM), HTTPS. A primeira linha da saída padrão é o endereço servido. Ctrl-C termina.

</source>
        <translation>One page (nothing fetched from elsewhere) with the live monitor as the window shows it - complete and summary forms, the module, process and configuration filters, the last minutes and records -, updated by what is new in the log, without reloading; a run&apos;s page with its occurrences, the whole SQL statements and the indented XML; the search of older logs with the search window&apos;s filters and the CSV of what it shows; and charts of the day and of a configuration&apos;s durations. Also a JSON API under /api/ (described in /api/openapi.json) and the metrics at /metrics, in Prometheus&apos; format.
Only reads the log. One follower of the log serves every open page. Without --listen, listens on 127.0.0.1:8080, for this machine only; on any other address, requires --tokens: a file with one token a line (at least 16 characters), which clients send as &apos;Authorization: Bearer TOKEN&apos;. With --cert and --key (PEM), HTTPS. The first line of the standard output is the address served. Ctrl-C ends.

</translation>
    </message>
    <message>
        <source>ENDEREÇO:PORTA</source>
        <translation>ADDRESS:PORT</translation>
    </message>
    <message>
        <source>onde escutar (padrão 127.0.0.1:8080; porta 0: uma livre)</source>
        <translation>where to listen (default 127.0.0.1:8080; port 0: a free one)</translation>
    </message>
    <message>
        <source>os tokens de acesso, um por linha</source>
        <translation>the access tokens, one a line</translation>
    </message>
    <message>
        <source>o certificado (PEM) do HTTPS</source>
        <translation>the HTTPS certificate (PEM)</translation>
    </message>
    <message>
        <source>a chave privada (PEM, sem senha) do certificado</source>
        <translation>the certificate&apos;s private key (PEM, no password)</translation>
    </message>
    <message>
        <source>intervalo entre as leituras do que é novo (padrão 1000)</source>
        <translation>interval between the reads of what is new (default 1000)</translation>
    </message>
    <message>
        <source>conexões de leitura para as páginas (padrão 4)</source>
        <translation>reading connections for the pages (default 4)</translation>
    </message>
    <message>
        <source>só mensagens que contêm TEXTO (sem distinguir maiúsculas nem acentos; % e _ são curingas)</source>
        <translation>only messages containing TEXT (regardless of case and accents; % and _ are wildcards)</translation>
    </message>
    <message>
        <source>--message é o texto exato: % e _ valem como caracteres</source>
        <translation>--message is the exact text: % and _ stand for themselves</translation>
    </message>
    <message>
        <source>--message também nos comandos SQL (inteiros) e nos XML</source>
        <translation>--message also in the SQL statements (whole) and the XML payloads</translation>
    </message>
    <message>
        <source>nenhum servidor atende no socket local</source>
        <translation>no server listens on the local socket</translation>
    </message>
    <message>
        <source>o servidor Firebird não abriu o arquivo %1 (o arquivo ou a pasta não existe no servidor?)</source>
        <translation>the Firebird server did not open the file %1 (is the file or its folder missing on the server?)</translation>
    </message>
    <message>
        <source> (nenhuma senha foi dada: ponha a senha na variável de ambiente %1, ou rode o comando num terminal, que a pergunta)</source>
        <translation> (no password was given: put the password in the environment variable %1, or run the command on a terminal, which asks for it)</translation>
    </message>
    <message>
        <source>; a variável %1, do script do servidor de teste, não é lida: %2=&quot;$%1&quot;</source>
        <translation>; the variable %1, of the test server&apos;s script, is not read: %2=&quot;$%1&quot;</translation>
    </message>
</context>
<context>
    <name>Sentinela::ComandosVinculados</name>
    <message>
        <source>O comando não traz o valor %1 como um texto entre aspas.</source>
        <translation>The statement does not hold the value %1 as a quoted text.</translation>
    </message>
    <message>
        <source>O comando traz um valor que não é um texto entre aspas.</source>
        <translation>The statement holds a value that is not a quoted text.</translation>
    </message>
</context>
<context>
    <name>Sentinela::ConfiguracaoMonitor</name>
    <message>
        <source>Não foi possível gravar o documento de configuração %1: %2</source>
        <translation>Could not write the settings document %1: %2</translation>
    </message>
</context>
<context>
    <name>Sentinela::ConsultaEntry</name>
    <message>
        <source>A aplicação do host não permite janelas (QCoreApplication sem QApplication)</source>
        <translation>The host&apos;s application does not allow windows (a QCoreApplication without a QApplication)</translation>
    </message>
</context>
<context>
    <name>Sentinela::ConsultaLog</name>
    <message>
        <source>Cód. Execução</source>
        <translation>Run No.</translation>
    </message>
    <message>
        <source>Processo</source>
        <translation>Process</translation>
    </message>
    <message>
        <source>Data/Hora</source>
        <translation>Date/Time</translation>
    </message>
    <message>
        <source>Módulo</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Mensagem Log</source>
        <translation>Log Message</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor inteiro válido</source>
        <translation>&apos;%1&apos; is not a valid whole number</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma quantidade de registros válida: informe zero ou mais, ou deixe o campo vazio para trazer todos.</source>
        <translation>&apos;%1&apos; is not a valid number of records: enter zero or more, or leave the field empty to bring them all.</translation>
    </message>
    <message>
        <source>A pesquisa retornou muitos resultados. Tente um período menor ou inclua mais filtros de pesquisa. Motivo: </source>
        <translation>The search returned too many results. Try a shorter period or add more search filters. Reason: </translation>
    </message>
    <message>
        <source>Não foi possivel realizar a pesquisa. Motivo: </source>
        <translation>The search could not be carried out. Reason: </translation>
    </message>
    <message>
        <source>A pesquisa retornou muitos resultados. Tente um período menor ou inclua mais filtros de pesquisa. Motivo: memória insuficiente para esta operação.</source>
        <translation>The search returned too many results. Try a shorter period or add more search filters. Reason: not enough memory for this operation.</translation>
    </message>
    <message>
        <source>Não foi possível preparar a conexão para a pesquisa: %1</source>
        <translation>Could not prepare the connection for the search: %1</translation>
    </message>
    <message>
        <source>Não foi possível conectar ao servidor PostgreSQL %1: ele não respondeu ou recusou a conexão. Verifique se o servidor está no ar e pesquise de novo.</source>
        <translation>Could not connect to the PostgreSQL server %1: it did not answer or refused the connection. Check that the server is up and search again.</translation>
    </message>
    <message>
        <source>Não foi possível conectar ao banco de dados: %1</source>
        <translation>Could not connect to the database: %1</translation>
    </message>
    <message>
        <source>A conexão com o servidor PostgreSQL caiu durante a pesquisa. Verifique se o servidor está no ar e pesquise de novo.</source>
        <translation>The connection to the PostgreSQL server dropped during the search. Check that the server is up and search again.</translation>
    </message>
</context>
<context>
    <name>Sentinela::CsvExport</name>
    <message>
        <source>Não foi possível gravar a exportação: %1</source>
        <translation>Could not write the export: %1</translation>
    </message>
    <message>
        <source>Exportação interrompida.</source>
        <translation>Export interrupted.</translation>
    </message>
</context>
<context>
    <name>Sentinela::CsvViewExport</name>
    <message>
        <source>Não há resultado para exportar.</source>
        <translation>There is no result to export.</translation>
    </message>
    <message>
        <source>Não foi possível criar o arquivo %1: %2</source>
        <translation>Could not create the file %1: %2</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1: %2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::DataPacketReader</name>
    <message>
        <source>Valor inválido na chamada ao servidor de aplicação: %1</source>
        <translation>Invalid value in the application server call: %1</translation>
    </message>
    <message>
        <source>A resposta do servidor de aplicação passou do tempo limite da chamada enquanto era lida</source>
        <translation>The application server&apos;s answer went past the call&apos;s time limit while it was being read</translation>
    </message>
    <message>
        <source>o pacote de dados não é JSON válido (posição %1)</source>
        <translation>the data packet is not valid JSON (position %1)</translation>
    </message>
    <message>
        <source>valor aninhado demais no pacote de dados</source>
        <translation>a value nested too deeply in the data packet</translation>
    </message>
    <message>
        <source>o número %1 não cabe exatamente num inteiro de 64 bits nem num double</source>
        <translation>the number %1 fits exactly neither in a 64-bit integer nor in a double</translation>
    </message>
    <message>
        <source>número fora do alcance no pacote de dados</source>
        <translation>a number out of range in the data packet</translation>
    </message>
    <message>
        <source>campo do pacote de dados sem nome, tipo ou tamanho</source>
        <translation>a field of the data packet without a name, type or size</translation>
    </message>
    <message>
        <source>no pacote de dados: %1</source>
        <translation>in the data packet: %1</translation>
    </message>
    <message>
        <source>o pacote de dados não é um objeto</source>
        <translation>the data packet is not an object</translation>
    </message>
    <message>
        <source>o pacote de dados repete a lista de campos</source>
        <translation>the data packet repeats the list of fields</translation>
    </message>
    <message>
        <source>o pacote de dados repete a lista de linhas</source>
        <translation>the data packet repeats the list of rows</translation>
    </message>
    <message>
        <source>o pacote de dados não tem campos e linhas</source>
        <translation>the data packet does not have fields and rows</translation>
    </message>
    <message>
        <source>o pacote de dados tem mais de %1 linhas</source>
        <translation>the data packet has more than %1 rows</translation>
    </message>
    <message>
        <source>linha do pacote de dados que não é uma lista</source>
        <translation>a row of the data packet that is not a list</translation>
    </message>
    <message>
        <source>o pacote de dados tem mais de %1 valores</source>
        <translation>the data packet has more than %1 values</translation>
    </message>
    <message>
        <source>o pacote de dados ocupa mais de %1 bytes</source>
        <translation>the data packet takes more than %1 bytes</translation>
    </message>
    <message>
        <source>na lista de campos do pacote de dados: %1</source>
        <translation>in the data packet&apos;s list of fields: %1</translation>
    </message>
    <message>
        <source>linhas sem campos no pacote de dados</source>
        <translation>rows without fields in the data packet</translation>
    </message>
    <message>
        <source>linha do pacote de dados com %1 valores para %2 campos</source>
        <translation>a row of the data packet with %1 values for %2 fields</translation>
    </message>
    <message>
        <source>o valor do campo %1 na linha %2: %3</source>
        <translation>the value of the field %1 in row %2: %3</translation>
    </message>
    <message>
        <source>o valor %1 não cabe exatamente no campo %2 (%3)</source>
        <translation>the value %1 does not fit exactly in the field %2 (%3)</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::HostLink</name>
    <message>
        <source>A autoridade certificadora informada não traz nenhum certificado PEM válido</source>
        <translation>The certificate authority given holds no valid PEM certificate</translation>
    </message>
    <message>
        <source>Não foi possível ler o arquivo da autoridade certificadora &apos;%1&apos;</source>
        <translation>Could not read the certificate authority file &apos;%1&apos;</translation>
    </message>
    <message>
        <source>O arquivo da autoridade certificadora &apos;%1&apos; é grande demais</source>
        <translation>The certificate authority file &apos;%1&apos; is too large</translation>
    </message>
    <message>
        <source>O arquivo &apos;%1&apos; não traz nenhum certificado de autoridade (PEM ou DER)</source>
        <translation>The file &apos;%1&apos; holds no authority certificate (PEM or DER)</translation>
    </message>
    <message>
        <source>Porta inválida do servidor de aplicação: %1</source>
        <translation>Invalid application server port: %1</translation>
    </message>
    <message>
        <source>Servidor de aplicação sem endereço</source>
        <translation>Application server without an address</translation>
    </message>
    <message>
        <source>Endereço inválido do servidor de aplicação: &apos;%1&apos; não é um nome nem um endereço IP</source>
        <translation>Invalid application server address: &apos;%1&apos; is neither a name nor an IP address</translation>
    </message>
    <message>
        <source>Opções desconhecidas da ligação com o servidor de aplicação: 0x%1</source>
        <translation>Unknown options of the link to the application server: 0x%1</translation>
    </message>
    <message>
        <source>A autoridade certificadora só vale para uma ligação com TLS</source>
        <translation>A certificate authority applies only to a link with TLS</translation>
    </message>
    <message>
        <source>O usuário e a senha não são enviados ao servidor de aplicação sem TLS: ligue o TLS (com a autoridade certificadora da empresa, se for o caso) ou peça o envio sem TLS com SENTINELA_PERMITE_SENHA_SEM_TLS</source>
        <translation>The user name and password are not sent to the application server without TLS: turn TLS on (with the company&apos;s certificate authority, if need be) or ask for sending without TLS with SENTINELA_PERMITE_SENHA_SEM_TLS</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::HttpClient</name>
    <message>
        <source>o servidor recusou a conexão (nenhum programa atende nesse endereço e porta)</source>
        <translation>the server refused the connection (no program answers at that address and port)</translation>
    </message>
    <message>
        <source>o servidor fechou a conexão</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>o endereço %1 não foi encontrado (confira o nome do servidor e o DNS)</source>
        <translation>the address %1 was not found (check the server&apos;s name and the DNS)</translation>
    </message>
    <message>
        <source>o sistema não permitiu a conexão</source>
        <translation>the system did not allow the connection</translation>
    </message>
    <message>
        <source>faltaram recursos do sistema para a conexão</source>
        <translation>the system ran out of resources for the connection</translation>
    </message>
    <message>
        <source>a conexão demorou demais</source>
        <translation>the connection took too long</translation>
    </message>
    <message>
        <source>falha na rede (o servidor pode estar inalcançável)</source>
        <translation>network failure (the server may be unreachable)</translation>
    </message>
    <message>
        <source>a negociação TLS com o servidor falhou</source>
        <translation>the TLS handshake with the server failed</translation>
    </message>
    <message>
        <source>falha interna do TLS</source>
        <translation>internal TLS failure</translation>
    </message>
    <message>
        <source>falha de comunicação</source>
        <translation>communication failure</translation>
    </message>
    <message>
        <source>o certificado do servidor expirou</source>
        <translation>the server&apos;s certificate has expired</translation>
    </message>
    <message>
        <source>o certificado do servidor ainda não vale (confira o relógio deste computador)</source>
        <translation>the server&apos;s certificate is not valid yet (check this computer&apos;s clock)</translation>
    </message>
    <message>
        <source>o certificado do servidor não é do endereço %1</source>
        <translation>the server&apos;s certificate is not for the address %1</translation>
    </message>
    <message>
        <source>o certificado do servidor não foi emitido por uma autoridade em que este computador confia</source>
        <translation>the server&apos;s certificate was not issued by an authority this computer trusts</translation>
    </message>
    <message>
        <source>o certificado do servidor foi revogado</source>
        <translation>the server&apos;s certificate has been revoked</translation>
    </message>
    <message>
        <source>o servidor não apresentou certificado</source>
        <translation>the server presented no certificate</translation>
    </message>
    <message>
        <source>o certificado do servidor não vale para um servidor</source>
        <translation>the server&apos;s certificate is not valid for a server</translation>
    </message>
    <message>
        <source>o certificado do servidor é inválido</source>
        <translation>the server&apos;s certificate is invalid</translation>
    </message>
    <message>
        <source>TLS não está disponível neste computador</source>
        <translation>TLS is not available on this computer</translation>
    </message>
    <message>
        <source>o pedido HTTP não pode ser escrito (endereço, caminho ou cabeçalho inválido)</source>
        <translation>the HTTP request cannot be written (invalid address, path or header)</translation>
    </message>
    <message>
        <source>o proxy %1 respondeu ao CONNECT com um cabeçalho longo demais</source>
        <translation>the proxy %1 answered the CONNECT with a header that is too long</translation>
    </message>
    <message>
        <source>o proxy %1 exige usuário e senha (%2)</source>
        <translation>the proxy %1 requires a user name and password (%2)</translation>
    </message>
    <message>
        <source>o proxy %1 não respondeu ao CONNECT como um proxy HTTP (%2)</source>
        <translation>the proxy %1 did not answer the CONNECT as an HTTP proxy does (%2)</translation>
    </message>
    <message>
        <source>o proxy %1 recusou abrir o túnel até %2:%3 (%4)</source>
        <translation>the proxy %1 refused to open the tunnel to %2:%3 (%4)</translation>
    </message>
    <message>
        <source>; o servidor encerrou a negociação TLS com o alerta: %1</source>
        <translation>; the server ended the TLS handshake with the alert: %1</translation>
    </message>
    <message>
        <source>a conexão terminou sem resposta</source>
        <translation>the connection ended without an answer</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::HttpResponseParser</name>
    <message>
        <source>a conexão foi fechada sem resposta</source>
        <translation>the connection was closed without an answer</translation>
    </message>
    <message>
        <source>a conexão foi fechada antes do fim do cabeçalho da resposta</source>
        <translation>the connection was closed before the end of the answer&apos;s header</translation>
    </message>
    <message>
        <source>%1 de %2 bytes</source>
        <translation>%1 of %2 bytes</translation>
    </message>
    <message>
        <source>a conexão foi fechada antes do último bloco da resposta (%1 bytes recebidos)</source>
        <translation>the connection was closed before the answer&apos;s last chunk (%1 bytes received)</translation>
    </message>
    <message>
        <source>a conexão foi fechada antes do fim da resposta em blocos</source>
        <translation>the connection was closed before the end of the chunked answer</translation>
    </message>
    <message>
        <source>linha de tamanho de bloco longa demais</source>
        <translation>a chunk size line that is too long</translation>
    </message>
    <message>
        <source>campos finais da resposta em blocos passam de %1 bytes</source>
        <translation>the chunked answer&apos;s trailer fields pass %1 bytes</translation>
    </message>
    <message>
        <source>cabeçalho da resposta passa de %1 bytes</source>
        <translation>the answer&apos;s header passes %1 bytes</translation>
    </message>
    <message>
        <source>um bloco é maior que o tamanho anunciado</source>
        <translation>a chunk is larger than its announced size</translation>
    </message>
    <message>
        <source>a resposta não começa por uma linha de status HTTP/1.x: %1</source>
        <translation>the answer does not begin with an HTTP/1.x status line: %1</translation>
    </message>
    <message>
        <source>código de status inválido: %1</source>
        <translation>invalid status code: %1</translation>
    </message>
    <message>
        <source>linha de cabeçalho inválida: %1</source>
        <translation>invalid header line: %1</translation>
    </message>
    <message>
        <source>o servidor trocou de protocolo (101) sem que o cliente pedisse</source>
        <translation>the server switched protocols (101) without the client asking for it</translation>
    </message>
    <message>
        <source>o corpo da resposta veio codificado (Content-Encoding: %1), o que o cliente não pede</source>
        <translation>the answer&apos;s body came encoded (Content-Encoding: %1), which the client does not ask for</translation>
    </message>
    <message>
        <source>a resposta traz Content-Length e Transfer-Encoding ao mesmo tempo</source>
        <translation>the answer has both Content-Length and Transfer-Encoding</translation>
    </message>
    <message>
        <source>codificação de transferência não atendida: %1</source>
        <translation>unsupported transfer coding: %1</translation>
    </message>
    <message>
        <source>Content-Length inválido: %1</source>
        <translation>invalid Content-Length: %1</translation>
    </message>
    <message>
        <source>o servidor anunciou %1 bytes</source>
        <translation>the server announced %1 bytes</translation>
    </message>
    <message>
        <source>tamanho de bloco inválido: %1</source>
        <translation>invalid chunk size: %1</translation>
    </message>
    <message>
        <source>um bloco anunciou mais bytes do que cabem</source>
        <translation>a chunk announced more bytes than fit</translation>
    </message>
    <message>
        <source>a resposta passou de %1 bytes</source>
        <translation>the answer passed %1 bytes</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::JsonEstrito</name>
    <message>
        <source>%1 (em %2)</source>
        <translation>%1 (at %2)</translation>
    </message>
    <message>
        <source>JSON inválido: o documento está vazio</source>
        <translation>Invalid JSON: the document is empty</translation>
    </message>
    <message>
        <source>JSON inválido: há texto depois do fim do documento</source>
        <translation>Invalid JSON: there is text after the end of the document</translation>
    </message>
    <message>
        <source>JSON inválido: %1 (posição %2)</source>
        <translation>Invalid JSON: %1 (position %2)</translation>
    </message>
    <message>
        <source>JSON inválido: valores aninhados a mais de %1 níveis</source>
        <translation>Invalid JSON: values nested more than %1 levels deep</translation>
    </message>
    <message>
        <source>o documento terminou antes de um valor</source>
        <translation>the document ended before a value</translation>
    </message>
    <message>
        <source>falta o nome de um membro de objeto</source>
        <translation>an object member&apos;s name is missing</translation>
    </message>
    <message>
        <source>a chave &quot;%1&quot; aparece duas vezes no mesmo objeto</source>
        <translation>the key &quot;%1&quot; appears twice in the same object</translation>
    </message>
    <message>
        <source>falta &apos;:&apos; depois do nome de um membro</source>
        <translation>&apos;:&apos; is missing after a member&apos;s name</translation>
    </message>
    <message>
        <source>um objeto não termina</source>
        <translation>an object does not end</translation>
    </message>
    <message>
        <source>falta &apos;,&apos; ou &apos;}&apos; num objeto</source>
        <translation>&apos;,&apos; or &apos;}&apos; is missing in an object</translation>
    </message>
    <message>
        <source>uma lista não termina</source>
        <translation>a list does not end</translation>
    </message>
    <message>
        <source>falta &apos;,&apos; ou &apos;]&apos; numa lista</source>
        <translation>&apos;,&apos; or &apos;]&apos; is missing in a list</translation>
    </message>
    <message>
        <source>caractere de controle dentro de um texto</source>
        <translation>a control character inside a string</translation>
    </message>
    <message>
        <source>um texto não tem as aspas de fechamento</source>
        <translation>a string has no closing quote</translation>
    </message>
    <message>
        <source>escape inválido dentro de um texto</source>
        <translation>an invalid escape inside a string</translation>
    </message>
    <message>
        <source>escape \u sem quatro dígitos hexadecimais</source>
        <translation>a \u escape without four hexadecimal digits</translation>
    </message>
    <message>
        <source>o escape %1 é metade de um par substituto UTF-16, sem a outra metade</source>
        <translation>the escape %1 is half of a UTF-16 surrogate pair, without the other half</translation>
    </message>
    <message>
        <source>um texto não é UTF-8 válido (posição %1)</source>
        <translation>a string is not valid UTF-8 (position %1)</translation>
    </message>
    <message>
        <source>valor inválido</source>
        <translation>invalid value</translation>
    </message>
    <message>
        <source>número inválido</source>
        <translation>invalid number</translation>
    </message>
    <message>
        <source>o número %1 não cabe exatamente num inteiro de 64 bits nem num double</source>
        <translation>the number %1 fits exactly neither in a 64-bit integer nor in a double</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::ProxyRede</name>
    <message>
        <source>Proxy inválido &apos;%1&apos;: %2</source>
        <translation>Invalid proxy &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>não é um endereço de proxy (http://servidor:porta)</source>
        <translation>it is not a proxy address (http://server:port)</translation>
    </message>
    <message>
        <source>só proxies HTTP são atendidos (http://), não %1</source>
        <translation>only HTTP proxies are supported (http://), not %1</translation>
    </message>
    <message>
        <source>um proxy não tem caminho</source>
        <translation>a proxy has no path</translation>
    </message>
    <message>
        <source>%1 (da variável de ambiente %2)</source>
        <translation>%1 (from the environment variable %2)</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::RemoteServerHttp</name>
    <message>
        <source>O provedor &apos;%1&apos; do servidor de aplicação não devolveu um pacote de dados</source>
        <translation>The application server&apos;s provider &apos;%1&apos; did not return a data packet</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::TransporteDataSnap</name>
    <message>
        <source>texto</source>
        <translation>text</translation>
    </message>
    <message>
        <source>inteiro de 32 bits</source>
        <translation>32-bit integer</translation>
    </message>
    <message>
        <source>booleano</source>
        <translation>Boolean</translation>
    </message>
    <message>
        <source>double</source>
        <translation>double</translation>
    </message>
    <message>
        <source>variante</source>
        <translation>variant</translation>
    </message>
    <message>
        <source>objeto</source>
        <translation>object</translation>
    </message>
    <message>
        <source>conjunto de dados</source>
        <translation>dataset</translation>
    </message>
    <message>
        <source>stream</source>
        <translation>stream</translation>
    </message>
    <message>
        <source>valor de stream</source>
        <translation>stream value</translation>
    </message>
    <message>
        <source>O parâmetro %1 é do tipo %2; %3 não se aplica</source>
        <translation>The parameter %1 is of the type %2; %3 does not apply</translation>
    </message>
    <message>
        <source>Resposta inválida do servidor de aplicação em %1: o parâmetro %2 deveria ser %3</source>
        <translation>Invalid answer from the application server in %1: the parameter %2 should be of the type %3</translation>
    </message>
    <message>
        <source>O comando %1 já foi preparado</source>
        <translation>The command %1 has already been prepared</translation>
    </message>
    <message>
        <source>Tipo de comando não suportado: &apos;%1&apos;</source>
        <translation>Unsupported command type: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Método de servidor inválido: &apos;%1&apos;</source>
        <translation>Invalid server method: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>O resultado de %1 deve ser o último parâmetro</source>
        <translation>The result of %1 must be the last parameter</translation>
    </message>
    <message>
        <source>%1 não tem o parâmetro %2</source>
        <translation>%1 has no parameter %2</translation>
    </message>
    <message>
        <source>O servidor de aplicação recusou a sessão em %1, também uma nova (%2)</source>
        <translation>The application server refused the session in %1, and a new one too (%2)</translation>
    </message>
    <message>
        <source>O servidor de aplicação informou uma falha sem texto em %1</source>
        <translation>The application server reported a failure without a text in %1</translation>
    </message>
    <message>
        <source>O proxy exige usuário e senha (%1) para %2</source>
        <translation>The proxy requires a user name and password (%1) for %2</translation>
    </message>
    <message>
        <source>O servidor de aplicação respondeu %1 a %2</source>
        <translation>The application server answered %1 to %2</translation>
    </message>
    <message>
        <source>, um redirecionamento sem destino</source>
        <translation>, a redirect without a target</translation>
    </message>
    <message>
        <source>, que manda para %1</source>
        <translation>, which sends to %1</translation>
    </message>
    <message>
        <source>; redirecionamentos não são seguidos (levariam a senha a outro endereço)</source>
        <translation>; redirects are not followed (they would take the password to another address)</translation>
    </message>
    <message>
        <source>, parâmetro %1</source>
        <translation>, parameter %1</translation>
    </message>
    <message>
        <source>Resposta inválida do servidor de aplicação em %1%2: %3</source>
        <translation>Invalid answer from the application server in %1%2: %3</translation>
    </message>
    <message>
        <source>Resposta inválida do servidor de aplicação em %1: sem a lista &quot;result&quot;</source>
        <translation>Invalid answer from the application server in %1: without the &quot;result&quot; list</translation>
    </message>
    <message>
        <source>Resposta inválida do servidor de aplicação em %1: %2 valores, esperados %3</source>
        <translation>Invalid answer from the application server in %1: %2 values, %3 expected</translation>
    </message>
    <message>
        <source>Endereço inválido do servidor de aplicação: &apos;%1&apos;</source>
        <translation>Invalid application server address: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>O usuário e a senha não são enviados ao servidor de aplicação %1:%2 sem TLS: use TLS, ou permita explicitamente o envio sem TLS</source>
        <translation>The user name and password are not sent to the application server %1:%2 without TLS: use TLS, or explicitly allow sending without TLS</translation>
    </message>
    <message>
        <source>A ligação com o servidor de aplicação só pode ser usada na thread que a criou</source>
        <translation>The link to the application server can only be used on the thread that created it</translation>
    </message>
    <message>
        <source>O servidor de aplicação não respondeu em %1 ms (%2)</source>
        <translation>The application server did not answer within %1 ms (%2)</translation>
    </message>
    <message>
        <source>Chamadas ao servidor de aplicação exigem uma aplicação Qt ativa</source>
        <translation>Calls to the application server need a running Qt application</translation>
    </message>
    <message>
        <source>Endereço inválido do servidor de aplicação: %1</source>
        <translation>Invalid application server address: %1</translation>
    </message>
    <message>
        <source>o stream da resposta não pôde ser gravado num arquivo temporário (%1)</source>
        <translation>the answer&apos;s stream could not be written to a temporary file (%1)</translation>
    </message>
    <message>
        <source>Falha na comunicação com o servidor de aplicação (%1): %2</source>
        <translation>Communication with the application server failed (%1): %2</translation>
    </message>
    <message>
        <source>, pelo proxy %1</source>
        <translation>, through the proxy %1</translation>
    </message>
    <message>
        <source>A resposta do servidor de aplicação passa do limite de %1 bytes (%2): %3</source>
        <translation>The application server&apos;s answer passes the limit of %1 bytes (%2): %3</translation>
    </message>
    <message>
        <source>A resposta do servidor de aplicação chegou incompleta (%1): %2</source>
        <translation>The application server&apos;s answer arrived incomplete (%1): %2</translation>
    </message>
    <message>
        <source>Resposta HTTP inválida do servidor de aplicação (%1): %2</source>
        <translation>Invalid HTTP answer from the application server (%1): %2</translation>
    </message>
    <message>
        <source>Conexão com o servidor de aplicação não informada</source>
        <translation>No connection to the application server was given</translation>
    </message>
</context>
<context>
    <name>Sentinela::DataSnap::TransporteJson</name>
    <message>
        <source>Valor inválido na chamada ao servidor de aplicação: %1</source>
        <translation>Invalid value in the application server call: %1</translation>
    </message>
    <message>
        <source>%1 não é Base64</source>
        <translation>%1 is not Base64</translation>
    </message>
    <message>
        <source>valor aninhado demais</source>
        <translation>a value nested too deeply</translation>
    </message>
    <message>
        <source>forma de variante desconhecida</source>
        <translation>an unknown form of variant</translation>
    </message>
    <message>
        <source>inteiro sem sinal grande demais</source>
        <translation>an unsigned integer that is too large</translation>
    </message>
    <message>
        <source>tipo %1 sem forma JSON</source>
        <translation>the type %1 has no JSON form</translation>
    </message>
    <message>
        <source>%1 não é JSON (%2)</source>
        <translation>%1 is not JSON (%2)</translation>
    </message>
    <message>
        <source>o pacote de dados não é um objeto</source>
        <translation>the data packet is not an object</translation>
    </message>
    <message>
        <source>o pacote de dados não tem campos e linhas</source>
        <translation>the data packet does not have fields and rows</translation>
    </message>
    <message>
        <source>linhas sem campos no pacote de dados</source>
        <translation>rows without fields in the data packet</translation>
    </message>
    <message>
        <source>linha do pacote de dados com %1 valores para %2 campos</source>
        <translation>a row of the data packet with %1 values for %2 fields</translation>
    </message>
    <message>
        <source>o valor %1 não cabe exatamente no campo %2 (%3)</source>
        <translation>the value %1 does not fit exactly in the field %2 (%3)</translation>
    </message>
    <message>
        <source>a lista de parâmetros</source>
        <translation>the list of parameters</translation>
    </message>
    <message>
        <source>a lista de parâmetros não é uma lista</source>
        <translation>the list of parameters is not a list</translation>
    </message>
    <message>
        <source>parâmetro sem nome ou valor</source>
        <translation>a parameter without a name or value</translation>
    </message>
    <message>
        <source>objeto aninhado demais</source>
        <translation>an object nested too deeply</translation>
    </message>
    <message>
        <source>o objeto não é um objeto JSON</source>
        <translation>the object is not a JSON object</translation>
    </message>
    <message>
        <source>objeto sem tipo, identificador ou campos</source>
        <translation>an object without a type, identifier or fields</translation>
    </message>
    <message>
        <source>identificador de objeto %1 repetido</source>
        <translation>a repeated object identifier %1</translation>
    </message>
    <message>
        <source>o tipo %1 não pôde ser criado</source>
        <translation>the type %1 could not be created</translation>
    </message>
    <message>
        <source>o campo %1 de %2 não aceita o valor %3</source>
        <translation>the field %1 of %2 does not take the value %3</translation>
    </message>
    <message>
        <source>referência a um objeto desconhecido</source>
        <translation>a reference to an unknown object</translation>
    </message>
</context>
<context>
    <name>Sentinela::Db::ClientDataSet</name>
    <message>
        <source>Não é possível alterar os campos de um conjunto de dados aberto</source>
        <translation>The fields of an open dataset cannot be changed</translation>
    </message>
    <message>
        <source>Campo &apos;%1&apos; duplicado</source>
        <translation>Duplicate field &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Campo &apos;%1&apos; não encontrado</source>
        <translation>Field &apos;%1&apos; not found</translation>
    </message>
    <message>
        <source>Operação não permitida em um conjunto de dados fechado</source>
        <translation>Operation not allowed on a closed dataset</translation>
    </message>
    <message>
        <source>O conjunto de dados está em edição</source>
        <translation>The dataset is being edited</translation>
    </message>
    <message>
        <source>Nenhum campo definido para o conjunto de dados</source>
        <translation>No field defined for the dataset</translation>
    </message>
    <message>
        <source>Nome do provedor não informado</source>
        <translation>No provider name given</translation>
    </message>
    <message>
        <source>O conjunto de dados não tem provedor nem dados</source>
        <translation>The dataset has neither a provider nor data</translation>
    </message>
    <message>
        <source>Provedor &apos;%1&apos; não encontrado</source>
        <translation>Provider &apos;%1&apos; not found</translation>
    </message>
    <message>
        <source>O comando não devolveu campos</source>
        <translation>The command returned no fields</translation>
    </message>
    <message>
        <source>O conjunto de dados de origem está fechado</source>
        <translation>The source dataset is closed</translation>
    </message>
    <message>
        <source>Índice &apos;%1&apos; não encontrado</source>
        <translation>Index &apos;%1&apos; not found</translation>
    </message>
    <message>
        <source>O conjunto de dados não está em modo de inclusão ou edição</source>
        <translation>The dataset is not in insert or edit mode</translation>
    </message>
    <message>
        <source>Campo %1 não existe</source>
        <translation>Field %1 does not exist</translation>
    </message>
    <message>
        <source>As linhas do conjunto de dados não estão na ordem em que foram carregadas</source>
        <translation>The dataset&apos;s rows are not in the order they were loaded in</translation>
    </message>
    <message>
        <source>As células não formam linhas inteiras do conjunto de dados</source>
        <translation>The cells do not make whole rows of the dataset</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor inteiro válido</source>
        <translation>&apos;%1&apos; is not a valid whole number</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data e hora válida</source>
        <translation>&apos;%1&apos; is not a valid date and time</translation>
    </message>
    <message>
        <source>O conjunto de dados não tem índice</source>
        <translation>The dataset has no index</translation>
    </message>
    <message>
        <source>Linha %1 não existe</source>
        <translation>Row %1 does not exist</translation>
    </message>
    <message>
        <source>A linha não tem um valor por campo</source>
        <translation>The row does not have one value per field</translation>
    </message>
</context>
<context>
    <name>Sentinela::Db::DbAccess</name>
    <message>
        <source>Conexão inválida: driver de banco de dados não carregado</source>
        <translation>Invalid connection: database driver not loaded</translation>
    </message>
    <message>
        <source>Não foi possível abrir a conexão</source>
        <translation>Could not open the connection</translation>
    </message>
    <message>
        <source>0,%1 s</source>
        <translation>0.%1 s</translation>
    </message>
    <message>
        <source>O servidor não respondeu em %1 ao abrir a conexão</source>
        <translation>The server did not answer within %1 while the connection was being opened</translation>
    </message>
    <message>
        <source>O servidor não respondeu em %1; a conexão com ele foi encerrada</source>
        <translation>The server did not answer within %1; the connection to it was closed</translation>
    </message>
    <message>
        <source>Não foi possível iniciar a transação</source>
        <translation>Could not start the transaction</translation>
    </message>
    <message>
        <source>Não foi possível confirmar a transação</source>
        <translation>Could not commit the transaction</translation>
    </message>
    <message>
        <source>Não foi possível desfazer a transação</source>
        <translation>Could not roll back the transaction</translation>
    </message>
    <message>
        <source>Não foi possível preparar o comando</source>
        <translation>Could not prepare the statement</translation>
    </message>
    <message>
        <source>Falha ao executar o comando</source>
        <translation>The statement failed</translation>
    </message>
    <message>
        <source>O comando não foi executado</source>
        <translation>The statement has not been executed</translation>
    </message>
    <message>
        <source>Campo &apos;%1&apos; não encontrado</source>
        <translation>Field &apos;%1&apos; not found</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um valor inteiro válido no campo %2</source>
        <translation>&apos;%1&apos; is not a valid whole number in the field %2</translation>
    </message>
    <message>
        <source>O valor %1 do campo %2 não cabe num inteiro de 32 bits</source>
        <translation>The value %1 of the field %2 does not fit in a 32-bit integer</translation>
    </message>
</context>
<context>
    <name>Sentinela::Db::DbWork</name>
    <message>
        <source>Conexão inválida: driver de banco de dados não carregado</source>
        <translation>Invalid connection: database driver not loaded</translation>
    </message>
    <message>
        <source>Conexão SQLite sem banco aberto</source>
        <translation>SQLite connection without an open database</translation>
    </message>
    <message>
        <source>o arquivo do log SQLite %1 foi removido ou substituído depois que a conexão foi aberta: o que se gravasse nele ficaria perdido. Abra a conexão de novo</source>
        <translation>the SQLite log&apos;s file %1 was removed or replaced after the connection was opened: whatever was written into it would be lost. Open the connection again</translation>
    </message>
    <message>
        <source>A ligação com o servidor PostgreSQL está interrompida</source>
        <translation>The link to the PostgreSQL server is broken</translation>
    </message>
    <message>
        <source>a transação do programa neste log SQLite não pode mais gravar: outra conexão gravou no log depois que a transação leu dele. Inicie a transação com BEGIN IMMEDIATE (ou grave no log antes de ler dele nela), para que as gravações do log esperem a vez em vez de se perderem</source>
        <translation>the program&apos;s transaction on this SQLite log can no longer write: another connection wrote into the log after the transaction read from it. Start the transaction with BEGIN IMMEDIATE (or write into the log before reading from it in the transaction), so that the log&apos;s writes wait their turn instead of being lost</translation>
    </message>
    <message>
        <source>A consulta não devolveu nenhuma linha</source>
        <translation>The query returned no row</translation>
    </message>
    <message>
        <source>O trabalho na conexão já terminou</source>
        <translation>The work on the connection has already ended</translation>
    </message>
    <message>
        <source>Não foi possível preparar o comando</source>
        <translation>Could not prepare the statement</translation>
    </message>
    <message>
        <source>O valor lido não é um número inteiro de 64 bits</source>
        <translation>The value read is not a 64-bit whole number</translation>
    </message>
</context>
<context>
    <name>Sentinela::Db::FilterParser</name>
    <message>
        <source>esperado &apos;and&apos;</source>
        <translation>&apos;and&apos; expected</translation>
    </message>
    <message>
        <source>esperado um campo</source>
        <translation>a field expected</translation>
    </message>
    <message>
        <source>esperado um valor</source>
        <translation>a value expected</translation>
    </message>
    <message>
        <source>esperado um operador de comparação</source>
        <translation>a comparison operator expected</translation>
    </message>
    <message>
        <source>texto sem aspas de fechamento</source>
        <translation>a text without its closing quote</translation>
    </message>
    <message>
        <source>valor inválido</source>
        <translation>invalid value</translation>
    </message>
    <message>
        <source>Filtro inválido (%1, posição %2): %3</source>
        <translation>Invalid filter (%1, position %2): %3</translation>
    </message>
</context>
<context>
    <name>Sentinela::Db::FirebirdNative</name>
    <message>
        <source>A ligação com o servidor Firebird se perdeu; a conexão precisa ser aberta de novo</source>
        <translation>The link to the Firebird server was lost; the connection must be opened again</translation>
    </message>
    <message>
        <source>Não foi possível iniciar a transação</source>
        <translation>Could not start the transaction</translation>
    </message>
    <message>
        <source>Não foi possível confirmar a transação</source>
        <translation>Could not commit the transaction</translation>
    </message>
    <message>
        <source>Memória insuficiente para o comando</source>
        <translation>Not enough memory for the statement</translation>
    </message>
    <message>
        <source>Não foi possível preparar o comando</source>
        <translation>Could not prepare the statement</translation>
    </message>
    <message>
        <source>Não foi possível descrever o comando</source>
        <translation>Could not describe the statement</translation>
    </message>
    <message>
        <source>O comando tem %1 parâmetros, não %2</source>
        <translation>The statement has %1 parameters, not %2</translation>
    </message>
    <message>
        <source>Texto de %1 bytes longo demais para um parâmetro do Firebird (máximo %2)</source>
        <translation>A text of %1 bytes is too long for a Firebird parameter (at most %2)</translation>
    </message>
    <message>
        <source>Não foi possível criar o BLOB</source>
        <translation>Could not create the BLOB</translation>
    </message>
    <message>
        <source>Não foi possível gravar o BLOB</source>
        <translation>Could not write the BLOB</translation>
    </message>
    <message>
        <source>Falha ao executar o comando</source>
        <translation>The statement failed</translation>
    </message>
    <message>
        <source>O valor lido não é um número inteiro</source>
        <translation>The value read is not a whole number</translation>
    </message>
    <message>
        <source>O valor %1 lido não é um inteiro de 64 bits</source>
        <translation>The value %1 read is not a 64-bit whole number</translation>
    </message>
    <message>
        <source>Falha ao ler o resultado</source>
        <translation>Could not read the result</translation>
    </message>
</context>
<context>
    <name>Sentinela::Db::NetworkWatch</name>
    <message>
        <source>Não foi possível iniciar a vigia das esperas pela rede: %1</source>
        <translation>Could not start the watch over the waits on the network: %1</translation>
    </message>
</context>
<context>
    <name>Sentinela::Db::PostgresNative</name>
    <message>
        <source>Falha ao executar o comando no PostgreSQL</source>
        <translation>The statement failed on PostgreSQL</translation>
    </message>
    <message>
        <source>O servidor PostgreSQL não respondeu dentro do tempo limite da chamada; a conexão foi interrompida e será aberta de novo na próxima chamada</source>
        <translation>The PostgreSQL server did not answer within the call&apos;s time limit; the connection was broken off and will be opened again on the next call</translation>
    </message>
    <message>
        <source>Não foi possível preparar o comando: </source>
        <translation>Could not prepare the statement: </translation>
    </message>
    <message>
        <source>Comando com valores demais</source>
        <translation>Statement with too many values</translation>
    </message>
    <message>
        <source>O valor lido não é um número inteiro de 64 bits</source>
        <translation>The value read is not a 64-bit whole number</translation>
    </message>
</context>
<context>
    <name>Sentinela::Db::Provider</name>
    <message>
        <source>O provedor &apos;%1&apos; não tem um conjunto de dados</source>
        <translation>The provider &apos;%1&apos; has no dataset</translation>
    </message>
    <message>
        <source>O provedor &apos;%1&apos; não aceita comandos do cliente</source>
        <translation>The provider &apos;%1&apos; does not take commands from the client</translation>
    </message>
</context>
<context>
    <name>Sentinela::Error</name>
    <message>
        <source>Memória insuficiente para concluir a operação.</source>
        <translation>Not enough memory to complete the operation.</translation>
    </message>
</context>
<context>
    <name>Sentinela::ErrorBox</name>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Informação</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>Sentinela::EsperaComProgresso</name>
    <message>
        <source>Aguarde</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Cancelando...</source>
        <translation>Cancelling...</translation>
    </message>
</context>
<context>
    <name>Sentinela::FilterRowGrid</name>
    <message>
        <source>Filtrar</source>
        <translation>Filter</translation>
    </message>
</context>
<context>
    <name>Sentinela::Janelas</name>
    <message>
        <source>%1 só pode ser usada na thread que a criou</source>
        <translation>%1 can only be used on the thread that made it</translation>
    </message>
    <message>
        <source>Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação</source>
        <translation>Null remote server: the program did not pass the link to the application server</translation>
    </message>
    <message>
        <source>A ligação com o servidor de aplicação</source>
        <translation>The link to the application server</translation>
    </message>
    <message>
        <source>Conexão nula: o programa não passou a conexão com o banco de dados</source>
        <translation>Null connection: the program did not pass the database connection</translation>
    </message>
    <message>
        <source>A conexão com o servidor de aplicação (ConexaoSC)</source>
        <translation>The connection to the application server (ConexaoSC)</translation>
    </message>
</context>
<context>
    <name>Sentinela::Journaling</name>
    <message>
        <source>Diário local: %1 do processo %2 descartado</source>
        <translation>Local journal: %1 of process %2 discarded</translation>
    </message>
    <message>
        <source>Diário local %1</source>
        <translation>Local journal %1</translation>
    </message>
    <message>
        <source>%1 registro(s) ilegível(is) no diário, descartado(s)</source>
        <translation>%1 unreadable record(s) in the journal, discarded</translation>
    </message>
</context>
<context>
    <name>Sentinela::LogFollower</name>
    <message>
        <source>o arquivo do log sumiu: %1</source>
        <translation>the log file is gone: %1</translation>
    </message>
    <message>
        <source>o arquivo do log foi trocado por outro: %1</source>
        <translation>the log file was replaced by another: %1</translation>
    </message>
</context>
<context>
    <name>Sentinela::LogPurge</name>
    <message>
        <source>a conexão do expurgo já estava numa transação</source>
        <translation>the purge&apos;s connection was already in a transaction</translation>
    </message>
    <message>
        <source>o expurgo precisa de uma data limite</source>
        <translation>the purge needs a limit date</translation>
    </message>
</context>
<context>
    <name>Sentinela::MonitorEntry</name>
    <message>
        <source>A aplicação Qt do programa hospedeiro não pode mostrar janelas (não é uma QApplication)</source>
        <translation>The host program&apos;s Qt application cannot show windows (it is not a QApplication)</translation>
    </message>
</context>
<context>
    <name>Sentinela::MonitorUi::GridViewModel</name>
    <message>
        <source>em andamento</source>
        <translation>running</translation>
    </message>
</context>
<context>
    <name>Sentinela::ONDConexao</name>
    <message>
        <source>Porta inválida em &quot;%1&quot;: informe o servidor do PostgreSQL como &quot;servidor&quot; ou &quot;servidor:porta&quot;, com a porta de 1 a 65535</source>
        <translation>Invalid port in &quot;%1&quot;: give the PostgreSQL server as &quot;server&quot; or &quot;server:port&quot;, with a port from 1 to 65535</translation>
    </message>
    <message>
        <source>Conexão sem driver definido: escolha o tipo de banco de dados</source>
        <translation>Connection without a driver: choose the kind of database</translation>
    </message>
    <message>
        <source>Driver de banco de dados desconhecido: %1</source>
        <translation>Unknown database driver: %1</translation>
    </message>
    <message>
        <source>Driver %1 do Qt não está instalado (necessário para %2)</source>
        <translation>Qt&apos;s %1 driver is not installed (needed for %2)</translation>
    </message>
    <message>
        <source>Não foi possível abrir a conexão</source>
        <translation>Could not open the connection</translation>
    </message>
    <message>
        <source>Erro desconhecido ao abrir a conexão</source>
        <translation>Unknown error while opening the connection</translation>
    </message>
</context>
<context>
    <name>Sentinela::ONDFuncoes</name>
    <message>
        <source>%1.%2: caracteres nulos trocados por %3</source>
        <translation>%1.%2: null characters replaced by %3</translation>
    </message>
    <message>
        <source>%1.%2 cortado de %3 para %4 caracteres</source>
        <translation>%1.%2 cut from %3 to %4 characters</translation>
    </message>
    <message>
        <source>texto cortado para caber no log: </source>
        <translation>text cut to fit into the log: </translation>
    </message>
    <message>
        <source> (a falha está no log como ocorrência de erro)</source>
        <translation> (the failure is in the log as an error occurrence)</translation>
    </message>
    <message>
        <source> (a ocorrência de erro sobre a falha também não foi gravada)</source>
        <translation> (the error occurrence about the failure was not written either)</translation>
    </message>
    <message>
        <source>Numeração de processos esgotada: o próximo processo precisaria do número %1, e o número de um processo não passa de 2147483647</source>
        <translation>Process numbers exhausted: the next process would need the number %1, and a process&apos;s number does not go beyond 2147483647</translation>
    </message>
    <message>
        <source>Nenhum número de processo livre após %1 tentativas</source>
        <translation>No free process number after %1 attempts</translation>
    </message>
    <message>
        <source>Sequência de ocorrências esgotada no processo %1: a ocorrência precisaria do número %2, e o contador não passa de 2147483647</source>
        <translation>Occurrence sequence exhausted in process %1: the occurrence would need the number %2, and the counter does not go beyond 2147483647</translation>
    </message>
    <message>
        <source>Nenhum número de ocorrência livre no processo %1 após %2 tentativas</source>
        <translation>No free occurrence number in process %1 after %2 attempts</translation>
    </message>
    <message>
        <source>; nem no diário local: </source>
        <translation>; nor into the local journal: </translation>
    </message>
    <message>
        <source>A ocorrência do processo %1 não foi gravada no log</source>
        <translation>The occurrence of process %1 was not written into the log</translation>
    </message>
    <message>
        <source>o diário local ainda tem registros à espera</source>
        <translation>the local journal still has records waiting</translation>
    </message>
    <message>
        <source>O processo não foi registrado no log</source>
        <translation>The process was not registered in the log</translation>
    </message>
    <message>
        <source>o banco de dados não disse por quê</source>
        <translation>the database did not say why</translation>
    </message>
    <message>
        <source>O processo não foi registrado no log: </source>
        <translation>The process was not registered in the log: </translation>
    </message>
    <message>
        <source>O encerramento do processo %1 não foi gravado no log</source>
        <translation>The end of process %1 was not written into the log</translation>
    </message>
    <message>
        <source>O comando SQL do processo %1 não foi gravado no log</source>
        <translation>The SQL statement of process %1 was not written into the log</translation>
    </message>
    <message>
        <source>Sequência de ocorrências esgotada no processo %1: o registro do comando precisaria de um número depois de %2, e o contador não passa de 2147483647</source>
        <translation>Occurrence sequence exhausted in process %1: the statement&apos;s record would need a number after %2, and the counter does not go beyond 2147483647</translation>
    </message>
    <message>
        <source>Sequência de ocorrências esgotada no processo %1: depois do registro do comando o contador passaria de 2147483647</source>
        <translation>Occurrence sequence exhausted in process %1: after the statement&apos;s record the counter would go beyond 2147483647</translation>
    </message>
    <message>
        <source>O XML do processo %1 não foi gravado no log</source>
        <translation>The XML of process %1 was not written into the log</translation>
    </message>
</context>
<context>
    <name>Sentinela::ONDSchema</name>
    <message>
        <source>Documento de configuração recusado: declarações de tipo de documento (DOCTYPE) não são aceitas (linha %1)</source>
        <translation>Settings document refused: document type declarations (DOCTYPE) are not accepted (line %1)</translation>
    </message>
    <message>
        <source>Documento de configuração inválido: %1 (linha %2, coluna %3)</source>
        <translation>Invalid settings document: %1 (line %2, column %3)</translation>
    </message>
    <message>
        <source>Documento de configuração inválido: o elemento raiz é &quot;%1&quot;, esperado &quot;Selecao&quot;</source>
        <translation>Invalid settings document: the root element is &quot;%1&quot;, expected &quot;Selecao&quot;</translation>
    </message>
    <message>
        <source>Não foi possível ler o documento de configuração %1: %2</source>
        <translation>Could not read the settings document %1: %2</translation>
    </message>
</context>
<context>
    <name>Sentinela::Owned::OwnedConnection</name>
    <message>
        <source>A conexão aberta por SentinelaAbreConexao só pode ser usada na thread que a abriu</source>
        <translation>The connection opened by SentinelaAbreConexao can only be used on the thread that opened it</translation>
    </message>
    <message>
        <source>A conexão já foi fechada (SentinelaFechaConexao): abra outra com SentinelaAbreConexao</source>
        <translation>The connection has already been closed (SentinelaFechaConexao): open another one with SentinelaAbreConexao</translation>
    </message>
    <message>
        <source>Nome de log inválido: %1</source>
        <translation>Invalid log name: %1</translation>
    </message>
    <message>
        <source>SentinelaFechaConexao recebeu uma conexão que não foi aberta por SentinelaAbreConexao</source>
        <translation>SentinelaFechaConexao received a connection that was not opened by SentinelaAbreConexao</translation>
    </message>
    <message>
        <source>Conexão nula: o programa não passou a conexão com o banco de dados</source>
        <translation>Null connection: the program did not pass the database connection</translation>
    </message>
</context>
<context>
    <name>Sentinela::PalavrasDoLog</name>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>SQL</source>
        <translation>SQL</translation>
    </message>
    <message>
        <source>XML</source>
        <translation>XML</translation>
    </message>
    <message>
        <source>Andamento</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Concluído</source>
        <translation>Completed</translation>
    </message>
    <message>
        <source>Entrada</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Saída</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Processamento Concluído</source>
        <translation>Processing Completed</translation>
    </message>
</context>
<context>
    <name>Sentinela::ProtecaoSenha</name>
    <message>
        <source>Não foi possível proteger a senha (erro %1 do sistema)</source>
        <translation>Could not protect the password (system error %1)</translation>
    </message>
    <message>
        <source>Não foi possível iniciar a biblioteca de criptografia</source>
        <translation>Could not start the cryptography library</translation>
    </message>
    <message>
        <source>arquivo ou pasta inexistente</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>permissão negada</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>não há espaço no disco</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>o sistema de arquivos é somente leitura</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>erro de entrada e saída no disco</source>
        <translation>disk input/output error</translation>
    </message>
    <message>
        <source>erro %1 do sistema (%2)</source>
        <translation>system error %1 (%2)</translation>
    </message>
    <message>
        <source>A chave de proteção de senhas %1 está danificada; remova o arquivo para que uma nova seja criada</source>
        <translation>The password protection key %1 is damaged; remove the file so that a new one is created</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta %1 da chave de proteção de senhas</source>
        <translation>Could not create the folder %1 of the password protection key</translation>
    </message>
    <message>
        <source>Não foi possível criar a chave de proteção de senhas %1: %2</source>
        <translation>Could not create the password protection key %1: %2</translation>
    </message>
    <message>
        <source>Não foi possível ler a chave de proteção de senhas %1</source>
        <translation>Could not read the password protection key %1</translation>
    </message>
</context>
<context>
    <name>Sentinela::RelatorioLog</name>
    <message>
        <source>Consulta Log</source>
        <translation>Log Query</translation>
    </message>
    <message>
        <source>Página:</source>
        <translation>Page:</translation>
    </message>
    <message>
        <source>Data:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>Preparando o relatório...</source>
        <translation>Preparing the report...</translation>
    </message>
    <message>
        <source>Montando as páginas do relatório...</source>
        <translation>Laying out the pages of the report...</translation>
    </message>
    <message>
        <source>Gravando o Documento PDF...</source>
        <translation>Writing the PDF Document...</translation>
    </message>
    <message>
        <source>Desenhando as páginas...</source>
        <translation>Drawing the pages...</translation>
    </message>
    <message>
        <source>Campo &apos;PROCESSO&apos; não encontrado</source>
        <translation>Field &apos;PROCESSO&apos; not found</translation>
    </message>
    <message>
        <source>Data/Hora Execução</source>
        <translation>Date/Time of Run</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Módulo</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Início</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Fim</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source> …
… (comando cortado: mais %1 caracteres não impressos)</source>
        <translation> …
… (statement cut: %1 more characters not printed)</translation>
    </message>
    <message>
        <source>Documento PDF</source>
        <translation>PDF Document</translation>
    </message>
    <message>
        <source>Salvar o relatório como Documento PDF</source>
        <translation>Save the report as a PDF Document</translation>
    </message>
    <message>
        <source>Documento PDF (*.pdf)</source>
        <translation>PDF Document (*.pdf)</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo %1.</source>
        <translation>Could not write the file %1.</translation>
    </message>
    <message>
        <source>Gravando o Documento PDF... página %1 de %2</source>
        <translation>Writing the PDF document... page %1 of %2</translation>
    </message>
</context>
<context>
    <name>Sentinela::SearchExport</name>
    <message>
        <source>não foi possível gravar a exportação: %1</source>
        <translation>could not write the export: %1</translation>
    </message>
</context>
<context>
    <name>Sentinela::SharedFile</name>
    <message>
        <source>disco cheio</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>cota de disco esgotada</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>permissão negada</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>sistema de arquivos somente para leitura</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>arquivo ou pasta inexistente</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>um componente do caminho não é uma pasta</source>
        <translation>a component of the path is not a folder</translation>
    </message>
    <message>
        <source>o caminho é uma pasta</source>
        <translation>the path is a folder</translation>
    </message>
    <message>
        <source>erro de entrada e saída do disco</source>
        <translation>disk input/output error</translation>
    </message>
    <message>
        <source>arquivo grande demais</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>arquivos abertos demais</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>o arquivo está bloqueado por outro processo</source>
        <translation>the file is locked by another process</translation>
    </message>
    <message>
        <source>não disponível neste sistema</source>
        <translation>not available on this system</translation>
    </message>
    <message>
        <source>caminho longo demais</source>
        <translation>path too long</translation>
    </message>
    <message>
        <source>erro %1 do sistema (%2)</source>
        <translation>system error %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Sentinela::Spool</name>
    <message>
        <source>Não foi possível gravar no diário local %1: %2.</source>
        <translation>Could not write into the local journal %1: %2.</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta do diário local %1.</source>
        <translation>Could not create the local journal&apos;s folder %1.</translation>
    </message>
    <message>
        <source>O diário local %1 ficou bloqueado por outro processo por mais de %2 s.</source>
        <translation>The local journal %1 stayed locked by another process for more than %2 s.</translation>
    </message>
    <message>
        <source>Não foi possível reproduzir o diário local %1: %2.</source>
        <translation>Could not replay the local journal %1: %2.</translation>
    </message>
    <message>
        <source>O diário local %1 tem um %2: fica para essa versão.</source>
        <translation>The local journal %1 holds a %2: it is left for that version.</translation>
    </message>
    <message>
        <source>Não foi possível ler o diário %1: %2.</source>
        <translation>Could not read the journal %1: %2.</translation>
    </message>
    <message>
        <source>%1 não é um diário do Sentinela.</source>
        <translation>%1 is not a Sentinela journal.</translation>
    </message>
    <message>
        <source>bytes danificados (a soma de verificação não confere)</source>
        <translation>damaged bytes (the checksum does not match)</translation>
    </message>
</context>
<context>
    <name>Sentinela::Spool::Format</name>
    <message>
        <source>Não foi possível preparar o registro para o diário local.</source>
        <translation>Could not prepare the record for the local journal.</translation>
    </message>
    <message>
        <source>O registro tem %1 bytes, mais do que o diário local aceita (1 GiB).</source>
        <translation>The record has %1 bytes, more than the local journal takes (1 GiB).</translation>
    </message>
    <message>
        <source>registro de uma versão mais nova do Sentinela (campos na versão %1)</source>
        <translation>a record of a newer version of Sentinela (fields in version %1)</translation>
    </message>
    <message>
        <source>tipo de registro desconhecido (%1)</source>
        <translation>unknown record kind (%1)</translation>
    </message>
    <message>
        <source>registro ilegível</source>
        <translation>unreadable record</translation>
    </message>
</context>
<context>
    <name>Sentinela::SqlLists</name>
    <message>
        <source>Lista de valores inválida (%1): %2</source>
        <translation>Invalid list of values (%1): %2</translation>
    </message>
    <message>
        <source>esperado um texto entre aspas simples</source>
        <translation>a text in single quotes expected</translation>
    </message>
    <message>
        <source>texto sem aspas de fechamento</source>
        <translation>a text without its closing quote</translation>
    </message>
    <message>
        <source>esperada uma vírgula</source>
        <translation>a comma expected</translation>
    </message>
    <message>
        <source>vírgula sem valor</source>
        <translation>a comma without a value</translation>
    </message>
</context>
<context>
    <name>Sentinela::TDataHoraEdit</name>
    <message>
        <source>Limpar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Agora</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>Data e hora atuais</source>
        <translation>The current date and time</translation>
    </message>
    <message>
        <source>Hoje</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Data de hoje</source>
        <translation>Today&apos;s date</translation>
    </message>
</context>
<context>
    <name>Sentinela::TailLines</name>
    <message>
        <source>início</source>
        <translation>start</translation>
    </message>
    <message>
        <source>fim</source>
        <translation>end</translation>
    </message>
    <message>
        <source>duração</source>
        <translation>duration</translation>
    </message>
</context>
<context>
    <name>Sentinela::TdmSentinela</name>
    <message>
        <source>Erro ao tentar realizar conexão com o Banco de Dados!</source>
        <translation>Error while trying to connect to the Database!</translation>
    </message>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <source>O monitor não tem conexão com o banco de dados.</source>
        <translation>The monitor has no connection to the database.</translation>
    </message>
</context>
<context>
    <name>Sentinela::TesteConexao</name>
    <message>
        <source>Informe o caminho do arquivo SQLite do log.</source>
        <translation>Enter the path of the log&apos;s SQLite file.</translation>
    </message>
    <message>
        <source>O arquivo %1 não existe.</source>
        <translation>The file %1 does not exist.</translation>
    </message>
    <message>
        <source>%1 não é um arquivo.</source>
        <translation>%1 is not a file.</translation>
    </message>
    <message>
        <source>O arquivo não é um banco de dados SQLite: %1</source>
        <translation>The file is not an SQLite database: %1</translation>
    </message>
    <message>
        <source>O banco de dados não tem as tabelas do log (faltam %1).</source>
        <translation>The database does not have the log&apos;s tables (%1 missing).</translation>
    </message>
    <message>
        <source>Conexão sem driver definido: escolha o tipo de banco de dados</source>
        <translation>Connection without a driver: choose the kind of database</translation>
    </message>
</context>
<context>
    <name>Sentinela::TextoOcorrencia</name>
    <message>
        <source>Sem conexão com o banco de dados para ler o texto da ocorrência.</source>
        <translation>No database connection to read the occurrence&apos;s text.</translation>
    </message>
</context>
<context>
    <name>Sentinela::TfrmConfigConexao</name>
    <message>
        <source>Configuração de Conexão</source>
        <translation>Connection Settings</translation>
    </message>
    <message>
        <source>Banco de dados:</source>
        <translation>Database:</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Usuário:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>Senha:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Testar Conexão</source>
        <translation>Test Connection</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Conexão com o Banco de Dados realizada com sucesso!</source>
        <translation>Connected to the Database successfully!</translation>
    </message>
    <message>
        <source>Erro ao tentar realizar conexão com o Banco de Dados!</source>
        <translation>Error while trying to connect to the Database!</translation>
    </message>
    <message>
        <source>Testando a conexão (até %1 s)...</source>
        <translation>Testing the connection (%1 s at most)...</translation>
    </message>
    <message>
        <source>Erro desconhecido ao testar a conexão.</source>
        <translation>Unknown error testing the connection.</translation>
    </message>
</context>
<context>
    <name>Sentinela::TfrmMonitor</name>
    <message>
        <source>Monitor do Log de Execução do Ondara</source>
        <translation>Ondara Execution Log Monitor</translation>
    </message>
    <message>
        <source>Monitorando processamento do dia</source>
        <translation>Monitoring the day&apos;s processing</translation>
    </message>
    <message>
        <source>Atualizar Log</source>
        <translation>Refresh Log</translation>
    </message>
    <message>
        <source>Atualiza informações do log</source>
        <translation>Refreshes the log&apos;s information</translation>
    </message>
    <message>
        <source>Pausar</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Suspende a atualização automática enquanto você lê o log</source>
        <translation>Suspends the automatic refresh while you read the log</translation>
    </message>
    <message>
        <source>Exibir Log:</source>
        <translation>Show Log:</translation>
    </message>
    <message>
        <source>Completo</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>Resumido</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>Exibir Log Detalhado</source>
        <translation>Show Detailed Log</translation>
    </message>
    <message>
        <source>Módulo - dll</source>
        <translation>Module - dll</translation>
    </message>
    <message>
        <source>Processos</source>
        <translation>Processes</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Retrição de Log</source>
        <translation>Log Restriction</translation>
    </message>
    <message>
        <source>Exibir registros dos últimos</source>
        <translation>Show records of the last</translation>
    </message>
    <message>
        <source>Exibir os últimos</source>
        <translation>Show the last</translation>
    </message>
    <message>
        <source>Data/Hora</source>
        <translation>Date/Time</translation>
    </message>
    <message>
        <source>Módulo</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Descrição do Processo</source>
        <translation>Process Description</translation>
    </message>
    <message>
        <source>Mensagem Log</source>
        <translation>Log Message</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Sequencia</source>
        <translation>Sequence</translation>
    </message>
    <message>
        <source>Início</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Fim</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Duração</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Configurar Conexão</source>
        <translation>Set Up Connection</translation>
    </message>
    <message>
        <source>Erro desconhecido.</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <source> Monitorando processamento do dia </source>
        <translation> Monitoring the day&apos;s processing </translation>
    </message>
    <message>
        <source>Continuar</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Retoma a atualização automática</source>
        <translation>Resumes the automatic refresh</translation>
    </message>
    <message>
        <source>Sem conexão com o banco de dados</source>
        <translation>No connection to the database</translation>
    </message>
    <message>
        <source>Pausado</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Falha na atualização às %1: %2</source>
        <translation>Refresh failed at %1: %2</translation>
    </message>
    <message>
        <source>Nenhuma conexão configurada</source>
        <translation>No connection set up</translation>
    </message>
    <message>
        <source>Sem conexão com o banco de dados.</source>
        <translation>No connection to the database.</translation>
    </message>
    <message>
        <source>minutos.</source>
        <translation>minutes.</translation>
    </message>
    <message>
        <source>registros.</source>
        <translation>records.</translation>
    </message>
    <message>
        <source>%1 linha</source>
        <translation>%1 row</translation>
    </message>
    <message>
        <source>%1 linhas</source>
        <translation>%1 rows</translation>
    </message>
    <message>
        <source>%1 de %2 linha</source>
        <translation>%1 of %2 row</translation>
    </message>
    <message>
        <source>%1 de %2 linhas</source>
        <translation>%1 of %2 rows</translation>
    </message>
    <message>
        <source>%1 seg</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1:%2 min </source>
        <translation>%1:%2 min </translation>
    </message>
    <message>
        <source>Atualizado às %1</source>
        <translation>Refreshed at %1</translation>
    </message>
    <message>
        <source>Pausado · atualizado às %1</source>
        <translation>Paused · refreshed at %1</translation>
    </message>
    <message>
        <source>Pesquisar em logs anteriores</source>
        <translation>Search earlier logs</translation>
    </message>
</context>
<context>
    <name>Sentinela::TfrmPesquisaLog</name>
    <message>
        <source>Pesquisa em Logs</source>
        <translation>Log Search</translation>
    </message>
    <message>
        <source>Consulta Log</source>
        <translation>Log Query</translation>
    </message>
    <message>
        <source>Consulta</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>Resultado</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Relatório</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Imprimir</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Imprimir SQL/XML</source>
        <translation>Print SQL/XML</translation>
    </message>
    <message>
        <source>Exportar CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Grava as linhas da grade, como filtradas, num arquivo CSV</source>
        <translation>Writes the grid&apos;s rows, as filtered, to a CSV file</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Módulo - dll</source>
        <translation>Module - dll</translation>
    </message>
    <message>
        <source>Processos</source>
        <translation>Processes</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Data de Execução</source>
        <translation>Run Date</translation>
    </message>
    <message>
        <source>à</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Tipo Log</source>
        <translation>Log Type</translation>
    </message>
    <message>
        <source>Log Normal</source>
        <translation>Normal Log</translation>
    </message>
    <message>
        <source>Log Detalhado</source>
        <translation>Detailed Log</translation>
    </message>
    <message>
        <source>Ambos</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>Tipo de Mensagem</source>
        <translation>Message Type</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Pesquisar Mensagens Contendo</source>
        <translation>Search Messages Containing</translation>
    </message>
    <message>
        <source>Exibir os últimos</source>
        <translation>Show the last</translation>
    </message>
    <message>
        <source>registros (deixar vazio para trazer todos).</source>
        <translation>records (leave empty to bring them all).</translation>
    </message>
    <message>
        <source>Pesquisar</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Módulo:</source>
        <translation>Module:</translation>
    </message>
    <message>
        <source>Configuração:</source>
        <translation>Configuration:</translation>
    </message>
    <message>
        <source>Tipo:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Detalhado</source>
        <translation>Detailed</translation>
    </message>
    <message>
        <source>Visualizar XML/SQL Completo</source>
        <translation>View Complete XML/SQL</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Total: %1</translation>
    </message>
    <message>
        <source>Nenhum módulo de dados ativo</source>
        <translation>No data module is active</translation>
    </message>
    <message>
        <source>Nenhum registro encontrado para os filtros utilizados.</source>
        <translation>No record found for the filters used.</translation>
    </message>
    <message>
        <source>Arquivos CSV (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>Exportando as linhas da grade...</source>
        <translation>Exporting the grid&apos;s rows...</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>pesquisa-log.csv</source>
        <translation>log-search.csv</translation>
    </message>
    <message>
        <source>Maiúsculas, minúsculas e acentos não fazem diferença; % vale qualquer texto e _ qualquer caractere, a não ser em &quot;Texto exato&quot;.</source>
        <translation>Case and accents make no difference; % stands for any text and _ for any character, unless &quot;Exact text&quot; is checked.</translation>
    </message>
    <message>
        <source>Texto exato (% e _ sem curinga)</source>
        <translation>Exact text (% and _ are no wildcards)</translation>
    </message>
    <message>
        <source>O fim do período (%1) é anterior ao seu início (%2).</source>
        <translation>The end of the period (%1) is before its start (%2).</translation>
    </message>
    <message>
        <source>Pesquisando... %1 linhas lidas</source>
        <translation>Searching... %1 rows read</translation>
    </message>
    <message>
        <source>Procurar também nos comandos SQL e XML</source>
        <translation>Also search the SQL statements and XML payloads</translation>
    </message>
    <message>
        <source>Também as ocorrências cujo comando SQL (inteiro, com todas as suas partes) ou XML contém o texto.</source>
        <translation>Also the occurrences whose SQL statement (whole, all of its pieces) or XML payload holds the text.</translation>
    </message>
</context>
<context>
    <name>Sentinela::TfrmViewText</name>
    <message>
        <source>Visualizador XML/SQL</source>
        <translation>XML/SQL Viewer</translation>
    </message>
    <message>
        <source>Copiar</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Nenhum módulo de dados ativo para ler o texto da ocorrência.</source>
        <translation>No data module is active to read the occurrence&apos;s text.</translation>
    </message>
    <message>
        <source>Lendo o texto da ocorrência...</source>
        <translation>Reading the occurrence&apos;s text...</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Localizar:</source>
        <translation>&amp;Find:</translation>
    </message>
    <message>
        <source>&amp;Anterior</source>
        <translation>&amp;Previous</translation>
    </message>
    <message>
        <source>&amp;Próxima</source>
        <translation>&amp;Next</translation>
    </message>
    <message>
        <source>&amp;Copiar</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Copia o texto inteiro</source>
        <translation>Copies the whole text</translation>
    </message>
    <message>
        <source>Erro desconhecido ao ler o texto da ocorrência.</source>
        <translation>Unknown error reading the occurrence&apos;s text.</translation>
    </message>
    <message>
        <source>Texto de %1 caracteres.</source>
        <translation>Text of %1 characters.</translation>
    </message>
    <message>
        <source>Documento de %1, recuado e colorido.</source>
        <translation>Document of %1, indented and coloured.</translation>
    </message>
    <message>
        <source>Documento de %1 que não é um XML válido: mostrado como foi gravado.</source>
        <translation>Document of %1 that is not valid XML: shown as it was written.</translation>
    </message>
    <message>
        <source>Linhas de mais de %1 caracteres continuam na linha seguinte.</source>
        <translation>Lines longer than %1 characters go on on the next line.</translation>
    </message>
    <message>
        <source>Texto não encontrado</source>
        <translation>Text not found</translation>
    </message>
</context>
<context>
    <name>Sentinela::Web::AccessTokens</name>
    <message>
        <source>não foi possível ler o arquivo de tokens %1: %2</source>
        <translation>could not read the tokens file %1: %2</translation>
    </message>
    <message>
        <source>o arquivo de tokens %1 é grande demais</source>
        <translation>the tokens file %1 is too large</translation>
    </message>
    <message>
        <source>o token da linha %1 de %2 tem um espaço ou caractere de controle</source>
        <translation>the token on line %1 of %2 has a blank or a control character</translation>
    </message>
    <message>
        <source>o token da linha %1 de %2 tem menos de %3 caracteres</source>
        <translation>the token on line %1 of %2 has fewer than %3 characters</translation>
    </message>
    <message>
        <source>o arquivo de tokens %1 não tem nenhum token</source>
        <translation>the tokens file %1 holds no token</translation>
    </message>
</context>
<context>
    <name>Sentinela::Web::LiveFeed</name>
    <message>
        <source>sentinela serve: %1
</source>
        <translation>sentinela serve: %1
</translation>
    </message>
    <message>
        <source>falha ao acompanhar o log (tentando de novo): %1</source>
        <translation>failed to follow the log (trying again): %1</translation>
    </message>
    <message>
        <source>log acessível de novo</source>
        <translation>log reachable again</translation>
    </message>
</context>
<context>
    <name>Sentinela::Web::LogJson</name>
    <message>
        <source>Entrada</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Saída</source>
        <translation>Output</translation>
    </message>
</context>
<context>
    <name>Sentinela::Web::LogWorkers</name>
    <message>
        <source>falha ao ler o log: %1</source>
        <translation>failed to read the log: %1</translation>
    </message>
    <message>
        <source>sentinela serve: %1
</source>
        <translation>sentinela serve: %1
</translation>
    </message>
    <message>
        <source>memória insuficiente para a resposta</source>
        <translation>not enough memory for the answer</translation>
    </message>
</context>
<context>
    <name>Sentinela::Web::Metrics</name>
    <message>
        <source>1 enquanto o acompanhamento lê o log, 0 enquanto falha.</source>
        <translation>1 while the follower reads the log, 0 while it fails.</translation>
    </message>
    <message>
        <source>Execuções do log ainda em andamento (sem hora de fim).</source>
        <translation>Runs of the log still running (no end time).</translation>
    </message>
    <message>
        <source>Execuções vistas terminar desde que o servidor começou, por módulo e código de status.</source>
        <translation>Runs seen finishing since the server started, by module and status code.</translation>
    </message>
    <message>
        <source>Ocorrências vistas gravadas desde que o servidor começou, por código de tipo.</source>
        <translation>Occurrences seen written since the server started, by kind code.</translation>
    </message>
    <message>
        <source>Durações das execuções vistas terminar.</source>
        <translation>Durations of the runs seen finishing.</translation>
    </message>
    <message>
        <source>Segundos desde a última leitura que leu o log (NaN antes da primeira).</source>
        <translation>Seconds since the last poll that read the log (NaN before the first).</translation>
    </message>
    <message>
        <source>Quanto levou a última leitura do log.</source>
        <translation>What the last poll of the log took.</translation>
    </message>
    <message>
        <source>Leituras do log que o leram.</source>
        <translation>Polls of the log that read it.</translation>
    </message>
    <message>
        <source>Leituras do log que falharam.</source>
        <translation>Polls of the log that failed.</translation>
    </message>
    <message>
        <source>O intervalo entre as leituras.</source>
        <translation>The interval between polls.</translation>
    </message>
    <message>
        <source>Páginas acompanhando o fluxo ao vivo.</source>
        <translation>Pages following the live stream.</translation>
    </message>
    <message>
        <source>Leituras do log esperando ou em andamento.</source>
        <translation>Reads of the log waiting or under way.</translation>
    </message>
</context>
<context>
    <name>Sentinela::Web::RequestParams</name>
    <message>
        <source>escape &apos;%&apos; incompleto na consulta</source>
        <translation>incomplete &apos;%&apos; escape in the query</translation>
    </message>
    <message>
        <source>escape &apos;%&apos; inválido na consulta: %%1%2</source>
        <translation>invalid &apos;%&apos; escape in the query: %%1%2</translation>
    </message>
    <message>
        <source>%1 não está em UTF-8</source>
        <translation>%1 is not UTF-8</translation>
    </message>
    <message>
        <source>%1 tem um caractere de controle</source>
        <translation>%1 holds a control character</translation>
    </message>
    <message>
        <source>a consulta tem mais de %1 bytes</source>
        <translation>the query has more than %1 bytes</translation>
    </message>
    <message>
        <source>a consulta tem mais de %1 parâmetros</source>
        <translation>the query has more than %1 parameters</translation>
    </message>
    <message>
        <source>o nome de um parâmetro</source>
        <translation>a parameter&apos;s name</translation>
    </message>
    <message>
        <source>nome de parâmetro inválido na consulta</source>
        <translation>invalid parameter name in the query</translation>
    </message>
    <message>
        <source>o valor de &apos;%1&apos;</source>
        <translation>the value of &apos;%1&apos;</translation>
    </message>
    <message>
        <source>o valor de &apos;%1&apos; tem mais de %2 caracteres</source>
        <translation>the value of &apos;%1&apos; has more than %2 characters</translation>
    </message>
    <message>
        <source>parâmetro desconhecido: &apos;%1&apos;</source>
        <translation>unknown parameter: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>o parâmetro %1 foi dado mais de uma vez</source>
        <translation>the parameter %1 was given more than once</translation>
    </message>
    <message>
        <source>o parâmetro %1 espera um número inteiro de %2 a %3, não &apos;%4&apos;</source>
        <translation>the parameter %1 expects a whole number from %2 to %3, not &apos;%4&apos;</translation>
    </message>
    <message>
        <source>o parâmetro %1 espera 1 ou 0, não &apos;%2&apos;</source>
        <translation>the parameter %1 expects 1 or 0, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>o parâmetro %1 espera AAAA-MM-DD ou AAAA-MM-DDTHH:MM[:SS], não &apos;%2&apos;</source>
        <translation>the parameter %1 expects YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>o parâmetro %1 espera uma data AAAA-MM-DD, não &apos;%2&apos;</source>
        <translation>the parameter %1 expects a date YYYY-MM-DD, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 inválido no caminho: &apos;%2&apos;</source>
        <translation>invalid %1 in the path: &apos;%2&apos;</translation>
    </message>
    <message>
        <source>o parâmetro &apos;form&apos; espera summary ou complete, não &apos;%1&apos;</source>
        <translation>the parameter &apos;form&apos; expects summary or complete, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>o parâmetro &apos;detail&apos; espera normal, detailed ou both, não &apos;%1&apos;</source>
        <translation>the parameter &apos;detail&apos; expects normal, detailed or both, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>o parâmetro &apos;kind&apos; espera E (Erro), N (Normal), S (SQL) ou X (XML), não &apos;%1&apos;</source>
        <translation>the parameter &apos;kind&apos; expects E (Error), N (Normal), S (SQL) or X (XML), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>o parâmetro &apos;separator&apos; espera comma, semicolon ou tab, não &apos;%1&apos;</source>
        <translation>the parameter &apos;separator&apos; expects comma, semicolon or tab, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>o parâmetro &apos;columns&apos; espera shown ou all, não &apos;%1&apos;</source>
        <translation>the parameter &apos;columns&apos; expects shown or all, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>falta o parâmetro &apos;configuration&apos;</source>
        <translation>the parameter &apos;configuration&apos; is missing</translation>
    </message>
</context>
<context>
    <name>Sentinela::Web::WebServer</name>
    <message>
        <source>não foi possível escutar em %1:%2: %3</source>
        <translation>could not listen on %1:%2: %3</translation>
    </message>
    <message>
        <source>caminho desconhecido</source>
        <translation>unknown path</translation>
    </message>
    <message>
        <source>só GET e HEAD: o servidor só lê o log</source>
        <translation>GET and HEAD only: the server only reads the log</translation>
    </message>
    <message>
        <source>o servidor só atende pelo nome do próprio computador (localhost)</source>
        <translation>the server only answers to this computer&apos;s own name (localhost)</translation>
    </message>
    <message>
        <source>caminho desconhecido: %1</source>
        <translation>unknown path: %1</translation>
    </message>
    <message>
        <source>falta o token de acesso (Authorization: Bearer TOKEN)</source>
        <translation>the access token is missing (Authorization: Bearer TOKEN)</translation>
    </message>
    <message>
        <source>token de acesso recusado</source>
        <translation>access token refused</translation>
    </message>
    <message>
        <source>/api/runs dá a forma resumida; a completa é /api/monitor?form=complete</source>
        <translation>/api/runs gives the summary form; the complete one is /api/monitor?form=complete</translation>
    </message>
    <message>
        <source>número de execução</source>
        <translation>run number</translation>
    </message>
    <message>
        <source>o log não tem a execução %1</source>
        <translation>the log has no run %1</translation>
    </message>
    <message>
        <source>número de ocorrência</source>
        <translation>occurrence number</translation>
    </message>
    <message>
        <source>a execução %1 não tem a ocorrência %2</source>
        <translation>run %1 has no occurrence %2</translation>
    </message>
    <message>
        <source>caminho desconhecido: /%1</source>
        <translation>unknown path: /%1</translation>
    </message>
    <message>
        <source>servidor ocupado: leituras demais esperando; tente de novo</source>
        <translation>server busy: too many reads waiting; try again</translation>
    </message>
    <message>
        <source>páginas demais acompanhando o log</source>
        <translation>too many pages following the log</translation>
    </message>
</context>
<context>
    <name>Sentinela::Windows::WindowEntryPoints</name>
    <message>
        <source>%1 (não é a biblioteca das janelas desta versão da Sentinela)</source>
        <translation>%1 (not the windows library of this version of Sentinela)</translation>
    </message>
    <message>
        <source>As janelas da Sentinela não puderam ser carregadas: %1</source>
        <translation>Sentinela&apos;s windows could not be loaded: %1</translation>
    </message>
</context>
<context>
    <name>TCalculadora</name>
    <message>
        <source>Calculadora</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>TDatePicker</name>
    <message>
        <source>&quot;Hoje: &quot;d &quot; de &quot; mmmm, yyy</source>
        <translation>&quot;Today: &quot;mmmm d&quot;, &quot;yyy</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data válida</source>
        <translation>&apos;%1&apos; is not a valid date</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data válida: a data continua %2.</source>
        <translation>&apos;%1&apos; is not a valid date: the date stays %2.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é uma data válida: o campo ficou sem data.</source>
        <translation>&apos;%1&apos; is not a valid date: the field is left without a date.</translation>
    </message>
</context>
<context>
    <name>TDropDown</name>
    <message>
        <source>Selecione uma data</source>
        <translation>Select a date</translation>
    </message>
</context>
<context>
    <name>TEditNumero</name>
    <message>
        <source>&apos;%1&apos; não é um número válido</source>
        <translation>&apos;%1&apos; is not a valid number</translation>
    </message>
    <message>
        <source>Número inválido!</source>
        <translation>Invalid number!</translation>
    </message>
    <message>
        <source>Este número não tem casas decimais: &apos;%1&apos; não cabe nele.</source>
        <translation>This number has no decimal places: &apos;%1&apos; does not fit in it.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não é um número válido: o ponto separa os milhares, de três em três dígitos.</source>
        <translation>&apos;%1&apos; is not a valid number: the dot parts the thousands, three digits at a time.</translation>
    </message>
    <message>
        <source>O número admite no máximo %1 dígito(s) antes da vírgula: &apos;%2&apos; não cabe.</source>
        <translation>The number takes at most %1 digit(s) before the decimal comma: &apos;%2&apos; does not fit.</translation>
    </message>
    <message>
        <source>O número admite no máximo %1 casa(s) decimal(is): &apos;%2&apos; não cabe.</source>
        <translation>The number takes at most %1 decimal place(s): &apos;%2&apos; does not fit.</translation>
    </message>
</context>
<context>
    <name>VelkoORMBase</name>
    <message>
        <source>&apos;%1&apos; não é %2</source>
        <translation>&apos;%1&apos; is not %2</translation>
    </message>
    <message>
        <source>um número inteiro válido</source>
        <translation>a valid whole number</translation>
    </message>
    <message>
        <source>uma data válida</source>
        <translation>a valid date</translation>
    </message>
    <message>
        <source>um valor válido para o campo</source>
        <translation>a valid value for the field</translation>
    </message>
</context>
<context>
    <name>VelkoTabelaORM</name>
    <message>
        <source>Campo %1 da integração ORM inválido.</source>
        <translation>Invalid field %1 of the ORM binding.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; não pode ser gravado no campo %2</source>
        <translation>&apos;%1&apos; cannot be written into the field %2</translation>
    </message>
</context>
</TS>
