#pragma once
// A host's arguments for a link to the application server, as the C interface receives them
// (SentinelaCriaServidorRemoto, SentinelaCriaServidorRemotoEx), turned into the settings of a
// TDBXConnection: the address, TLS with the certificate authority the host trusts besides the
// system's, and whether a password may cross plain HTTP. Any thread; no state.

#include "TransporteDataSnap.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <cstdint>

namespace Sentinela::DataSnap {

// The option bits of a host link (sentinela.h gives them their C names).
inline constexpr std::uint32_t kLinkAllowsCredentialsWithoutTls = 0x1;  // SENTINELA_PERMITE_SENHA_SEM_TLS
inline constexpr std::uint32_t kLinkOptions = kLinkAllowsCredentialsWithoutTls;

struct HostLinkArguments {
    QString host;
    std::int32_t port = 0;
    bool tls = false;
    QString userName;
    QString password;
    std::int32_t timeoutMs = 0;  // 0 or less: the default
    // Certificates in PEM (the text itself, beginning with "-----BEGIN"), or the path of a file
    // holding them in PEM or DER; empty: only the system's authorities.
    QString certificateAuthority;
    std::uint32_t options = 0;
};

// Throws Db::DbError with the reason, in the user's language, for an argument that cannot be used: no
// host, a port outside 1..65535, unknown option bits, an authority without TLS or one that
// holds no certificate, a password without TLS that the options do not allow.
ConnectionSettings hostLinkSettings(const HostLinkArguments& arguments);

// The certificates of an authority given as PEM text or as a file; throws Db::DbError when
// there are none.
QList<QSslCertificate> certificateAuthority(const QString& pemOrPath);

}  // namespace Sentinela::DataSnap
