#!/usr/bin/env python3
"""Every text a user sees goes through Qt's translation mechanism.

Reads the C++ sources of the rooms and finds the string literals that read as a person's text
(words of a sentence, a caption, a message) but reach the program outside tr(),
QCoreApplication::translate(), QT_TR_NOOP() or QT_TRANSLATE_NOOP(). Those are the texts that
would stay Portuguese under another language. A literal is left alone when

  - it stands in a call that takes no visible text: object names, SQL statements and their
    parameters, field names, settings keys, fonts, formats, the developer's log (qWarning ...),
    comparisons with values the log holds (== QLatin1String(...)), a host's texts (Text(...):
    what sample runs record is the log's content, written as a host writes it);
  - it is one of the names that are the same in every language (Firebird, SQL, CSV, ...), or
    holds no word at all (punctuation, numbers, "%1: %2");
  - it is listed in scripts/texts-untranslated.txt, each with its reason (the few texts that
    read as words and are still no user's text: a statement's column alias, a fixed file name).

    scripts/check-texts.py [--root DIR] [--list] [FOLDER ...]

Without FOLDER: the rooms of the top CMakeLists.txt, but for those named in
SENTINELA_TEXTS_NOT_YET (rooms whose texts are still to be passed through the mechanism).
--list prints every literal found with its verdict (a help for finding the texts). Exits 1 when a
text escapes the mechanism.
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = ('.h', '.cpp')
TRANSLATE = {'tr', 'translate', 'QT_TR_NOOP', 'QT_TRANSLATE_NOOP', 'QT_TRANSLATE_NOOP3', 'QT_TR_N_NOOP',
             'QT_TRANSLATE_N_NOOP', 'trUtf8', 'palavraMostrada'}
# Calls whose literal arguments are no user's text.
NOT_SHOWN = {
    'setObjectName', 'objectName', 'findChild', 'findChildren', 'setProperty', 'property', 'addDatabase',
    'database', 'contains', 'removeDatabase', 'QFont', 'setFamily', 'families', 'setFamilies', 'setStyleSheet',
    'qWarning', 'qDebug', 'qCritical', 'qInfo', 'qFatal', 'Q_ASSERT', 'Q_ASSERT_X', 'static_assert', 'qEnvironmentVariable',
    'qEnvironmentVariableIsSet', 'qEnvironmentVariableIsEmpty', 'qputenv', 'qgetenv', 'getenv', 'setenv',
    'setCommandText', 'exec', 'prepare', 'bindValue', 'addBindValue', 'setParamDateTime', 'setParam', 'setParamValue',
    'fieldIndex', 'fieldByName', 'fieldAsText', 'field', 'value', 'indexOf', 'addFieldDef', 'addIndexDef',
    'setIndexName', 'setIndexFieldNames', 'setProviderName', 'setFilter', 'ValoresDoCampo', 'textoDoCampo',
    'fieldValue', 'setConnectOptions', 'QSqlQuery', 'QSqlDatabase', 'QRegularExpression', 'fromString', 'toString',
    'startsWith', 'endsWith', 'compare', 'split', 'arg_format', 'QDateTime', 'QTime', 'QDate', 'isoWeekday',
    'attribute', 'setAttribute', 'elementsByTagName', 'firstChildElement', 'createElement', 'namedItem',
    'hasAttribute', 'tagName', 'setTagName', 'QDomDocument', 'createProcessingInstruction', 'createTextNode',
    'filePath', 'absoluteFilePath', 'QDir', 'QFile', 'QFileInfo', 'mkpath', 'setFileName', 'QSaveFile', 'load',
    'QLibrary', 'resolve', 'dlsym', 'dlopen', 'QLatin1String', 'QLatin1Char', 'QLatin1StringView', 'QByteArrayLiteral',
    'QUrl', 'setPath', 'setScheme', 'setHeader', 'setRawHeader', 'rawHeader', 'hasRawHeader', 'setSectionResizeMode',
    'setInputMask', 'setDisplayFormat', 'displayFormat', 'setValidator', 'QColor', 'setNamedColor', 'insert',
    'remove', 'take', 'QMetaObject', 'invokeMethod', 'SIGNAL', 'SLOT', 'connect', 'QVariant', 'setData_key',
    'addRequiredOption', 'toLocal8Bit', 'replace', 'has', 'values', 'positiveInteger', 'dateTimeValue', 'add',
    'encodeName', 'fromLocal8Bit', 'setPixelSize', 'QIcon', 'QPixmap', 'save', 'grab', 'setWindowIcon',
    'setApplicationName', 'setOrganizationName', 'QStandardPaths', 'findExecutable', 'installTranslator',
    'mid', 'left', 'right', 'QMimeData', 'setMimeData', 'hasFormat', 'QSettings', 'setFilterColumn',
    'setSortRole', 'sortByColumn', 'QCommandLineOption', 'isEmpty', 'lastIndexOf', 'count', 'find', 'endsWith',
    'MaiusculasAscii', 'quoted', 'setFieldValue', 'fields', 'paramByName', 'setIndexDefs', 'locate',
    'setShortcut', 'QKeySequence', 'setDefaultSuffix', 'setNameFilter_key', 'TipoBancoDe', 'itemDoTipo',
    'driverName', 'hasFeature', 'setTimeSpec', 'fromUtf8', 'toUtf8', 'paramValue', 'setConnectionName',
    'Text', 'HostText', 'childElement', 'newChild', 'createElementNS', 'out_of_range', 'logic_error', 'invalid_argument', 'setParams', 'setParamsValue', 'setValue_key',
}
# Names the same in every language, and words of the log and of the databases.
SAME_EVERYWHERE = {
    'SQL', 'XML', 'CSV', 'PDF', 'HTTP', 'HTTPS', 'TLS', 'SSL', 'JSON', 'UTF-8', 'Qt', 'OK', 'Ok',
    'Firebird', 'Oracle', 'Informix', 'SQLite', 'PostgreSQL', 'SQL Server', 'Sql Server', 'ODBC', 'DataSnap',
    'DATASNAP', 'Host', 'Database', 'Sentinela', 'Ondara', 'Arial', 'Tahoma', 'DejaVu Sans', 'DejaVu Sans Mono',
    'Courier New', 'Normal',
}
WORD = r'[A-Za-zÀ-ÖØ-öø-ÿ]'
DIACRITIC = re.compile(r'[À-ÖØ-öø-ÿ]')
TWO_WORDS = re.compile(WORD + r'{2,}[^A-Za-zÀ-ÖØ-öø-ÿ]+' + WORD + r'{2,}')
SQL_WORDS = re.compile(r'\b(select|from|where|insert\s+into|update\s+\w+\s+set|delete\s+from|order\s+by|group\s+by|'
                       r'inner\s+join|left\s+(outer\s+)?join|union|cast\s*\(|create\s+(table|index|unique|database|'
                       r'sequence|generator|trigger)|drop\s+(table|index)|alter\s+table|primary\s+key|'
                       r'references|varchar|numeric|pragma|begin|commit|rollback|savepoint|rdb\$|values\s*\(|'
                       r'distinct|having|limit|coalesce|count\s*\(|max\s*\(|exists|returning|nextval|gen_id)\b',
                       re.IGNORECASE)
# A piece of a statement: a column of the log's tables by its alias (ILP.MODULO), a bound
# parameter (:desde), or a column name with an operator.
SQL_PIECE = re.compile(r"\b(ILP|ILO|ILS|ILX)\.|(?<![\w:]):[a-z]\w*|\b[A-Z_]{4,}\b\s*(in\s*\(|like\b|is\s+(not\s+)?null|"
                       r"[=<>]|\+|-\s*\d)|\bupper\s*\(|\blower\s*\(")
# Words of a Portuguese sentence that no key, statement or name holds.
PORTUGUESE_WORDS = {'para', 'de', 'do', 'da', 'dos', 'das', 'em', 'no', 'na', 'nos', 'nas', 'com', 'sem', 'por',
                    'pelo', 'pela', 'ou', 'e', 'um', 'uma', 'não', 'já', 'até', 'ao', 'aos', 'à', 'às', 'é', 'são',
                    'foi', 'que', 'se', 'mais', 'menos', 'seu', 'sua', 'este', 'esta', 'isto'}
FORMAT = re.compile(r'^[dMyHhmsz/:. \-TAPap]+$')
IDENTIFIER = re.compile(r'^[A-Za-z_][A-Za-z0-9_.:/\\-]*$')


class Literal:
    def __init__(self, path, line, text, calls, previous, start=0, end=0):
        self.start = start          # where it begins and ends in the source (adjacent ones together)
        self.end = end
        self.path = path
        self.line = line
        self.text = text
        self.calls = calls          # the names of the calls around it, innermost last
        self.previous = previous    # the code just before it on its line


def quoted(source, j):
    """The text of a literal whose characters start at j, and where its closing quote ends."""
    parts = []
    while j < len(source) and source[j] != '"':
        step = 2 if source[j] == '\\' else 1
        parts.append(source[j:j + step])
        j += step
    return ''.join(parts), j + 1


def literals(path, source):
    """The string literals of a C++ source, with the calls they stand in."""
    found = []
    stack = []  # names of the open calls ('' for a bracket that is no call)
    i, n, line = 0, len(source), 1
    last_word = ''
    line_start = 0
    while i < n:
        c = source[i]
        if c == '\n':
            line += 1
            line_start = i + 1
            i += 1
            continue
        if source.startswith('//', i):
            i = source.find('\n', i)
            i = n if i < 0 else i
            continue
        if source.startswith('/*', i):
            j = source.find('*/', i + 2)
            line += source.count('\n', i, j)
            i = n if j < 0 else j + 2
            continue
        if c == '#' and source[line_start:i].strip() == '':
            # a preprocessor line, with its continuations
            while i < n and source[i] != '\n':
                if source[i] == '\\' and i + 1 < n and source[i + 1] == '\n':
                    line += 1
                    i += 1
                i += 1
            continue
        if c == "'":
            # a digit separator (1'000'000, 0xFF'FF) inside a number, no character literal
            number = re.search(r"[A-Za-z0-9_']+$", source[max(0, i - 64):i])
            if number and number.group(0)[0].isdigit():
                i += 1
                continue
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == '\\' else 1
            i = j + 1
            continue
        m = re.match(r'(u8|u|U|L)?R"([^(]*)\(', source[i:i + 40])
        if m and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == '_')):
            end = source.find(')' + m.group(2) + '"', i)
            text = source[i + m.end():end]
            found.append(Literal(path, line, text, list(stack), source[line_start:i], i, end + len(m.group(2)) + 2))
            line += source.count('\n', i, end)
            i = end + len(m.group(2)) + 2
            continue
        m = re.match(r'(u8|u|U|L)?"', source[i:i + 3])
        if m and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == '_')):
            text, k = quoted(source, i + m.end())
            start_line = line
            # adjacent literals make one text
            while True:
                rest = re.match(r'\s*(u8|u|U|L)?"', source[k:])
                if not rest:
                    break
                line += source.count('\n', k, k + rest.end())
                more, k = quoted(source, k + rest.end())
                text += more
            found.append(Literal(path, start_line, text, list(stack), source[line_start:i], i, k))
            i = k
            continue
        if c.isalpha() or c == '_':
            m = re.match(r'[A-Za-z_][A-Za-z0-9_]*', source[i:])
            last_word = m.group(0)
            i += m.end()
            continue
        if c == '<' and last_word:
            # template arguments of a call (findChild<QTableView*>(...)): the call keeps its name
            m = re.match(r'<[\w:\s*&,<>]*>\s*(?=\()', source[i:])
            if m:
                i += m.end()
                continue
        if c == '(':
            stack.append(last_word)
            last_word = ''
        elif c == '{':
            stack.append('{')  # a block or a lambda's body: the calls around it are not this code's
            last_word = ''
        elif c == '[':
            stack.append('')
            last_word = ''
        elif c in ')}]':
            if stack:
                stack.pop()
            last_word = ''
        elif not c.isspace():
            last_word = '' if c not in ':<>' else last_word
        i += 1
    return found


def reads_as_text(text):
    plain = re.sub(r'\\[nrt"\\]', ' ', text)
    plain = re.sub(r'%\d|%L\d|%n', ' ', plain)
    plain = re.sub(r'<[^<>]*>|&#?\w+;', ' ', plain)  # markup: its tags and entities
    stripped = plain.strip(' .,:;!?()[]-*\'"')
    if not re.search(WORD, stripped):
        return False
    if stripped in SAME_EVERYWHERE:
        return False
    if SQL_WORDS.search(plain) and not DIACRITIC.search(re.sub(r"'[^']*'", '', plain)):
        return False
    if SQL_PIECE.search(plain) and not DIACRITIC.search(re.sub(r"'[^']*'", '', plain)):
        return False
    # a path
    if re.fullmatch(r'/[\w./-]*', stripped):
        return False
    # a driver's parameter (User_Name=, EnableBCD=False), a library's file, a GUID
    if re.fullmatch(r'[\w ]+=[\w ,.;:-]*', stripped) or re.fullmatch(r'\S+\.(dll|so|exe|fdb|db|ts|qm)', stripped) \
            or re.fullmatch(r'\{?[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\}?', stripped):
        return False
    if FORMAT.match(stripped):
        return False
    if DIACRITIC.search(plain):
        return True
    # one name of code: an object name, a field, a key (cxcldescricao_ocorrencia, ILP.MODULO)
    if not re.search(r'\s', stripped) and IDENTIFIER.match(stripped) and \
            (re.search(r'[_.]', stripped) or re.search(r'[a-z][A-Z]', stripped) or stripped.islower() or stripped.isupper()):
        return False
    words = re.findall(WORD + r'+', plain)
    if any(w.lower() in PORTUGUESE_WORDS for w in words) and re.search(r'\s', text.strip()):
        return True
    if len([w for w in words if len(w) >= 2]) >= 2:
        # words in the form of identifiers, keys or paths only (ILP.MODULO, Banco/Tipo)
        if all(IDENTIFIER.match(w) and (w.isupper() or not w.islower()) and not w.istitle()
               for w in re.findall(r'\S+', stripped)):
            return False
        return True
    # a label and what follows it ("erro: %1")
    if re.match(WORD + r'{3,}:\s', plain.strip()):
        return True
    # one word: a caption ("Pesquisar", "Total:"), not an identifier (cdsAux, TfrmMonitor, MODULO)
    return (re.fullmatch(WORD + '+', stripped) is not None and stripped[0].isupper() and len(stripped) >= 3
            and not stripped.isupper() and not re.search(r'[a-zß-ÿ][A-ZÀ-Ö]', stripped))


def verdict(lit, allowed):
    around = lit.calls[len(lit.calls) - lit.calls[::-1].index('{'):] if '{' in lit.calls else lit.calls
    calls = [c for c in around if c]
    if any(c in TRANSLATE for c in around):
        return 'translated'
    if not reads_as_text(lit.text):
        return 'no text'
    if any(c in NOT_SHOWN for c in calls):
        return 'not shown'
    previous = lit.previous.rstrip()
    if re.search(r'(==|!=)\s*(QLatin1String|QStringLiteral|u)?\(?$', previous) or re.search(r'(==|!=)\s*$', previous):
        return 'not shown'
    if (lit.path, lit.text) in allowed or ('*', lit.text) in allowed:
        return 'listed'
    return 'ESCAPES'


def read_allowed(root):
    allowed = set()
    path = os.path.join(root, 'scripts', 'texts-untranslated.txt')
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.rstrip('\n')
                if not line.strip() or line.lstrip().startswith('#'):
                    continue
                # path<TAB>literal<TAB>reason
                parts = line.split('\t')
                if len(parts) >= 2:
                    allowed.add((parts[0], parts[1]))
    return allowed


def rooms(root):
    with open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8') as f:
        text = '\n'.join(re.sub(r'#.*', '', l) for l in f.read().splitlines())
    folders = [a.split()[0] for a in re.findall(r'add_subdirectory\s*\(([^)]*)\)', text)]
    folders = [f for f in folders if f.split('/')[0] not in ('tests', 'bench', 'fuzz')]
    not_yet = set()
    for args in re.findall(r'\bset\s*\(\s*SENTINELA_TEXTS_NOT_YET\s+([^)]*)\)', text):
        not_yet.update(args.split())
    files = []
    for m in re.finditer(r'add_library\s*\(\s*\w+\s+SHARED([^)]*)\)', text):
        files.extend(a for a in m.group(1).split() if a.endswith(SOURCE_ENDINGS))
    return folders, not_yet, files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    parser.add_argument('--list', action='store_true')
    parser.add_argument('folders', nargs='*')
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    allowed = read_allowed(root)
    if args.folders:
        folders, files = args.folders, []
    else:
        folders, not_yet, files = rooms(root)
        folders = [f for f in folders if f not in not_yet]
        files = [f for f in files if not any(f.startswith(n + '/') for n in not_yet)]
    paths = set(files)
    for folder in folders:
        full = os.path.join(root, folder)
        for name in sorted(os.listdir(full)):
            if name.endswith(SOURCE_ENDINGS):
                paths.add(os.path.join(folder, name))
    escapes = 0
    counts = {}
    for path in sorted(paths):
        with open(os.path.join(root, path), encoding='utf-8') as f:
            source = f.read()
        for lit in literals(path, source):
            v = verdict(lit, allowed)
            counts[v] = counts.get(v, 0) + 1
            if v == 'ESCAPES':
                escapes += 1
                print(f'{path}:{lit.line}: "{lit.text}" is shown outside the translations (tr)')
            elif args.list:
                print(f'{path}:{lit.line}: [{v}] "{lit.text}"')
    summary = ', '.join(f'{n} {v}' for v, n in sorted(counts.items()))
    print(f'{len(paths)} files: {summary}')
    return 1 if escapes else 0


if __name__ == '__main__':
    sys.exit(main())
