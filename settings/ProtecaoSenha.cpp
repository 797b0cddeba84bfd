#include "ProtecaoSenha.h"

#include "ONDSchema.h"  // ConfiguracaoError

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#else

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ProtecaoSenha)
};

}  // namespace
#endif

namespace Sentinela::ProtecaoSenha {

namespace {

QMutex keyPathMutex;
QString& overriddenKeyPath()
{
    static QString path;
    return path;
}

}  // namespace

QString caminhoChave()
{
    QMutexLocker lock(&keyPathMutex);
    if (!overriddenKeyPath().isEmpty())
        return overriddenKeyPath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Sentinela/senha.key"));
}

void defineCaminhoChave(const QString& path)
{
    QMutexLocker lock(&keyPathMutex);
    overriddenKeyPath() = path;
}

#ifdef _WIN32

// The password's UTF-16 text, protected by the data-protection interface of the current user.
QString protege(const QString& password)
{
    const QByteArray plain(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
    DATA_BLOB in{DWORD(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw ConfiguracaoError(Texto::tr("Não foi possível proteger a senha (erro %1 do sistema)").arg(GetLastError()));
    const QByteArray sealed(reinterpret_cast<const char*>(out.pbData), int(out.cbData));
    LocalFree(out.pbData);
    return QString::fromLatin1(sealed.toBase64());
}

QString desprotege(const QString& stored)
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (stored.isEmpty() || !decoded || decoded.decoded.isEmpty())
        return stored;
    DATA_BLOB in{DWORD(decoded.decoded.size()), reinterpret_cast<BYTE*>(const_cast<char*>(decoded.decoded.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return stored;
    QString password;
    if (out.cbData % 2 == 0)
        password = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.pbData), qsizetype(out.cbData / 2));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return out.cbData % 2 == 0 ? password : stored;
}

#else

namespace {

struct Key {
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

void ensureSodium()
{
    if (sodium_init() < 0)
        throw ConfiguracaoError(Texto::tr("Não foi possível iniciar a biblioteca de criptografia"));
}

// Reads the key; nullopt when there is no usable key file.
std::optional<Key> readKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.read(crypto_secretbox_KEYBYTES + 1);
    std::optional<Key> key;
    if (content.size() == qsizetype(crypto_secretbox_KEYBYTES)) {
        key.emplace();
        std::copy(content.cbegin(), content.cend(), key->bytes.begin());
    }
    sodium_memzero(content.data(), size_t(content.size()));
    return key;
}

// Writes the key into a new file of its own, readable by the user only, and flushes it to
// disk. The name is unique to the call (process, thread and random part), so that callers
// creating a key at the same moment never share a temporary file. Empty on failure, with
// errno set.
QString writeTemporaryKey(const QString& path, const Key& key)
{
    std::array<unsigned char, 8> random{};
    randombytes_buf(random.data(), random.size());
    const QString temporary =
        QStringLiteral("%1.%2.%3.tmp")
            .arg(path)
            .arg(::getpid())
            .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random.data()), qsizetype(random.size())).toHex()));
    const QByteArray native = QFile::encodeName(temporary);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return {};
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < key.bytes.size()) {
        const ssize_t n = ::write(fd, key.bytes.data() + written, key.bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += std::size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(native.constData());
        errno = error;
        return {};
    }
    return temporary;
}

// The reason of a failed file operation, in Portuguese for the ones a user can meet.
QString systemReason(int error)
{
    switch (error) {
    case ENOENT:
        return Texto::tr("arquivo ou pasta inexistente");
    case EACCES:
    case EPERM:
        return Texto::tr("permissão negada");
    case ENOSPC:
    case EDQUOT:
        return Texto::tr("não há espaço no disco");
    case EROFS:
        return Texto::tr("o sistema de arquivos é somente leitura");
    case EIO:
        return Texto::tr("erro de entrada e saída no disco");
    default:
        return Texto::tr("erro %1 do sistema (%2)").arg(error).arg(QString::fromLocal8Bit(strerror(error)));
    }
}

// The key, created on first use, once, whatever the threads and processes that ask for it at
// the same moment: each writes a complete key into a temporary file of its own and links it
// into place, which never replaces an existing key; whoever loses the race reads the key
// that won. A key file is complete from the moment it exists.
Key loadOrCreateKey(const QString& path)
{
    if (auto key = readKey(path))
        return std::move(*key);
    if (QFileInfo::exists(path)) {
        // Linked into place by another caller after the first read.
        if (auto key = readKey(path))
            return std::move(*key);
        throw ConfiguracaoError(Texto::tr("A chave de proteção de senhas %1 está danificada; "
                                          "remova o arquivo para que uma nova seja criada")
                                    .arg(path));
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw ConfiguracaoError(Texto::tr("Não foi possível criar a pasta %1 da chave de proteção de senhas").arg(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Key fresh;
    randombytes_buf(fresh.bytes.data(), fresh.bytes.size());
    const QString temporary = writeTemporaryKey(path, fresh);
    if (temporary.isEmpty())
        throw ConfiguracaoError(Texto::tr("Não foi possível criar a chave de proteção de senhas %1: %2")
                                    .arg(path, systemReason(errno)));
    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    const int linked = ::link(nativeTemporary.constData(), QFile::encodeName(path).constData());
    const int linkError = errno;
    ::unlink(nativeTemporary.constData());
    if (linked != 0 && linkError != EEXIST)
        throw ConfiguracaoError(Texto::tr("Não foi possível criar a chave de proteção de senhas %1: %2")
                                    .arg(path, systemReason(linkError)));
    if (linked == 0)
        return fresh;
    if (auto key = readKey(path))  // another caller was first
        return std::move(*key);
    throw ConfiguracaoError(Texto::tr("Não foi possível ler a chave de proteção de senhas %1").arg(path));
}

}  // namespace

QString protege(const QString& password)
{
    ensureSodium();
    const Key key = loadOrCreateKey(caminhoChave());
    QByteArray plain = password.toUtf8();
    QByteArray sealed(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), out, key.bytes.data());
    sodium_memzero(plain.data(), size_t(plain.size()));
    return QString::fromLatin1(sealed.toBase64());
}

QString desprotege(const QString& stored)
{
    if (stored.isEmpty())
        return stored;
    for (const QChar c : stored) {
        if (c.unicode() > 0x7F)
            return stored;  // Base64 is plain ASCII
    }
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (!decoded || decoded.decoded.size() < overhead)
        return stored;
    ensureSodium();
    const std::optional<Key> key = readKey(caminhoChave());
    if (!key)
        return stored;
    const auto* in = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    QByteArray plain(decoded.decoded.size() - overhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                   size_t(decoded.decoded.size()) - crypto_secretbox_NONCEBYTES, in,
                                   key->bytes.data())
        != 0)
        return stored;
    QString password = QString::fromUtf8(plain);
    const bool validText = password.toUtf8() == plain;
    sodium_memzero(plain.data(), size_t(plain.size()));
    return validText ? password : stored;
}

#endif

}  // namespace Sentinela::ProtecaoSenha
