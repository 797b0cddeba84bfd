/*
 * Turns a setting or the system's preferences into one of two languages and keeps the choice in
 * force while a Traducao lives. The choice is held in two places: an atomic, readable from any
 * thread, and a property of the application object, which other copies of this code can read. Each
 * Traducao saves both values when made and puts them back when destroyed, so nested ones must end
 * in the reverse order of their making.
 */
#include "Idioma.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <QVariant>

#include <atomic>

namespace Sentinela {

namespace {

std::atomic<Idioma> g_idioma{Idioma::Portugues};
// The application object's property that carries the language of the live Traducao objects.
const char kPropriedade[] = "sentinelaIdioma";

// The compiled English translation, a resource of the library and of the programs.
const char kTraducaoIngles[] = ":/sentinela/i18n/sentinela_en.qm";

}  // namespace

std::optional<Idioma> idiomaDoNome(const QString& nome)
{
    // Brings the spellings to one form: " pt-BR " becomes "pt_br". The prefix tests below include
    // the underscore, so a longer word that merely begins with pt or en is not taken for a
    // language.
    const QString n = nome.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    if (n.isEmpty())
        return std::nullopt;
    if (n == QLatin1String("pt") || n.startsWith(QLatin1String("pt_")) || n == QStringLiteral("português") ||
        n == QLatin1String("portugues") || n == QLatin1String("portuguese"))
        return Idioma::Portugues;
    if (n == QLatin1String("en") || n.startsWith(QLatin1String("en_")) || n == QLatin1String("english") ||
        n == QStringLiteral("inglês") || n == QLatin1String("ingles"))
        return Idioma::Ingles;
    return std::nullopt;
}

QString nomeDoIdioma(Idioma idioma)
{
    return idioma == Idioma::Ingles ? QStringLiteral("en") : QStringLiteral("pt_BR");
}

Idioma idiomaDoSistema()
{
    // The list is in the user's order of preference, and languages without texts here are passed
    // over: fr-FR, en-US, pt-BR gives English.
    for (const QString& nome : QLocale::system().uiLanguages())
        if (const std::optional<Idioma> idioma = idiomaDoNome(nome))
            return *idioma;
    return Idioma::Portugues;
}

Idioma idiomaEscolhido(const QString& configurado)
{
    return idiomaDoNome(configurado).value_or(idiomaDoSistema());
}

Idioma idiomaAtual() noexcept
{
    return g_idioma.load();
}

std::optional<Idioma> idiomaDoPrograma()
{
    if (!QCoreApplication::instance())
        return std::nullopt;
    return idiomaDoNome(QCoreApplication::instance()->property(kPropriedade).toString());
}

Traducao::Traducao(Idioma idioma) : FIdioma(idioma), FAnterior(g_idioma.load())
{
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        FAnteriorDoPrograma = aplicacao->property(kPropriedade).toString();
    if (idioma == Idioma::Ingles) {
        auto tradutor = std::make_unique<QTranslator>();
        // The translator is kept only when both steps succeed. Otherwise it is dropped and FIdioma
        // goes back to Portuguese, so that the recorded language agrees with the texts shown.
        if (tradutor->load(QLatin1String(kTraducaoIngles)) && QCoreApplication::installTranslator(tradutor.get())) {
            FTradutor = std::move(tradutor);
        } else {
            qWarning("Sentinela: the English translation (%s) could not be installed; the texts stay Portuguese",
                     kTraducaoIngles);
            FIdioma = Idioma::Portugues;
        }
    }
    // Stores FIdioma, not the parameter, as the two differ after a failed load.
    g_idioma.store(FIdioma);
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        aplicacao->setProperty(kPropriedade, nomeDoIdioma(FIdioma));
}

Traducao::~Traducao()
{
    // Members are destroyed after this body, so the translator is taken out of the application
    // while it still exists.
    if (FTradutor && QCoreApplication::instance())
        QCoreApplication::removeTranslator(FTradutor.get());
    g_idioma.store(FAnterior);
    // An invalid QVariant removes the dynamic property, so with no outer choice idiomaDoPrograma
    // finds nothing again.
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        aplicacao->setProperty(kPropriedade, FAnteriorDoPrograma.isEmpty() ? QVariant() : QVariant(FAnteriorDoPrograma));
}

}  // namespace Sentinela
