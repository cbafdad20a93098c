/*
 * Keeps one rich-text note in a QTextEdit and moves it between that editor and note.rtf through
 * the Rtf model. loadNote parses the file and fill builds the document from its paragraphs and
 * runs; saveNote turns the document back into that model with toRtf and writes it whole.
 * formActivate must clear the editor and reset the format boxes before loadNote, because fill
 * inserts into whatever the document already holds. m_loaded records whether the last load found
 * no file, read it or failed, and saveNote uses it to decide whether a backup comes first. The
 * toolbar handlers merge one property into the selection, and showCaretFormat copies the caret's
 * format back into the boxes with their signals blocked.
 */
#include "tf_bqjl.h"

#include "apppaths.h"
#include "clock.h"
#include "errors.h"
#include "rtf/rtf.h"
#include "wholefile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Point size of a fresh note and of the time stamp, the value formActivate puts in the size box,
// and the fallback wherever a format has no point size of its own (fontPointSize() returns 0).
constexpr int defaultSize = 12;

// The standard colours of the colour box.
struct NamedColor
{
    // Only the label shown in the box; the QColor is stored as the item's data, which
    // fontColorChange reads and showCaretFormat searches with findData.
    QString name;
    QColor color;
};

// Built once, on the first call. Black must stay first: formActivate resets the box to index 0 to
// match the black foreground of defaultFormat.
const QList<NamedColor> &standardColors()
{
    static const QList<NamedColor> colors = {
        {u"黑色"_s, QColor(0, 0, 0)},         {u"褐红色"_s, QColor(128, 0, 0)},
        {u"绿色"_s, QColor(0, 128, 0)},       {u"橄榄色"_s, QColor(128, 128, 0)},
        {u"藏青色"_s, QColor(0, 0, 128)},     {u"紫色"_s, QColor(128, 0, 128)},
        {u"深青色"_s, QColor(0, 128, 128)},   {u"灰色"_s, QColor(128, 128, 128)},
        {u"银色"_s, QColor(192, 192, 192)},   {u"红色"_s, QColor(255, 0, 0)},
        {u"酸橙色"_s, QColor(0, 255, 0)},     {u"黄色"_s, QColor(255, 255, 0)},
        {u"蓝色"_s, QColor(0, 0, 255)},       {u"紫红色"_s, QColor(255, 0, 255)},
        {u"浅绿色"_s, QColor(0, 255, 255)},   {u"白色"_s, QColor(255, 255, 255)},
    };
    return colors;
}

QIcon swatch(const QColor &color)
{
    QPixmap picture(14, 14);
    picture.fill(color);
    QPainter painter(&picture);
    painter.setPen(Qt::darkGray);
    // With a one-pixel pen, drawRect(0, 0, 13, 13) outlines the last pixel row and column, so the
    // grey frame fills the 14-pixel square exactly.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(picture);
}

QPushButton *makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus); // the selection stays in the note
    return button;
}

// The format a note starts in and a time stamp is written in.
QTextCharFormat defaultFormat()
{
    // Every property is set, so the format is complete on its own: fill starts each run from it,
    // and a run that names no family keeps the default family.
    QTextCharFormat format;
    format.setFontFamilies({TF_Bqjl::defaultFamily()});
    format.setFontPointSize(defaultSize);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setForeground(QColor(Qt::black));
    return format;
}

QString familyOf(const QTextCharFormat &format, const QTextDocument &document)
{
    // Falls back to the document's default font (set in the constructor) when the format names no
    // family, so every run written to the file carries a family name.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document.defaultFont().family();
}

// ---- The note as our RTF model ---------------------------------------------

Rtf::Document toRtf(const QTextDocument &document)
{
    Rtf::Document result;
    // Each block becomes one paragraph, even an empty one, so blank lines survive a save and a
    // load.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Rtf::Paragraph paragraph;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            Rtf::Format format;
            format.family = familyOf(f, document);
            // An unset size reads as 0 and takes the document's default size instead; an explicit
            // 14 stays 14.
            format.pointSize = f.fontPointSize() > 0 ? f.fontPointSize() : document.defaultFont().pointSizeF();
            // Counts as bold only from QFont::Bold (700) upward, so text at DemiBold (600) is
            // saved as not bold.
            format.bold = f.fontWeight() >= QFont::Bold;
            format.italic = f.fontItalic();
            format.underline = f.fontUnderline();
            // Without a foreground brush the run keeps whatever colour Rtf::Format starts with.
            if (f.foreground().style() != Qt::NoBrush) {
                const QColor c = f.foreground().color();
                format.color = {c.red(), c.green(), c.blue()};
            }
            // An object in the text (a pasted picture) has no place in the
            // note's file.
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter);
            // A fragment that held only a picture becomes no run at all, while its paragraph is
            // still kept.
            if (!text.isEmpty())
                paragraph.runs.append(Rtf::Run{text, format});
        }
        result.paragraphs.append(paragraph);
    }
    return result;
}

void fill(QTextDocument &document, const Rtf::Document &note)
{
    // Precondition: the document is empty. formActivate clears it before loadNote, so fill builds
    // the whole note from the start.
    QTextCursor cursor(&document);
    bool first = true;
    for (const Rtf::Paragraph &paragraph : note.paragraphs) {
        // A new block goes before every paragraph except the first, so N paragraphs make exactly N
        // blocks, matching toRtf's one paragraph per block.
        if (!first)
            cursor.insertBlock();
        first = false;
        for (const Rtf::Run &run : paragraph.runs) {
            QTextCharFormat format = defaultFormat();
            if (!run.format.family.isEmpty())
                format.setFontFamilies({run.format.family});
            format.setFontPointSize(run.format.pointSize);
            format.setFontWeight(run.format.bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.format.italic);
            format.setFontUnderline(run.format.underline);
            // Every run gets an explicit colour, so text loaded from the file always has a
            // foreground brush when it is saved again.
            format.setForeground(QColor(run.format.color.red, run.format.color.green, run.format.color.blue));
            // insertText would turn a '\n' into a new paragraph; the model
            // has none in its runs, but a hostile file may.
            QString text = run.text;
            text.replace(u'\n', QChar::LineSeparator);
            text.replace(u'\r', QChar::LineSeparator);
            cursor.insertText(text, format);
        }
    }
}

bool isAsciiWordCharacter(QChar c)
{
    // Only ASCII letters and digits join a word, so Chinese characters, punctuation and '_' all
    // end one. For example, "ab" inside "中ab中" counts as a whole word.
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

} // namespace

TF_Bqjl::TF_Bqjl(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Bqjl"_s);
    setWindowTitle(u"便签记录"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(820, 560);

    tword = new QLineEdit;
    tword->setObjectName(u"tword"_s);
    tword->setMinimumWidth(140);
    btnSearch = makeButton(u"btnSearch"_s, u"查找(F5)"_s);
    btnClock = makeButton(u"btnClock"_s, u"时间"_s);
    btnClock->setToolTip(u"在便签最前面插入当前日期和时间"_s);
    fontName = new QFontComboBox;
    fontName->setObjectName(u"fontName"_s);
    fontName->setMinimumWidth(150);
    fontSize = new QSpinBox;
    fontSize->setObjectName(u"fontSize"_s);
    // setValue clamps to this range, so text at 40 points shows 36 in the box.
    fontSize->setRange(8, 36);
    btnJc = makeButton(u"btnJc"_s, u"B"_s);
    btnXt = makeButton(u"btnXt"_s, u"I"_s);
    btnXhx = makeButton(u"btnXhx"_s, u"U"_s);
    // The width of "WW" plus 12 pixels, measured in each button's own font, before that font is
    // made bold, italic or underlined.
    for (QPushButton *button : {btnJc, btnXt, btnXhx})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(u"WW"_s) + 12);
    QFont styled = btnJc->font();
    styled.setBold(true);
    btnJc->setFont(styled);
    styled = btnXt->font();
    styled.setItalic(true);
    btnXt->setFont(styled);
    styled = btnXhx->font();
    styled.setUnderline(true);
    btnXhx->setFont(styled);
    fontColor = new QComboBox;
    fontColor->setObjectName(u"fontColor"_s);
    for (const NamedColor &c : standardColors())
        fontColor->addItem(swatch(c.color), c.name, c.color);

    bqNote = new QTextEdit;
    bqNote->setObjectName(u"bqNote"_s);
    bqNote->setLineWrapMode(QTextEdit::NoWrap);
    bqNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bqNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont noteFont(defaultFamily());
    noteFont.setPointSize(defaultSize);
    // Fragments with no family or size of their own fall back to this font, both on screen and in
    // familyOf and toRtf.
    bqNote->document()->setDefaultFont(noteFont);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(u"请输入要查找的文字信息："_s));
    bar->addWidget(tword);
    bar->addWidget(btnSearch);
    bar->addSpacing(8);
    bar->addWidget(btnClock);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(u"字体"_s));
    bar->addWidget(fontName);
    bar->addWidget(new QLabel(u"大小"_s));
    bar->addWidget(fontSize);
    bar->addWidget(btnJc);
    bar->addWidget(btnXt);
    bar->addWidget(btnXhx);
    bar->addWidget(fontColor);
    bar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(bqNote, 1);

    // Wraps a member handler so it runs inside Errors::guard, the same path formClose and
    // formKeyDown use. An exception from any handler then goes through that one error path.
    auto guarded = [this](void (TF_Bqjl::*handler)()) {
        return [this, handler] { Errors::guard([&] { (this->*handler)(); }); };
    };
    connect(btnSearch, &QPushButton::clicked, this, guarded(&TF_Bqjl::btnSearchClick));
    connect(btnClock, &QPushButton::clicked, this, guarded(&TF_Bqjl::btnClockClick));
    connect(btnJc, &QPushButton::clicked, this, guarded(&TF_Bqjl::btnJcClick));
    connect(btnXt, &QPushButton::clicked, this, guarded(&TF_Bqjl::btnXtClick));
    connect(btnXhx, &QPushButton::clicked, this, guarded(&TF_Bqjl::btnXhxClick));
    // textActivated fires only when the user picks a family. Setting the edit text in code does
    // not reapply a font to the selection.
    connect(fontName, &QComboBox::textActivated, this, guarded(&TF_Bqjl::fontNameChange));
    // valueChanged also fires on setValue, which is why formActivate and showCaretFormat block
    // this box first. Without the block, moving the caret onto 10-point text would apply 10 points
    // to the selection.
    connect(fontSize, &QSpinBox::valueChanged, this, guarded(&TF_Bqjl::fontSizeChange));
    connect(fontColor, &QComboBox::activated, this, guarded(&TF_Bqjl::fontColorChange));
    connect(bqNote, &QTextEdit::currentCharFormatChanged, this, [this] { showCaretFormat(); });
}

QString TF_Bqjl::notePath()
{
    return AppPaths::path(u"note.rtf"_s);
}

QString TF_Bqjl::defaultFamily()
{
    return u"宋体"_s;
}

void TF_Bqjl::formActivate()
{
    // Clearing comes first because fill inserts into the existing document, and the boxes are
    // reset with their signals blocked so that no format is applied to the empty note.
    bqNote->clear();
    {
        const QSignalBlocker blockSize(fontSize);
        const QSignalBlocker blockName(fontName);
        const QSignalBlocker blockColor(fontColor);
        fontSize->setValue(defaultSize);
        fontName->setEditText(defaultFamily());
        fontColor->setCurrentIndex(0);
    }
    // Gives a missing or unreadable note its default typing format, since in both cases fill puts
    // nothing into the document.
    bqNote->setCurrentCharFormat(defaultFormat());
    loadNote();
    tword->clear();
    bqNote->setFocus();
}

void TF_Bqjl::loadNote()
{
    // Stays Missing when no file exists, so saveNote then writes a new file without a backup.
    m_loaded = Loaded::Missing;
    const QString path = notePath();
    if (QFileInfo::exists(path)) {
        try {
            QFile file(path);
            // Turns an open failure into an Rtf::Error, so it takes the same catch path as a parse
            // error.
            if (!file.open(QIODevice::ReadOnly))
                throw Rtf::Error(file.errorString());
            const Rtf::Document note = Rtf::read(file.readAll());
            fill(*bqNote->document(), note);
            m_loaded = Loaded::Read;
        } catch (const Rtf::Error &error) {
            m_loaded = Loaded::Failed;
            // The note opens empty in its default format, whatever had been inserted before the
            // error.
            bqNote->clear();
            bqNote->setCurrentCharFormat(defaultFormat());
            Errors::handle(std::make_exception_ptr(std::runtime_error(
                (u"文件无法读取：\n"_s + QDir::toNativeSeparators(path) + u"（"_s + error.reason() + u"）"_s)
                    .toStdString())));
        }
    }
    // Puts the caret at the start and drops the undo history, so the user cannot undo the loading
    // itself.
    QTextCursor start(bqNote->document());
    bqNote->setTextCursor(start);
    bqNote->document()->clearUndoRedoStacks();
    // Needed by saveNote: after a failed load it writes only if the user has changed the note
    // since this point.
    bqNote->document()->setModified(false);
    showCaretFormat();
}

void TF_Bqjl::formClose()
{
    // A failure to rename or write is reported through Errors::guard rather than thrown out of the
    // closing window.
    Errors::guard([this] { saveNote(); });
}

void TF_Bqjl::saveNote()
{
    const QString path = notePath();
    QString backup;
    // In the Missing and Read states the note is written at every close, even when it is
    // unchanged.
    if (m_loaded == Loaded::Failed) {
        // The file holds a note we could not read: keep it, under another
        // name, and only when there is something of ours to put in its place.
        if (!bqNote->document()->isModified())
            return;
        QFile old(path);
        if (old.exists()) {
            backup = path + u'.' + Clock::now().toString(u"yy_MM_dd_HH_mm_ss"_s) + u".bak"_s;
            // If the rename fails, the method throws before anything is written, so the unreadable
            // file stays untouched under its own name.
            if (!old.rename(backup))
                throw std::runtime_error((u"文件无法改名：\n"_s + QDir::toNativeSeparators(path) + u"（"_s
                                          + old.errorString() + u"）"_s)
                                             .toStdString());
        }
    }
    const QByteArray bytes = Rtf::write(toRtf(*bqNote->document()), defaultFamily());
    // An empty reason means the write succeeded; any text is the failure's reason.
    const QString reason = WholeFile::write(path, bytes);
    if (!reason.isEmpty()) {
        // The unreadable note goes back where it was.
        if (!backup.isEmpty())
            QFile::rename(backup, path);
        throw std::runtime_error(
            (u"文件无法写入：\n"_s + QDir::toNativeSeparators(path) + u"（"_s + reason + u"）"_s).toStdString());
    }
    // From now on the file holds our note, so a later save in the same opening overwrites it
    // without another backup.
    m_loaded = Loaded::Read;
    bqNote->document()->setModified(false);
}

bool TF_Bqjl::formKeyDown(QKeyEvent *event)
{
    // Only F5 with no modifier is taken. Shift+F5 and others return false.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        Errors::guard([this] { btnSearchClick(); });
        return true;
    }
    return false;
}

void TF_Bqjl::btnClockClick()
{
    // A separate cursor at position 0, so the stamp always goes at the very start whatever is
    // selected. Nothing follows the stamp, so it runs straight into the first line's text.
    QTextCursor cursor(bqNote->document());
    cursor.setPosition(0);
    cursor.insertText(Clock::now().toString(u"yyyy-MM-dd HH:mm"_s), defaultFormat());
}

template<class Test>
bool TF_Bqjl::selectionHas(Test test) const
{
    // With no selection, charFormat() is the caret's format, the format that typing would use.
    const QTextCursor cursor = bqNote->textCursor();
    if (!cursor.hasSelection())
        return test(cursor.charFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument *document = bqNote->document();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Skips fragments wholly outside the selection. With a selection from 5 to 10, a
            // fragment at 3 of length 2 ends at 5 and is skipped, while one at 9 of length 4
            // overlaps and is tested.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            if (!test(fragment.charFormat()))
                return false;
        }
    }
    return true;
}

void TF_Bqjl::applyToSelection(const QTextCharFormat &format)
{
    // Merges only the properties set in format, so the other properties of the affected text stay.
    // Focus returns to the note because the boxes can take it.
    bqNote->mergeCurrentCharFormat(format);
    bqNote->setFocus();
}

void TF_Bqjl::btnJcClick()
{
    // Toggles as a whole: only a selection that is bold throughout becomes normal. A half-bold
    // selection becomes bold throughout.
    const bool all = selectionHas([](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; });
    QTextCharFormat format;
    format.setFontWeight(all ? QFont::Normal : QFont::Bold);
    applyToSelection(format);
}

void TF_Bqjl::btnXtClick()
{
    const bool all = selectionHas([](const QTextCharFormat &f) { return f.fontItalic(); });
    QTextCharFormat format;
    format.setFontItalic(!all);
    applyToSelection(format);
}

void TF_Bqjl::btnXhxClick()
{
    const bool all = selectionHas([](const QTextCharFormat &f) { return f.fontUnderline(); });
    QTextCharFormat format;
    format.setFontUnderline(!all);
    applyToSelection(format);
}

void TF_Bqjl::fontNameChange()
{
    // A blank or whitespace-only family is ignored rather than applied.
    const QString family = fontName->currentText().trimmed();
    if (family.isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamilies({family});
    applyToSelection(format);
}

void TF_Bqjl::fontSizeChange()
{
    QTextCharFormat format;
    format.setFontPointSize(fontSize->value());
    applyToSelection(format);
}

void TF_Bqjl::fontColorChange()
{
    QTextCharFormat format;
    format.setForeground(fontColor->currentData().value<QColor>());
    applyToSelection(format);
}

void TF_Bqjl::btnSearchClick()
{
    // Each search starts from the beginning and matches case-insensitively, so pressing F5 again
    // finds the same first match.
    const QString word = tword->text().trimmed();
    if (word.isEmpty())
        return;
    // Whole words by ASCII letters and digits only: Qt's FindWholeWords
    // counts Chinese characters as letters, so it would never find a word
    // inside a Chinese sentence. toPlainText keeps one character per
    // document position (paragraph and line breaks become '\n').
    const QString text = bqNote->toPlainText();
    qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        const qsizetype after = at + word.size();
        // For "ab" in "cab ab", the match at 1 follows the ASCII letter 'c' and is skipped. The
        // next match at 4 follows a space and ends the text, so it is taken.
        const bool wholeBefore = at == 0 || !isAsciiWordCharacter(text.at(at - 1));
        const bool wholeAfter = after >= text.size() || !isAsciiWordCharacter(text.at(after));
        if (wholeBefore && wholeAfter)
            break;
        at = text.indexOf(word, at + 1, Qt::CaseInsensitive);
    }
    if (at < 0)
        return; // nothing found: the caret stays where it was
    QTextCursor cursor = bqNote->textCursor();
    // The caret goes to the start of the match without selecting it. The plain-text index is a
    // document position because toPlainText keeps one character per position.
    cursor.setPosition(int(at));
    bqNote->setTextCursor(cursor);
    bqNote->setFocus();
}

// The boxes show the format at the caret, so that choosing a size or font
// that differs from the caret's is always a change.
void TF_Bqjl::showCaretFormat()
{
    const QTextCharFormat format = bqNote->currentCharFormat();
    const QSignalBlocker blockSize(fontSize);
    const QSignalBlocker blockName(fontName);
    const QSignalBlocker blockColor(fontColor);
    // A size of 10.5 shows as 11, and an unset size shows defaultSize.
    const double size = format.fontPointSize() > 0 ? format.fontPointSize() : defaultSize;
    fontSize->setValue(qRound(size));
    fontName->setEditText(familyOf(format, *bqNote->document()));
    const QColor color = format.foreground().style() != Qt::NoBrush ? format.foreground().color() : Qt::black;
    // A colour that is not one of the standard ones leaves the box on its previous item.
    const int index = fontColor->findData(color);
    if (index >= 0)
        fontColor->setCurrentIndex(index);
}
