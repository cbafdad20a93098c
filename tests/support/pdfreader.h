#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The text of a PDF as a reader that is not ours reads it: poppler's
// pdftotext (scripts/install-deps installs poppler-utils), which takes each
// glyph's characters from the fonts' ToUnicode maps.
namespace PdfReader {

struct Reading
{
    QString text;
    QString problems; // why nothing was read, or what poppler complained of
};

inline Reading read(const QString &path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {{}, QStringLiteral("pdftotext not found: run scripts/install-deps")};
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {{}, QStringLiteral("pdftotext did not finish")};
    Reading reading{QString::fromUtf8(process.readAllStandardOutput()),
                    QString::fromUtf8(process.readAllStandardError()).trimmed()};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        reading.problems += QStringLiteral(" (pdftotext exit code ") + QString::number(process.exitCode()) + u')';
    return reading;
}

// A text without the spaces and line breaks a reader puts in or leaves out
// as it sees fit (poppler writes an ideographic space as a space); other
// white space, a tab, stays.
inline QString withoutSpaces(QString text)
{
    text.remove(u' ');
    text.remove(QChar(0x3000));
    text.remove(u'\n');
    text.remove(u'\r');
    text.remove(u'\f');
    return text;
}

// The pieces of `shown` (texts as the pages show them) that are not in what
// a reader read. A reader may break a line, or move a piece to a column of
// its own, where a text has a space: each piece between spaces is looked for
// alone.
inline QStringList missing(const QString &read, const QStringList &shown)
{
    const QString found = withoutSpaces(read);
    QStringList missing;
    for (const QString &text : shown) {
        QString pieces = text;
        pieces.replace(QChar(0x3000), u' ');
        for (const QString &piece : pieces.split(u' ', Qt::SkipEmptyParts)) {
            if (!found.contains(withoutSpaces(piece)))
                missing << piece;
        }
    }
    return missing;
}

} // namespace PdfReader
