/*
 * Tests the notepad window TF_Bqjl against the note file note.rtf in the test home. The tests
 * cover opening empty, loading and saving text runs with their formats, time stamps, whole-word
 * search, the style buttons, font changes, and files that cannot be read or written. The fixture
 * fixes the clock and maps the 宋体 family to Noto CJK fonts, so stamps, backup names and rendering
 * come out the same on each run. Helpers write and read the file through the Rtf module, so the
 * checks compare Rtf documents rather than bytes. Each test builds a fresh form, and open() calls
 * formActivate before showing it.
 */
#include "apppaths.h"
#include "clock.h"
#include "filesizelimit.h"
#include "fixture.h"
#include "rtf/rtf.h"
#include "tf_bqjl.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

class NotepadTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // Without a substitution the default family may not resolve on the test machine, and the
        // format and screenshot checks would depend on the installed fonts.
        QFont::insertSubstitutions(u"宋体"_s, {u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s});
        // The clock is fixed at 2024-03-10 09:14:00; it drives the stamp text and the backup name
        // checked below.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 14, 0)));
        m_form = std::make_unique<TF_Bqjl>();
    }
    void TearDown() override
    {
        m_form.reset();
        HomeTest::TearDown();
    }

    TF_Bqjl &open()
    {
        m_form->formActivate();
        m_form->show();
        return *m_form;
    }
    void close() { m_form->close(); }

    static QString notePath() { return AppPaths::path(u"note.rtf"_s); }
    static QByteArray noteBytes()
    {
        QFile file(notePath());
        // A missing or unreadable file gives empty bytes, so callers can compare without checking
        // for existence first.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeNote(const Rtf::Document &note)
    {
        QFile file(notePath());
        // The ASSERT returns only from this helper, not from the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Rtf::write(note));
    }
    static Rtf::Document storedNote() { return Rtf::read(noteBytes()); }

    // The note's text with the caret at `caret` and nothing selected.
    void setNote(const QString &text, int caret = 0)
    {
        // Applies one uniform format, 宋体 12 black, to the whole text, so any later difference in
        // format comes from the form.
        m_form->bqNote->setPlainText(text);
        QTextCharFormat format;
        format.setFontFamilies({u"宋体"_s});
        format.setFontPointSize(12);
        format.setForeground(QColor(Qt::black));
        QTextCursor cursor = m_form->bqNote->textCursor();
        cursor.select(QTextCursor::Document);
        cursor.setCharFormat(format);
        // The caret is placed after the formatting, so the select-all used for formatting is
        // dropped and nothing stays selected.
        cursor.setPosition(caret);
        m_form->bqNote->setTextCursor(cursor);
    }
    void select(int from, int to)
    {
        QTextCursor cursor = m_form->bqNote->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        m_form->bqNote->setTextCursor(cursor);
    }
    // The format of the character at `position`.
    QTextCharFormat formatAt(int position) const
    {
        // QTextCursor::charFormat gives the format of the character before the cursor, hence
        // position + 1; e.g. formatAt(0) reads the first character.
        QTextCursor cursor(m_form->bqNote->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    std::unique_ptr<TF_Bqjl> m_form;
};

// Sets only the family and size, leaving the other fields of Rtf::Format at their defaults.
Rtf::Format songti(double size = 12)
{
    Rtf::Format f;
    f.family = u"宋体"_s;
    f.pointSize = size;
    return f;
}

// Wraps the runs in a document with a single paragraph.
Rtf::Document noteOf(const QList<Rtf::Run> &runs)
{
    return Rtf::Document{{Rtf::Paragraph{runs}}};
}

// ---- Opening and closing ------------------------------------------------------------

TEST_F(NotepadTest, OpensEmptyInTheDefaultFormatAndCreatesTheFileAtClosing)
{
    TF_Bqjl &f = open();
    EXPECT_EQ(f.windowTitle(), u"便签记录"_s);
    EXPECT_EQ(f.bqNote->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f.bqNote->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f.btnSearch->text(), u"查找(F5)"_s);
    EXPECT_EQ((QStringList{f.btnJc->text(), f.btnXt->text(), f.btnXhx->text()}), (QStringList{u"B"_s, u"I"_s, u"U"_s}));
    QStringList labels;
    for (const QLabel *label : f.findChildren<QLabel *>())
        labels << label->text();
    for (const QString &text : {u"请输入要查找的文字信息："_s, u"字体"_s, u"大小"_s})
        EXPECT_TRUE(labels.contains(text)) << text.toStdString();
    EXPECT_EQ(f.fontSize->minimum(), 8);
    EXPECT_EQ(f.fontSize->maximum(), 36);
    EXPECT_EQ(f.fontColor->count(), 16);

    // Leftover search text must be cleared by the next activation, together with the font controls
    // being reset to 宋体, 12 and 黑色.
    f.tword->setText(u"left from before"_s);
    f.formActivate();
    EXPECT_TRUE(f.bqNote->document()->isEmpty());
    EXPECT_EQ(f.tword->text(), QString());
    EXPECT_EQ(f.fontSize->value(), 12);
    EXPECT_EQ(f.fontName->currentText(), u"宋体"_s);
    EXPECT_EQ(f.fontColor->currentText(), u"黑色"_s);
    // Opening alone writes nothing; the file appears only when the window closes.
    EXPECT_FALSE(QFile::exists(notePath()));

    // Esc closes, even from the note.
    QTest::keyClick(f.bqNote, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    ASSERT_TRUE(QFile::exists(notePath()));
    EXPECT_EQ(storedNote().plainText(), QString());
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

TEST_F(NotepadTest, LoadsTheNoteAndSavesWhatWasTypedWithItsFormats)
{
    Rtf::Format bold = songti();
    bold.bold = true;
    Rtf::Format red = songti(20);
    red.color = {255, 0, 0};
    red.family = u"Arial"_s;
    writeNote(Rtf::Document{{Rtf::Paragraph{{{u"进货"_s, bold}, {u" ok"_s, red}}}, Rtf::Paragraph{{{u"二"_s, songti()}}}}});

    TF_Bqjl &f = open();
    EXPECT_EQ(f.bqNote->toPlainText(), u"进货 ok\n二"_s);
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(3).fontPointSize(), 20);
    EXPECT_EQ(formatAt(3).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(3).fontFamilies().toStringList(), QStringList{u"Arial"_s});

    QTextCursor end = f.bqNote->textCursor();
    end.movePosition(QTextCursor::End);
    f.bqNote->setTextCursor(end);
    // The caret is at the end of "二", so the typed x takes that run's format and joins it instead
    // of starting a new run.
    QTest::keyClicks(f.bqNote, u"x"_s);
    close();
    EXPECT_EQ(storedNote(), (Rtf::Document{{Rtf::Paragraph{{{u"进货"_s, bold}, {u" ok"_s, red}}},
                                            Rtf::Paragraph{{{u"二x"_s, songti()}}}}}));
}

// ---- Stamps ---------------------------------------------------------------------------

TEST_F(NotepadTest, StampsGoInFrontNewestFirstAndTheRestKeepsItsFormat)
{
    Rtf::Format bold = songti(20);
    bold.bold = true;
    writeNote(noteOf({{u"旧的"_s, bold}}));
    TF_Bqjl &f = open();
    f.btnClock->click();
    Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 15, 30)));
    f.btnClock->click();
    // Each stamp is inserted at the very start, so the 09:15 stamp precedes the 09:14 one and no
    // separator is added.
    EXPECT_EQ(f.bqNote->toPlainText(), u"2024-03-10 09:152024-03-10 09:14旧的"_s);
    close();
    // The stamps are stored in the default 宋体 12 format, as a run separate from the bold 20-point
    // old text.
    EXPECT_EQ(storedNote(), noteOf({{u"2024-03-10 09:152024-03-10 09:14"_s, songti()}, {u"旧的"_s, bold}}));
}

// ---- Search ----------------------------------------------------------------------------

TEST_F(NotepadTest, SearchPutsTheCaretOnTheFirstWholeWordOrLeavesIt)
{
    struct Case
    {
        const char *name;
        QString note;
        QString word;
        int caret; // where the caret ends; it starts at 1
    };
    // E.g. in "a1abc abc2 abc", the abc inside "a1abc" follows the digit 1 and "abc2" is followed
    // by 2, so the first whole word starts at 11; Chinese neighbours, as in "有abc了", do not block
    // a match.
    const QList<Case> cases = {
        {"a word at the start", u"abc def"_s, u"abc"_s, 0},
        {"part of a word is no match", u"abc"_s, u"ab"_s, 1},
        {"case is ignored", u"abc"_s, u"ABC"_s, 0},
        {"inside a Chinese sentence", u"我买苹果了"_s, u"苹果"_s, 2},
        {"the search text is trimmed", u"x, abc"_s, u"  abc  "_s, 3},
        {"a part skipped for a later whole word", u"abcd abc"_s, u"abc"_s, 5},
        {"digits count as letters", u"a1abc abc2 abc"_s, u"abc"_s, 11},
        {"Chinese next to the word", u"有abc了"_s, u"ABC"_s, 1},
        {"on a later line", u"first\nsecond 苹果"_s, u"苹果"_s, 13},
        {"nothing to search", u"abc"_s, u"   "_s, 1},
    };
    TF_Bqjl &f = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setNote(c.note, 1);
        f.tword->setText(c.word);
        f.btnSearch->click();
        EXPECT_EQ(f.bqNote->textCursor().position(), c.caret);
        // A found word leaves only the caret at its start, with no text selected.
        EXPECT_FALSE(f.bqNote->textCursor().hasSelection());
    }
    // F5 searches too, from wherever the focus is; each search starts again
    // at the beginning.
    setNote(u"x abc abc"_s, 8);
    f.tword->setText(u"abc"_s);
    QTest::keyClick(f.tword, Qt::Key_F5);
    // The caret started at 8, after both matches, yet lands on 2, the first match from the
    // beginning.
    EXPECT_EQ(f.bqNote->textCursor().position(), 2);
    QTest::keyClick(f.bqNote, Qt::Key_F5);
    EXPECT_EQ(f.bqNote->textCursor().position(), 2);
}

// ---- Formatting --------------------------------------------------------------------------

TEST_F(NotepadTest, StyleButtonsRemoveAStyleOnlyWhenEveryCharacterHasIt)
{
    struct Case
    {
        const char *name;
        // A pointer to member lets one loop drive each of the three buttons on the same form.
        QPushButton *TF_Bqjl::*button;
        // Bold is counted as any weight of QFont::Bold or heavier.
        bool (*has)(const QTextCharFormat &);
    };
    const QList<Case> cases = {
        {"bold", &TF_Bqjl::btnJc, [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; }},
        {"italic", &TF_Bqjl::btnXt, [](const QTextCharFormat &f) { return f.fontItalic(); }},
        {"underline", &TF_Bqjl::btnXhx, [](const QTextCharFormat &f) { return f.fontUnderline(); }},
    };
    TF_Bqjl &f = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPushButton *button = f.*c.button;
        setNote(u"abcd"_s);
        const auto styled = [&] {
            QString marks;
            for (int i = 0; i < 4; ++i)
                marks += c.has(formatAt(i)) ? u'x' : u'.';
            return marks;
        };
        // Trace: 0–2 becomes "xx.."; 1–4 is mixed, so the style is added everywhere, giving
        // "xxxx"; 1–3 is all styled, so it is removed there, giving "x..x".
        select(0, 2);
        button->click();
        EXPECT_EQ(styled(), u"xx.."_s);
        select(1, 4); // partly styled: the style is added
        button->click();
        EXPECT_EQ(styled(), u"xxxx"_s);
        select(1, 3); // wholly styled: the style is removed
        button->click();
        EXPECT_EQ(styled(), u"x..x"_s);
        // The other styles stay.
        EXPECT_EQ(formatAt(0).fontPointSize(), 12);
    }
}

TEST_F(NotepadTest, FontSizeAndColourApplyToTheSelection)
{
    TF_Bqjl &f = open();
    setNote(u"abcd"_s);
    select(1, 3);
    // A new size applies on its own, while the colour and the family are applied through
    // fontColorChange and fontNameChange, which the test calls directly.
    f.fontSize->setValue(20);
    f.fontColor->setCurrentIndex(f.fontColor->findText(u"红色"_s));
    f.fontColorChange();
    f.fontName->setEditText(u"黑体"_s);
    f.fontNameChange();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const bool inside = i == 1 || i == 2;
        EXPECT_EQ(formatAt(i).fontPointSize(), inside ? 20 : 12);
        EXPECT_EQ(formatAt(i).foreground().color(), inside ? QColor(Qt::red) : QColor(Qt::black));
        EXPECT_EQ(formatAt(i).fontFamilies().toStringList().value(0), inside ? u"黑体"_s : u"宋体"_s);
    }
}

// ---- Files that cannot be read or written ------------------------------------------------

TEST_F(NotepadTest, AnUnreadableNoteIsNeverOverwritten)
{
    // The text has no closing brace, so the RTF reader fails with the incomplete-file message
    // expected below.
    const QByteArray corrupt = "{\\rtf1\\ansi 半截的便签";
    const QString expectedMessage = u"文件无法读取：\n"_s + QDir::toNativeSeparators(notePath())
        + u"（RTF文件不完整：文件在最外层的组结束之前就结束了）"_s;
    writeFile(u"note.rtf"_s, corrupt);

    // Nothing typed: the file stays as it was and nothing else is written.
    TF_Bqjl &f = open();
    EXPECT_EQ(m_messages.texts(), QStringList{expectedMessage});
    EXPECT_TRUE(f.bqNote->document()->isEmpty());
    close();
    EXPECT_EQ(noteBytes(), corrupt);
    // Closing without edits writes no file at all, and no backup either.
    EXPECT_EQ(QDir(home()).entryList({u"note.rtf*"_s}, QDir::Files), QStringList{u"note.rtf"_s});

    // Typed: the old bytes go to a dated backup, the new note to note.rtf.
    open();
    QTest::keyClicks(f.bqNote, u"new"_s);
    close();
    // The backup name is the note's name plus the fixed clock as yy_MM_dd_hh_mm_ss and .bak.
    const QString backup = u"note.rtf.24_03_10_09_14_00.bak"_s;
    EXPECT_EQ(QDir(home()).entryList({u"note.rtf*"_s}, QDir::Files), (QStringList{u"note.rtf"_s, backup}));
    QFile kept(AppPaths::path(backup));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), corrupt);
    EXPECT_EQ(storedNote().plainText(), u"new"_s);
}

TEST_F(NotepadTest, AFailedSaveShowsTheReasonAndLeavesTheOldNoteWhole)
{
    writeNote(noteOf({{u"原来的便签"_s, songti()}}));
    const QByteArray old = noteBytes();
    TF_Bqjl &f = open();
    QTest::keyClicks(f.bqNote, u"more text that makes the note larger"_s);
    {
        // The 16-byte limit holds only inside this block, so only the write done while closing
        // fails.
        FileSizeLimit limit(16);
        close();
    }
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_EQ(m_messages.texts().first(), u"文件无法写入：\n"_s + QDir::toNativeSeparators(notePath())
                                              + u"（写入不完整，磁盘可能已满）"_s);
    EXPECT_EQ(noteBytes(), old);
    // After the failed write the old bytes are intact and no other file matching note.rtf* is left
    // behind.
    EXPECT_EQ(QDir(home()).entryList({u"note.rtf*"_s}, QDir::Files), QStringList{u"note.rtf"_s});

    // An unreadable note renamed for its backup comes back when the new
    // note cannot be written.
    const QByteArray corrupt = "{\\rtf1 broken";
    writeFile(u"note.rtf"_s, corrupt);
    open();
    QTest::keyClicks(f.bqNote, u"typed over an unreadable note"_s);
    // Clears the read-failure message from opening, so only the save failure is counted.
    m_messages.clear();
    {
        FileSizeLimit limit(16);
        close();
    }
    EXPECT_EQ(m_messages.texts().size(), 1);
    EXPECT_EQ(noteBytes(), corrupt);
    // The unreadable note is back under its own name, and no .bak file remains.
    EXPECT_EQ(QDir(home()).entryList({u"note.rtf*"_s}, QDir::Files), QStringList{u"note.rtf"_s});
}

// ---- A look at it -------------------------------------------------------------------------

TEST_F(NotepadTest, Screenshot)
{
    Rtf::Format title = songti(16);
    title.bold = true;
    Rtf::Format red = songti();
    red.color = {255, 0, 0};
    red.underline = true;
    Rtf::Format italic = songti();
    italic.italic = true;
    Rtf::Format blue = songti(14);
    blue.color = {0, 0, 128};
    writeNote(Rtf::Document{{
        Rtf::Paragraph{{{u"本周待办"_s, title}}},
        Rtf::Paragraph{{{u"1. 周三前给永康五金批发部回电话，确认"_s, songti()}, {u"不锈钢合页"_s, red},
                        {u"的到货日期。"_s, songti()}}},
        Rtf::Paragraph{{{u"2. 盘点仓库的防水胶带，"_s, songti()}, {u"库存不足 20 卷时补货"_s, italic}}},
        Rtf::Paragraph{{{u"3. 月底前与西溪装饰核对应收款。"_s, blue}}},
    }});
    TF_Bqjl &f = open();
    f.btnClock->click();
    f.tword->setText(u"防水胶带"_s);
    f.btnSearch->click();
    // Captures the window after a stamp and a search, with the caret on 防水胶带.
    saveScreenshot(f, u"notepad"_s);
}

} // namespace
