#pragma once
// The language of the texts a user sees. Every text of the program is written in Brazilian
// Portuguese, the source language of Qt's translation mechanism (tr(), QT_TRANSLATE_NOOP): with
// no translation installed, the texts are the Portuguese ones. The product ships one translation,
// English (sentinela_en.ts, compiled into the library and the programs as a resource).
//
// Which language: a setting when there is one (IDIOMA in the settings document, --lang on the
// command line), else the system's (QLocale::system(): an English user interface language gives
// English; any other, Portuguese).
//
// A Traducao installs the chosen translation into the application for its lifetime: the windows'
// entry points (ONDAbreMenu, AbreConsulta) hold one while their window is open, the command line
// while a command runs. idiomaAtual() tells the code below them (TraducaoQt: Qt's own texts in
// Portuguese only under Portuguese) which language is in use.
//
// Thread: a Traducao is made and destroyed on the thread of the application's windows (or the
// command line's main thread), after the application object exists; idiomaAtual() from any thread.
// The translation it installs is the application object's, so tr() on every thread (a host's
// worker calling the library, the application-server client on its link's thread) gives its
// language while it lives.

#include <QString>

#include <memory>
#include <optional>

class QTranslator;

namespace Sentinela {

enum class Idioma { Portugues, Ingles };

// The language a setting names: "pt", "pt_BR", "pt-BR", "português" ... Portuguese; "en",
// "en_US", "english", "inglês" ... English; std::nullopt for anything else (empty included).
std::optional<Idioma> idiomaDoNome(const QString& nome);
// The setting's short name: "pt_BR" or "en".
QString nomeDoIdioma(Idioma idioma);
// The system's: the first of QLocale::system().uiLanguages() that is English or Portuguese; else
// Portuguese.
Idioma idiomaDoSistema();
// The setting's language when it names one, else the system's.
Idioma idiomaEscolhido(const QString& configurado);

// The language in use: the innermost live Traducao's, Portuguese when none lives.
Idioma idiomaAtual() noexcept;
// The language of the innermost live Traducao of the process, when one lives (the program has
// chosen the language of its texts), whichever copy of this code made it: a host program and the
// shared library it loads each hold one, and the application object carries the choice between
// them. Needs the application object's thread.
std::optional<Idioma> idiomaDoPrograma();

class Traducao {
public:
    // Installs the translation of the language (none for Portuguese, the source language). A
    // translation that cannot be loaded leaves the texts Portuguese and says so in the log.
    explicit Traducao(Idioma idioma);
    ~Traducao();
    Traducao(const Traducao&) = delete;
    Traducao& operator=(const Traducao&) = delete;

    // The language whose texts are shown while it lives.
    Idioma idioma() const noexcept { return FIdioma; }

private:
    Idioma FIdioma;
    Idioma FAnterior;
    QString FAnteriorDoPrograma;  // the application object's choice before this one
    std::unique_ptr<QTranslator> FTradutor;
};

}  // namespace Sentinela
