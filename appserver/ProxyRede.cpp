/*
 * Decides whether a connection to a host and port goes through an HTTP proxy, and reads that
 * proxy's address and credentials. proxyFor follows the mode in the settings: no proxy, a given
 * address, or the environment variables, read through the function passed in. In the last case
 * loopback hosts and the exclusion list can still call for a direct connection, which an empty
 * result stands for. An address that parseProxyUrl cannot accept throws InvalidOperationError.
 * Nothing is kept between calls.
 */
#include "ProxyRede.h"

#include "TransporteJson.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUrl>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::ProxyRede)
};

}  // namespace

namespace Sentinela::DataSnap {

// An IPv6 host is put in brackets to keep its colons apart from the port's: "[::1]:1080". The user
// name and password are left out.
QString ProxyEndpoint::shown() const
{
    return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':')
           + QString::number(port);
}

ProxyEndpoint parseProxyUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Without a scheme, "proxy:3128" could be read as a scheme named "proxy"; with the prefix it
    // gives host "proxy" and port 3128.
    const QString withScheme = trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(withScheme, QUrl::StrictMode);
    const auto refuse = [&](const QString& why) {
        throw InvalidOperationError(Texto::tr("Proxy inválido '%1': %2").arg(text, why));
    };
    if (!url.isValid() || url.host().isEmpty())
        refuse(Texto::tr("não é um endereço de proxy (http://servidor:porta)"));
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        refuse(Texto::tr("só proxies HTTP são atendidos (http://), não %1").arg(url.scheme()));
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        refuse(Texto::tr("um proxy não tem caminho"));
    ProxyEndpoint proxy;
    proxy.host = url.host();
    proxy.port = quint16(url.port(1080));
    // Percent escapes are decoded, so a password written with %40 holds an "@".
    proxy.userName = url.userName(QUrl::FullyDecoded);
    proxy.password = url.password(QUrl::FullyDecoded);
    return proxy;
}

QString systemEnvironment(const char* name)
{
    return qEnvironmentVariable(name);
}

namespace {

// Decides from the text alone, without resolving names. A host that is no IP address gives a null
// QHostAddress and is not loopback unless its name matched above.
bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

// A host given as an IP address is compared only with addresses and subnets, a host name only with
// names. No name is resolved, so an address in the list does not match a name that leads to it.
bool noProxyMatches(const QString& list, const QString& host, quint16 port)
{
    const QHostAddress address(host);
    const QString name = host.toLower();
    for (QString entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry.isEmpty())
            continue;
        if (entry == QLatin1String("*"))
            return true;
        // An optional port: "name:port", "[v6]:port"; a bare IPv6 address has colons of its own.
        int entryPort = -1;
        if (entry.startsWith(QLatin1Char('['))) {
            const qsizetype close = entry.indexOf(QLatin1Char(']'));
            if (close < 0)
                continue;
            if (entry.mid(close + 1).startsWith(QLatin1Char(':')))
                entryPort = entry.mid(close + 2).toInt();
            entry = entry.mid(1, close - 1);
        } else if (entry.count(QLatin1Char(':')) == 1) {
            const qsizetype colon = entry.indexOf(QLatin1Char(':'));
            entryPort = entry.mid(colon + 1).toInt();
            entry = entry.left(colon);
        }
        // An entry without a port keeps -1 and covers every port; "example.com:8080" applies only
        // to 8080.
        if (entryPort >= 0 && entryPort != port)
            continue;
        if (!address.isNull()) {
            if (entry.contains(QLatin1Char('/'))) {
                const std::pair<QHostAddress, int> network = QHostAddress::parseSubnet(entry);
                if (!network.first.isNull() && address.isInSubnet(network))
                    return true;
            } else if (QHostAddress(entry) == address) {
                return true;
            }
            continue;
        }
        // ".example.com", "*.example.com" and "example.com" all end up the same and match the
        // domain and its subdomains. The dot put back for endsWith keeps "notexample.com" from
        // matching.
        while (entry.startsWith(QLatin1Char('.')) || entry.startsWith(QLatin1Char('*')))
            entry.remove(0, 1);
        if (!entry.isEmpty() && (name == entry || name.endsWith(QLatin1Char('.') + entry)))
            return true;
    }
    return false;
}

std::optional<ProxyEndpoint> proxyFor(const ProxySettings& settings, const QString& host, quint16 port, bool tls,
                                      const Environment& environment)
{
    const auto withCredentials = [&](ProxyEndpoint proxy) {
        // A user name in the settings replaces both credentials of the address, so its password is
        // never paired with another user.
        if (!settings.userName.isEmpty()) {
            proxy.userName = settings.userName;
            proxy.password = settings.password;
        }
        return proxy;
    };
    switch (settings.mode) {
    case ProxySettings::Mode::None:
        return std::nullopt;
    case ProxySettings::Mode::Explicit:
        return withCredentials(parseProxyUrl(settings.url));
    case ProxySettings::Mode::FromEnvironment:
        break;
    }
    // Reached only in environment mode; an explicit proxy has returned above and is used for
    // loopback hosts and listed exclusions too.
    if (isLoopback(host))
        return std::nullopt;
    const auto variable = [&](const char* lower, const char* upper) {
        QString value = environment(lower);
        if (value.isEmpty() && upper)
            value = environment(upper);
        return value.trimmed();
    };
    const char* name = tls ? "https_proxy" : "http_proxy";
    // http_proxy has no upper-case form here: the null pointer skips the second lookup. The other
    // variables try lower case first, then upper case when that is empty.
    QString url = tls ? variable("https_proxy", "HTTPS_PROXY") : variable("http_proxy", nullptr);
    if (url.isEmpty()) {
        // Kept in step with url, so the error below names the variable that was chosen.
        name = "all_proxy";
        url = variable("all_proxy", "ALL_PROXY");
    }
    if (url.isEmpty())
        return std::nullopt;
    if (noProxyMatches(variable("no_proxy", "NO_PROXY"), host, port))
        return std::nullopt;
    try {
        return withCredentials(parseProxyUrl(url));
    } catch (const InvalidOperationError& error) {
        // Adds the variable's name, as the bad address came from the environment and not from the
        // settings.
        throw InvalidOperationError(Texto::tr("%1 (da variável de ambiente %2)").arg(error.message(), QLatin1String(name)));
    }
}

}  // namespace Sentinela::DataSnap
