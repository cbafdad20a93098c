/*
 * Turns a password's stored text into a self-describing PBKDF2-HMAC-SHA256 record and checks typed
 * text against such a record. hash() draws a fresh random salt, derives with the current iteration
 * count and joins scheme, count, salt and hash with '$'. verify() takes a record apart through
 * parse(), derives again with the record's own salt and count, and compares in constant time.
 * sameText() compares plain texts through their SHA-256 digests.
 */
#include "passwords.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace Passwords {

namespace {

constexpr int saltBytes = 16;
constexpr int hashBytes = 32;
// A stored count beyond this is taken as damage, not hashed: a hand-edited
// set must not hang the login for minutes.
constexpr int maxIterations = 10'000'000;

// An OpenSSL failure throws rather than returning the uninitialized output buffer as if it were a
// hash.
QByteArray derive(const QString &storedText, const QByteArray &salt, int rounds)
{
    const QByteArray password = storedText.toUtf8();
    QByteArray out(hashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), rounds, EVP_sha256(), hashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2-HMAC-SHA256 failed");
    return out;
}

QByteArray decoded(const QString &field)
{
    const auto result = QByteArray::fromBase64Encoding(field.toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    // Any base64 error gives an empty array, which parse() then rejects as a salt or as a hash of
    // the wrong size.
    return result ? *result : QByteArray();
}

// The stored form taken apart; `valid` false for anything damaged.
struct Parsed
{
    bool valid = false;
    int rounds = 0;
    QByteArray salt;
    QByteArray hash;
};

Parsed parse(const QString &stored)
{
    Parsed p;
    const QStringList fields = stored.split(u'$');
    // A record such as "pbkdf2-sha256$120000$<salt>$<hash>" splits into exactly four fields; a
    // stray '$' gives five and the record is rejected.
    if (fields.size() != 4 || fields[0] != scheme)
        return p;
    bool number = false;
    p.rounds = fields[1].toInt(&number);
    p.salt = decoded(fields[2]);
    p.hash = decoded(fields[3]);
    // A non-numeric count, a count outside 1..maxIterations, an empty salt or a hash not exactly
    // 32 bytes leaves the record invalid.
    p.valid = number && p.rounds >= 1 && p.rounds <= maxIterations && !p.salt.isEmpty()
              && p.hash.size() == hashBytes;
    return p;
}

} // namespace

QString hash(const QString &storedText)
{
    if (storedText.isEmpty())
        return {};
    QByteArray salt(saltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), saltBytes) != 1)
        throw std::runtime_error("no random salt for a password");
    return scheme + u'$' + QString::number(iterations) + u'$'
           + QString::fromLatin1(salt.toBase64()) + u'$'
           + QString::fromLatin1(derive(storedText, salt, iterations).toBase64());
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(scheme + u'$');
}

bool verify(const QString &storedText, const QString &stored)
{
    const Parsed p = parse(stored);
    if (!p.valid)
        return false;
    const QByteArray typed = derive(storedText, p.salt, p.rounds);
    // parse() has already checked that the stored hash is exactly hashBytes long, so both buffers
    // hold the compared length.
    return CRYPTO_memcmp(typed.constData(), p.hash.constData(), hashBytes) == 0;
}

bool sameText(const QString &a, const QString &b)
{
    // Both texts become 32-byte digests, so texts of different lengths are compared over the same
    // length and no length check can return early.
    const QByteArray x = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray y = QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256);
    return CRYPTO_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

} // namespace Passwords
