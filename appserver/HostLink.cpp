/*
 * Checks a host's link arguments one after another and throws Db::DbError at the first that cannot
 * be used; what passes becomes ConnectionSettings. hostLinkSettings() calls certificateAuthority()
 * only for a link with TLS and an authority given, so no file is touched before the address and
 * the options have been accepted.
 */
#include "HostLink.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::HostLink)
};

}  // namespace

namespace Sentinela::DataSnap {

QList<QSslCertificate> certificateAuthority(const QString& pemOrPath)
{
    constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    const QString text = pemOrPath.trimmed();
    // The trimmed text decides, so PEM pasted with blank lines before it is still taken as text. A
    // path is opened exactly as given.
    if (text.startsWith(QLatin1String("-----BEGIN"))) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(text.toLatin1(), QSsl::Pem);
        if (certificates.isEmpty())
            throw Db::DbError(Texto::tr("A autoridade certificadora informada não traz nenhum certificado PEM válido"));
        return certificates;
    }
    QFile file(pemOrPath);
    // isFile() turns away directories and devices, for which size() below would say nothing about
    // how much readAll() brings.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        throw Db::DbError(Texto::tr("Não foi possível ler o arquivo da autoridade certificadora '%1'").arg(pemOrPath));
    // Tested before reading, so an oversized file never gets into memory.
    if (file.size() > kMaxFileBytes)
        throw Db::DbError(Texto::tr("O arquivo da autoridade certificadora '%1' é grande demais").arg(pemOrPath));
    const QByteArray bytes = file.readAll();
    QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    // PEM data is recognised by its markers; a file without them yields an empty list and is tried
    // as DER.
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    if (certificates.isEmpty())
        throw Db::DbError(Texto::tr("O arquivo '%1' não traz nenhum certificado de autoridade (PEM ou DER)").arg(pemOrPath));
    return certificates;
}

ConnectionSettings hostLinkSettings(const HostLinkArguments& arguments)
{
    // Checked while still 32 bits wide: the later conversion to quint16 would quietly turn 65537
    // into port 1.
    if (arguments.port <= 0 || arguments.port > std::numeric_limits<quint16>::max())
        throw Db::DbError(Texto::tr("Porta inválida do servidor de aplicação: %1").arg(arguments.port));
    if (arguments.host.trimmed().isEmpty())
        throw Db::DbError(Texto::tr("Servidor de aplicação sem endereço"));
    if (!isHostName(arguments.host.trimmed()))
        throw Db::DbError(Texto::tr("Endereço inválido do servidor de aplicação: '%1' não é um nome nem um endereço IP")
                              .arg(arguments.host.left(200)));
    // Keeps only the bits outside the known set: for options 0x3 the message shows 0x2.
    if (arguments.options & ~kLinkOptions)
        throw Db::DbError(Texto::tr("Opções desconhecidas da ligação com o servidor de aplicação: 0x%1")
                              .arg(arguments.options & ~kLinkOptions, 0, 16));
    ConnectionSettings settings;
    settings.host = arguments.host.trimmed();
    settings.port = quint16(arguments.port);
    settings.useTls = arguments.tls;
    settings.userName = arguments.userName;
    settings.password = arguments.password;
    settings.allowCredentialsWithoutTls = arguments.options & kLinkAllowsCredentialsWithoutTls;
    // Zero or a negative number leaves the default that ConnectionSettings starts with.
    if (arguments.timeoutMs > 0)
        settings.timeoutMs = arguments.timeoutMs;
    if (!arguments.certificateAuthority.isEmpty()) {
        if (!arguments.tls)
            throw Db::DbError(Texto::tr("A autoridade certificadora só vale para uma ligação com TLS"));
        settings.caCertificates = certificateAuthority(arguments.certificateAuthority);
    }
    // Applies only when user name and password are both present; a name alone goes through.
    if (!settings.useTls && !settings.userName.isEmpty() && !settings.password.isEmpty()
        && !settings.allowCredentialsWithoutTls)
        throw Db::DbError(Texto::tr("O usuário e a senha não são enviados ao servidor de aplicação sem TLS: ligue o TLS (com a autoridade "
            "certificadora da empresa, se for o caso) ou peça o envio sem TLS com SENTINELA_PERMITE_SENHA_SEM_TLS"));
    return settings;
}

}  // namespace Sentinela::DataSnap
