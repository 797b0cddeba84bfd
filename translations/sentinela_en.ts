<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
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
&apos;sentinela COMANDO --help&apos; explica cada comando.

</source>
        <translation>
&apos;sentinela COMMAND --help&apos; explains each command.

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
        <source>só mensagens que contêm TEXTO (letras a-z sem distinguir maiúsculas; % e _ são curingas)</source>
        <translation>only messages containing TEXT (letters a-z in either case; % and _ are wildcards)</translation>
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
        <source>grava execuções de exemplo e abre o monitor ao vivo sobre o LOG</source>
        <translation>records sample runs and opens the live monitor on the LOG</translation>
    </message>
    <message>
        <source>O monitor lê sua conexão do documento Configuracoes/ConfigSentinela.monitor ao lado do programa: o comando o aponta para o LOG (SQLite ou Firebird), mantendo o intervalo e o detalhe já escolhidos. Sem LOG, sqlite:sentinela.db. Sem display, o monitor é desenhado fora da tela e salvo como imagem.

</source>
        <translation>The monitor reads its connection from the document Configuracoes/ConfigSentinela.monitor beside the program: the command points it at the LOG (SQLite or Firebird), keeping the interval and the detail already chosen. Without LOG, sqlite:sentinela.db. Without a display, the monitor is drawn off screen and saved as a picture.

</translation>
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
        <source>abre o monitor sem gravar execuções de exemplo</source>
        <translation>opens the monitor without recording sample runs</translation>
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
        <source>o monitor ainda não abre logs %1; use um log SQLite ou Firebird</source>
        <translation>the monitor does not open %1 logs yet; use an SQLite or Firebird log</translation>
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
    <name>Sentinela::FilterRowGrid</name>
    <message>
        <source>Filtrar</source>
        <translation>Filter</translation>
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
