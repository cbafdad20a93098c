#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The texts the scan-code payment exchanges with the payment gateway: the
// random nonce, the name=value signing text, the XML request body and the
// trace files that hold each request and reply under tmp/ in the program
// folder. Which fields go in, in which order, and how they are signed is the
// payment window's business; these routines only shape the text.
namespace Gateway {

// One request parameter.
struct Field
{
    QString name;
    QString value;
};
using Fields = QList<Field>;

// 32 characters drawn with equal chance from 0-9, a-z and A-Z, from the
// operating system's random source (never a clock-seeded generator, so two
// requests in the same millisecond still differ).
QString getNonceStr();

// name=value for each field in list order, joined with "&" (none after the
// last); nothing is encoded. The caller sorts the list first when the text
// is to be signed. An empty list gives "".
QString getQueryString(const Fields &fields);

// "<xml> " + <name><![CDATA[value]]></name> per field in list order +
// "</xml>". A value holding "]]>" is split across two CDATA sections, so the
// body stays well-formed and the receiver reads the value unchanged. Names
// must be plain identifiers ([A-Za-z_][A-Za-z0-9_]*); another name throws
// DbError (Usage), since it would make the body unreadable.
QString getXmlBody(const Fields &fields);

// The full path of a trace file: program folder + "tmp/" + fileName.
QString tmpFilePath(const QString &fileName);

// Writes the UTF-8 byte-order mark and the text in UTF-8 to
// tmp/<fileName>, creating tmp/ when missing and replacing an existing file.
// The file is created readable and writable by the user only (a request
// holds the payment code, the merchant id and the signature), never through
// a link left in its place. Returns false, and leaves no partial file, when
// the folder or the file cannot be written or the name is not a plain file
// name (empty, ".", ".." or holding a path separator); the caller decides
// what to tell the user. Never throws.
bool writeTmpFile(const QString &fileName, const QString &text);

// A trace file for as long as the object lives: written by the constructor
// (a trace that cannot be written is skipped, since the payment never
// depends on it), removed by the destructor, whichever way its owner ends.
class TraceFile
{
public:
    TraceFile(const QString &fileName, const QString &text);
    ~TraceFile();
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;

    bool written() const { return m_written; }

private:
    bool m_written;
    QString m_path;
};

// Removes the files a run that was killed with a request out left in tmp/,
// which holds nothing but trace files. Called at start, once this copy of
// the program owns its folder. Returns the names removed.
QStringList removeTmpLeftovers();

} // namespace Gateway
