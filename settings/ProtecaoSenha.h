#pragma once
// Protection of the stored password for the current user.
//
// Linux: an authenticated cipher (libsodium secretbox; the nonce precedes the ciphertext)
// under a random key that only this user can read, created on first use in the user's
// configuration folder (Sentinela/senha.key, mode 0600); the result is Base64 text. The key
// is made once, atomically, however many threads and processes ask for it at the same moment;
// every password protected by any of them decrypts under it.
// Windows: the data-protection interface of the current user (CryptProtectData), Base64.
//
// Any thread may call these functions.

#include <QString>

namespace Sentinela::ProtecaoSenha {

// The protected form of a password. Throws ConfiguracaoError when the key cannot be created:
// the password is never stored in the clear instead.
QString protege(const QString& password);

// The password behind a stored value. A value that does not decode and decrypt (a plain
// password, or one protected for another user) is returned unchanged.
QString desprotege(const QString& stored);

// Where the key lives. Tests point it elsewhere; an empty path restores the default.
QString caminhoChave();
void defineCaminhoChave(const QString& path);

}  // namespace Sentinela::ProtecaoSenha
