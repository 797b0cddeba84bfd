#include "TraducaoQt.h"

#include "Idioma.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace Sentinela {

namespace {

int g_usuarios = 0;
std::unique_ptr<QTranslator> g_traducao;

// The folder of the running program, without needing its arguments.
QString pastaDoPrograma()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

std::unique_ptr<QTranslator> carrega()
{
    auto traducao = std::make_unique<QTranslator>();
    const QString nome = QStringLiteral("qtbase_pt_BR");
    const QString pastas[] = {QDir(pastaDoPrograma()).filePath(QStringLiteral("translations")),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& pasta : pastas)
        if (!pasta.isEmpty() && traducao->load(nome, pasta))
            return traducao;
    return nullptr;
}

}  // namespace

TraducaoQt::TraducaoQt()
{
    // Under another language the library's texts are translated and Qt's stay its own (English).
    if (g_usuarios++ > 0 || !QCoreApplication::instance() || idiomaAtual() != Idioma::Portugues)
        return;
    g_traducao = carrega();
    if (g_traducao)
        QCoreApplication::installTranslator(g_traducao.get());
}

TraducaoQt::~TraducaoQt()
{
    if (--g_usuarios > 0 || !g_traducao)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(g_traducao.get());
    g_traducao.reset();
}

bool TraducaoQt::instalada()
{
    return g_traducao != nullptr;
}

}  // namespace Sentinela
