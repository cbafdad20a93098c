/*
 * Shapes the texts of a gateway exchange: a 32-character nonce from the system random source, the
 * unencoded name=value signing text, the XML body with each value in CDATA, and trace files under
 * tmp/ readable only by the user. writeTmpFile does the writing. TraceFile ties a written file's
 * life to its owner's scope, and removeTmpLeftovers clears whatever a killed run left in that
 * folder.
 */
#include "gatewaytext.h"

#include "apppaths.h"
#include "db/dberror.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringBuilder>

namespace Gateway {

namespace {

const QString nonceAlphabet =
    QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
constexpr int nonceLength = 32;

// ASCII only: the first character must be a letter or underscore, and later ones may also be
// digits; "a1" passes, while "1a", "a-b" and "" fail.
bool isElementName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// A CDATA section ends at the first "]]>", so such a value is cut between
// "]]" and ">" and continued in a second section: the reader joins the
// sections back into the original text.
QString cdata(const QString &value)
{
    QString body = value;
    // Example: "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", two sections that a reader joins
    // back into "a]]>b".
    body.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") % body % QStringLiteral("]]>");
}

bool isPlainFileName(const QString &fileName)
{
    return !fileName.isEmpty() && fileName != u"." && fileName != u".."
           && !fileName.contains(u'/') && !fileName.contains(u'\\');
}

} // namespace

QString getNonceStr()
{
    QRandomGenerator *random = QRandomGenerator::system();
    QString nonce;
    nonce.reserve(nonceLength);
    for (int i = 0; i < nonceLength; ++i)
        nonce += nonceAlphabet.at(random->bounded(int(nonceAlphabet.size())));
    return nonce;
}

QString getQueryString(const Fields &fields)
{
    QStringList entries;
    entries.reserve(fields.size());
    for (const Field &f : fields)
        entries << f.name % u'=' % f.value;
    return entries.join(u'&');
}

QString getXmlBody(const Fields &fields)
{
    QString body = QStringLiteral("<xml> ");
    for (const Field &f : fields) {
        // The name is checked before its element is appended, and the throw discards the partial
        // body, so a body with a bad name is never returned.
        if (!isElementName(f.name))
            throw DbError(DbError::Kind::Usage, QStringLiteral("getXmlBody"),
                          QStringLiteral("invalid element name: ") + f.name);
        body += u'<' % f.name % u'>' % cdata(f.value) % QStringLiteral("</") % f.name % u'>';
    }
    body += QStringLiteral("</xml>");
    return body;
}

QString tmpFilePath(const QString &fileName)
{
    return AppPaths::path(QStringLiteral("tmp/") + fileName);
}

bool writeTmpFile(const QString &fileName, const QString &text)
{
    if (!isPlainFileName(fileName))
        return false;
    if (!QDir().mkpath(AppPaths::path(QStringLiteral("tmp"))))
        return false;

    // Made new, with the user's permissions only, rather than rewritten in
    // place: an old file (or a link planted under the name) goes first, and
    // opening with NewOnly refuses whatever appeared meanwhile.
    const QString path = tmpFilePath(fileName);
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    static const char bom[] = "\xEF\xBB\xBF";
    const QByteArray utf8 = text.toUtf8();
    // The three-byte write is the byte-order mark. A short write or a failed flush removes the
    // half-written file.
    if (file.write(bom, 3) != 3 || file.write(utf8) != utf8.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    // Closing can still fail while the rest is written out, so the error is checked after close().
    if (file.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return false;
    }
    return true;
}

TraceFile::TraceFile(const QString &fileName, const QString &text)
    : m_written(writeTmpFile(fileName, text)), m_path(tmpFilePath(fileName))
{
}

TraceFile::~TraceFile()
{
    // Nothing is removed when the constructor's write failed.
    if (m_written)
        QFile::remove(m_path);
}

QStringList removeTmpLeftovers()
{
    QDir folder(AppPaths::path(QStringLiteral("tmp")));
    if (!folder.exists())
        return {};
    QStringList removed;
    // Links are removed, never followed; folders are left alone.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        if (QFile::remove(entry.absoluteFilePath()))
            removed << entry.fileName();
    return removed;
}

} // namespace Gateway
