#pragma once
// Which HTTP proxy a link to the application server goes through, as company networks set it:
// the link's own setting (ConnectionSettings::proxy, or SentinelaDefineProxyServidorRemoto at the
// C interface) or, when the link has none, the environment as curl reads it:
//   - https_proxy (or HTTPS_PROXY) for a link with TLS, http_proxy for one without (HTTP_PROXY in
//     capitals is not read: a CGI program gets it from a request's "Proxy:" header);
//     all_proxy (ALL_PROXY) when the one of the scheme is not set;
//   - no_proxy (NO_PROXY): names and addresses reached without the proxy, separated by commas:
//     "*" for all, a domain ("exemplo.com" or ".exemplo.com": it and its subdomains), an IP
//     address or a network in CIDR form ("10.0.0.0/8"), each optionally with ":port";
//   - a loopback host (localhost, 127.0.0.0/8, ::1) never goes through the environment's proxy.
// The explicit setting wins over the environment and knows no exceptions: when the link says
// which proxy, every call goes through it; when it says none, none is used.
//
// A proxy is given as a URL: "http://[user:password@]host[:port]" (the port 1080 when not given,
// as curl), or "host:port" alone. Only HTTP proxies: a TLS link goes through a CONNECT tunnel,
// a plain one sends its requests in absolute form. Credentials go as Basic
// Proxy-Authorization (in the URL, percent-encoded, or in the setting's own fields).
//
// Plain functions; any thread.

#include <QString>

#include <functional>
#include <optional>

namespace Sentinela::DataSnap {

struct ProxySettings {
    enum class Mode {
        FromEnvironment,  // the environment decides (the default)
        None,             // no proxy, whatever the environment says
        Explicit,         // url, for every call
    };
    Mode mode = Mode::FromEnvironment;
    QString url;
    QString userName;  // when set, instead of the URL's
    QString password;
};

struct ProxyEndpoint {
    QString host;
    quint16 port = 1080;
    QString userName;
    QString password;
    QString shown() const;  // "host:port", for messages
};

// The proxy of a URL; throws InvalidOperationError (TransporteJson.h) for one that is no HTTP
// proxy URL.
ProxyEndpoint parseProxyUrl(const QString& url);

// A variable of the environment; empty when not set. Tests may give their own.
using Environment = std::function<QString(const char* name)>;
QString systemEnvironment(const char* name);

// The proxy for a link to host:port (with TLS or not), or none. Throws InvalidOperationError for
// a URL, explicit or of the environment (the message names the variable), that is no HTTP
// proxy's.
std::optional<ProxyEndpoint> proxyFor(const ProxySettings& settings, const QString& host, quint16 port, bool tls,
                                      const Environment& environment = systemEnvironment);

// Whether no_proxy's list names host:port.
bool noProxyMatches(const QString& list, const QString& host, quint16 port);

}  // namespace Sentinela::DataSnap
