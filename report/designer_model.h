#pragma once

#include "report.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>

// The editing model under the template designer: a template bound to its
// file, the commands the designer's mouse, keys and property panel give
// (bands added, removed, reordered and sized; objects inserted, moved,
// resized, changed, copied and deleted; the page set up), an undo history
// and saving through saveTemplate. No widgets: every command is tested
// headlessly and leaves a template the renderer prints.
namespace Report::Design {

namespace Texts {
inline const QString modified = QStringLiteral("报表模板已经修改，是否保存？");
// "报表模板" + name + "无法读取，未作修改！"
QString unreadable(const QString &name);
} // namespace Texts

// Positions and sizes snap to this grid; the arrow keys step by it.
inline constexpr double gridMm = 1.0;
// The smallest band height and object side the commands leave.
inline constexpr double minBandMm = 2.0;
inline constexpr double minObjectMm = 1.0;

double snap(double mm, double grid = gridMm);

// What the designer opens: a template read from report/<name>.pvr, a blank
// one (A4 portrait, 10 mm margins) bound to that path when the file is
// missing, or a refusal when the file exists but does not read (the file is
// then never touched).
struct Opened
{
    enum class State { Loaded, Blank, Unreadable };
    State state = State::Blank;
    Template report;
    QString path;
    QString message; // Unreadable: the text to show
};
Opened openTemplate(const QString &name);

// The band captions the designer shows ("报表标题", "主数据" ...), in the
// order bands take on the page.
QString bandCaption(BandType type);
QString objectCaption(ObjectType type);
QList<BandType> bandTypes();

// The datasets with their fields and the variables a template uses, read
// from its expressions: the designer offers them for insertion, and the
// preview fills them with placeholders.
struct Vocabulary
{
    QMap<QString, QStringList> fields; // dataset -> fields, each in order of first use
    QStringList variables;
};
Vocabulary vocabularyOf(const Template &report);
// The vocabulary of the template as the program ships it (when it ships one),
// merged with what `report` uses.
Vocabulary knownVocabulary(const QString &name, const Template &report);

// Inputs that show each field and variable by its own name, three rows per
// dataset: what the designer's preview renders.
Inputs placeholderInputs(const Template &report, const Vocabulary &vocabulary);

class Model
{
public:
    Model(Template report, QString path);

    const Template &report() const { return m_report; }
    const QString &path() const { return m_path; }
    bool isModified() const { return m_modified; }

    // The printable width between the margins, in millimetres.
    double contentWidthMm() const;

    // Bands. A new band goes to the place its type takes among the others (a
    // group header before the data band, a page footer last); returns its index.
    int addBand(BandType type, const QString &dataset = QString());
    void removeBand(int band);
    // Swaps the band with its neighbour (-1 up, +1 down); false at an end.
    bool moveBand(int band, int direction);
    void setBandHeight(int band, double heightMm);
    // Type, dataset, columns, column gap and group field; the objects stay.
    void setBandProperties(int band, const Band &properties);

    // Objects. Inserted at `topLeftMm` (snapped) with a size that suits the
    // type; returns the object's index in its band.
    int insertObject(int band, ObjectType type, QPointF topLeftMm, const QString &text = QString());
    // Moves by a distance, snapped, kept inside the band's width and height.
    void moveObject(int band, int object, double dxMm, double dyMm);
    // Moves the object into another band at `topLeftMm`; returns its new index.
    int moveObjectToBand(int band, int object, int toBand, QPointF topLeftMm);
    void setObjectRect(int band, int object, const QRectF &rectMm);
    void setObject(int band, int object, const Object &properties);
    void deleteObject(int band, int object);
    // A copy beside the original (one grid step right and down); its index.
    int duplicateObject(int band, int object);
    int pasteObject(int band, const Object &object);

    void setPage(const PageFormat &page);

    bool canUndo() const { return !m_undo.isEmpty(); }
    void undo();

    // Writes the template to its path; throws ReportError and stays modified
    // when the write fails (the old file is kept whole).
    void save();
    // Binds the template to report/<name>.pvr and saves it there.
    void saveAs(const QString &name);

private:
    void checkBand(int band) const;
    void checkObject(int band, int object) const;
    void remember();
    QRectF fitted(const QRectF &rect, int band) const;

    Template m_report;
    QString m_path;
    bool m_modified = false;
    QList<Template> m_undo;
};

// Paper sizes the page setup offers, upright, in millimetres.
std::optional<QSizeF> paperSize(const QString &paper);

} // namespace Report::Design
