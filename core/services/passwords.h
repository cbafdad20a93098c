#pragma once

#include <QString>

// How an operator's password is kept: never as the text typed, but as a
// salted, slow hash of it, so that whoever reads an account set or one of
// its backups learns no password.
//
// The text hashed is the password as it has always been stored: trimmed and
// escaped with Text::sanitizeTextLight (Users::storedText). The stored form
// describes itself:
//
//     pbkdf2-sha256$<iterations>$<salt>$<hash>
//
// PBKDF2-HMAC-SHA256 over the UTF-8 of that text, a random 16-byte salt per
// password, a 32-byte hash, salt and hash in base64. The escaper turns every
// "$" into "￥", so no password stored as text before hashing came in can
// look like this form.
//
// An empty password stays empty: the login's hint "初始密码为空" and the
// first login of a new set (admin without a password) depend on it.
namespace Passwords {

// The scheme's name, the first field of the stored form.
inline const QString scheme = QStringLiteral("pbkdf2-sha256");

// The iterations of a new hash: chosen so that one hash takes 20 to 50 ms
// on the machines the program runs on. A stored hash carries its own count,
// so raising this later leaves the stored passwords valid.
inline constexpr int iterations = 120000;

// The account-set version (cs_employdate) from which every non-empty
// password of the set is hashed: the upgrade step of this date hashes the
// passwords a set still keeps as text. Before it, a password kept as text
// is still compared as text, so the login that leads to that upgrade works.
inline const QString hashedSince = QStringLiteral("2026-12-13");

// The stored form of a password already trimmed and escaped: "" for "",
// else a new hash with a fresh salt.
QString hash(const QString &storedText);

// True when `stored` is in the hash form above (it may still be damaged;
// verify() then takes nothing).
bool isHashed(const QString &stored);

// True when `storedText` (trimmed and escaped) is the password `stored`
// holds in hash form. The two hashes are compared in constant time. A
// damaged stored text, an unknown scheme and an iteration count out of
// range take nothing.
bool verify(const QString &storedText, const QString &stored);

// True when the two texts are equal, in a time that does not tell how much
// of them agrees: the comparison with a password a set still keeps as text.
bool sameText(const QString &a, const QString &b);

} // namespace Passwords
