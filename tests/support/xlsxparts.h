#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

// What a written .xlsx package stores, below what the import reader gives:
// the reader shows numbers with 15 significant digits, so a stored
// "92.40000000000001" and "92.4" read back alike; these helpers see the
// difference a spreadsheet program shows.
namespace XlsxParts {

// One part of the package, inflated; empty when the package or part is missing.
inline QByteArray part(const QString &path, const char *name)
{
    QByteArray bytes;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return bytes;
    if (unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[16384];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

// The stored number text of cell `name` ("C2") of the first worksheet, as
// its <v> element holds it; "(text)" for a cell of text, "(none)" when the
// cell holds no value.
inline QString storedValue(const QString &path, const QString &name)
{
    QXmlStreamReader xml(part(path, "xl/worksheets/sheet1.xml"));
    bool inCell = false;
    bool text = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            inCell = xml.attributes().value(QLatin1String("r")) == name;
            const auto type = xml.attributes().value(QLatin1String("t"));
            text = !type.isEmpty() && type != u"n";
        } else if (inCell && xml.isStartElement() && xml.name() == u"v") {
            return text ? QStringLiteral("(text)") : xml.readElementText();
        }
    }
    return QStringLiteral("(none)");
}

} // namespace XlsxParts
