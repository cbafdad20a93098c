// Where the file dialogs start and what they offer: filters given in the
// two-part form shown as Qt filters, and the folder the operator last used
// for the kind of file, else the documents folder.

#include "dialogs.h"
#include "fixture.h"
#include "qtdialogs.h"
#include "services/session.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString partsExcel = u"(*.xlsx)|*.xlsx|(*.xls)|*.xls"_s;
const QString partsPictures = u"(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png"_s;

// Computes the fallback start folder the same way the expectations need it: the writable documents
// location if it exists as a folder, otherwise the home path, so the tests also hold on machines
// with no documents folder.
QString documents()
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !d.isEmpty() && QFileInfo(d).isDir() ? d : QDir::homePath();
}

class FileDialogsTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // Copies the whole session state before logging in, so TearDown can put back the operator
        // and account set that other tests expect.
        m_saved = Session::state();
        // Every test runs as admin in jxc.db unless it calls loginAs itself.
        loginAs(u"jxc.db"_s, u"admin"_s);
    }
    void TearDown() override
    {
        Session::state() = m_saved;
        HomeTest::TearDown();
    }
    static void loginAs(const QString &set, const QString &name)
    {
        Session::state().curDbFileName = set;
        Session::state().curOperatorName = name;
    }
    // Builds the folder under the fixture's home() and creates it, so remembered folders point at
    // real directories, since lastFolder drops folders that no longer exist.
    QString folder(const QString &relative)
    {
        const QString path = home() + u'/' + relative;
        QDir().mkpath(path);
        return path;
    }
    Session::State m_saved;
};

// Each case checks two results from the same input: the Qt filter text and the kind, which keys
// the remembered folder. Two parts, as in the spreadsheet case, give three Qt filters, with a
// combined filter of every pattern first. One part gives a single filter. In the case with words,
// the combined filter takes the last part's label, and the kind joins the parts' kinds with a
// comma.
TEST(FileFilters, TwoPartFiltersBecomeQtFilters)
{
    struct Case
    {
        const char *name;
        QString given;
        QString shown;
        QString kind;
    };
    const Case cases[] = {
        {"spreadsheets", partsExcel,
         u"Excel 文件 (*.xlsx *.xls);;Excel 文件 (*.xlsx);;Excel 文件 (*.xls)"_s, u"excel"_s},
        {"one part of pictures", partsPictures, u"图片文件 (*.bmp *.jpg *.png)"_s, u"picture"_s},
        {"parts with words", u"文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"_s,
         u"所有文件 (*.txt *.*);;文本文件 (*.txt);;所有文件 (*.*)"_s, u"txt,*"_s},
        {"one part of one type", u"(*.pdf)|*.pdf"_s, u"PDF 文件 (*.pdf)"_s, u"pdf"_s},
        {"a Qt filter stays", u"Excel表格 (*.xlsx)"_s, u"Excel表格 (*.xlsx)"_s, u"excel"_s},
        {"Qt filters stay", u"JPEG 图片 (*.jpg *.jpeg);;PNG (*.png)"_s,
         u"JPEG 图片 (*.jpg *.jpeg);;PNG (*.png)"_s, u"picture"_s},
        {"a trailing bar is no part", u"(*.rtf)|*.rtf|"_s, u"RTF 文件 (*.rtf)"_s, u"rtf"_s},
        {"none", QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        // Streaming c.name into the expectation makes a failure report which case broke.
        EXPECT_EQ(Dialogs::qtFilter(c.given), c.shown) << c.name;
        EXPECT_EQ(Dialogs::fileKind(c.given), c.kind) << c.name;
    }
}

TEST_F(FileDialogsTest, EachOperatorAndKindKeepsItsLastFolder)
{
    const QString sheets = folder(u"表格"_s);
    const QString pictures = folder(u"图片"_s);
    Dialogs::rememberFolder(u"excel"_s, sheets);
    Dialogs::rememberFolder(u"picture"_s, pictures);
    EXPECT_EQ(Dialogs::lastFolder(u"excel"_s), sheets);
    EXPECT_EQ(Dialogs::lastFolder(u"picture"_s), pictures);
    // A kind never remembered yields an empty string, not documents; the fallback to documents
    // belongs to startPath alone.
    EXPECT_EQ(Dialogs::lastFolder(u"pdf"_s), QString());

    // Another operator, or the same name in another account set, starts afresh.
    loginAs(u"jxc.db"_s, u"李四"_s);
    EXPECT_EQ(Dialogs::lastFolder(u"excel"_s), QString());
    loginAs(u"jxc_100002.db"_s, u"admin"_s);
    EXPECT_EQ(Dialogs::lastFolder(u"excel"_s), QString());

    // A folder removed since is forgotten.
    loginAs(u"jxc.db"_s, u"admin"_s);
    // Removing one kind's folder forgets only that kind; the excel entry below survives.
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    EXPECT_EQ(Dialogs::lastFolder(u"picture"_s), QString());
    EXPECT_EQ(Dialogs::lastFolder(u"excel"_s), sheets);
}

// The precedence is the caller's existing folder, then the kind's last folder, then documents. A
// bare file name is joined to whichever folder wins.
TEST_F(FileDialogsTest, StartPathIsTheCallersFolderElseTheLastElseDocuments)
{
    const QString sheets = folder(u"表格"_s);
    const QString other = folder(u"其他"_s);
    struct Case
    {
        const char *name;
        bool remembered; // excel's last folder is `sheets`
        QString dir;
        QString start;
    };
    // A path in the home folder or in a missing folder is treated like a bare name. For example,
    // home/报表.xlsx with excel kept at sheets starts at sheets/报表.xlsx.
    const Case cases[] = {
        {"nothing given, nothing kept", false, QString(), documents()},
        {"nothing given", true, QString(), sheets},
        {"a folder given", true, other, other},
        {"a file name alone", true, u"报表.xlsx"_s, sheets + u"/报表.xlsx"_s},
        {"a file name alone, nothing kept", false, u"报表.xlsx"_s, documents() + u"/报表.xlsx"_s},
        {"a name in the home folder", true, QDir::home().filePath(u"报表.xlsx"_s), sheets + u"/报表.xlsx"_s},
        {"a name in a folder of the caller", true, other + u"/报表.xlsx"_s, other + u"/报表.xlsx"_s},
        {"a name in a folder that is gone", true, home() + u"/没有/报表.xlsx"_s, sheets + u"/报表.xlsx"_s},
    };
    for (const Case &c : cases) {
        // Deleting folders.ini under home() between cases means a case with remembered false sees
        // nothing kept from the case before.
        QFile::remove(home() + u"/folders.ini"_s);
        if (c.remembered)
            Dialogs::rememberFolder(u"excel"_s, sheets);
        EXPECT_EQ(Dialogs::startPath(u"excel"_s, c.dir), c.start) << c.name;
    }
}

TEST_F(FileDialogsTest, TheServiceStartsWhereTheKindWasLastTakenAndRemembersIt)
{
    const QString sheets = folder(u"表格"_s);
    const QString exports = folder(u"导出"_s);
    // Queued answers are handed out one per dialog call, in order. An empty string stands for the
    // operator cancelling.
    m_files.queue(sheets + u"/商品.xlsx"_s);
    m_files.queue(QString()); // cancelled: remembers nothing
    m_files.queue(exports + u"/列表.xlsx"_s);
    m_files.queue(QString());
    m_files.queue(QString());

    // Calling through the FileDialogService reference tests the shared behaviour: start folder,
    // filter conversion and remembering.
    Dialogs::FileDialogService &files = m_files;
    files.openFileName({}, {}, partsExcel);
    files.openFileName({}, {}, partsExcel);
    files.saveFileName(u"导出Excel表格"_s, {}, u"Excel表格 (*.xlsx)"_s);
    files.openFileName({}, {}, partsExcel);
    files.openFileName(u"打开"_s, {}, partsPictures);

    const QList<Dialogs::FileRequest> &shown = m_files.requests();
    ASSERT_EQ(shown.size(), 5);
    // Trace: first open has nothing kept, so it starts at documents and remembers sheets; the
    // cancel keeps sheets; the save starts at sheets and remembers exports; the next open starts
    // there; pictures were never taken, so documents.
    EXPECT_EQ(shown[0].start, documents());
    EXPECT_EQ(shown[0].filter.section(u";;"_s, 0, 0), u"Excel 文件 (*.xlsx *.xls)"_s);
    EXPECT_EQ(shown[1].start, sheets);
    EXPECT_EQ(shown[2].start, sheets);
    EXPECT_EQ(shown[2].filter, u"Excel表格 (*.xlsx)"_s);
    EXPECT_EQ(shown[3].start, exports); // spreadsheets in and out are one kind
    EXPECT_EQ(shown[4].start, documents());
    EXPECT_EQ(shown[4].filter, u"图片文件 (*.bmp *.jpg *.png)"_s);
}

TEST_F(FileDialogsTest, TheDesktopDialogShowsTheFiltersAndTheStartFolder)
{
    const QString sheets = folder(u"表格"_s);
    const QString chosen = sheets + u"/商品.xlsx"_s;
    // Creates an empty file, so the open dialog has an existing file to select and accept.
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Dialogs::rememberFolder(u"excel"_s, sheets);

    QtFileDialogs files;
    QStringList filters;
    QString directory;
    // openFileName blocks in the modal dialog. The zero-delay timer fires inside that loop to read
    // the dialog's state and then close it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        saveScreenshot(*dialog, u"file_dialog_excel_filters"_s);
        dialog->selectFile(chosen);
        // accept is reached through the meta-object system because QFileDialog declares it
        // protected.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(files.openFileName({}, {}, partsExcel), chosen);
    EXPECT_EQ(filters, (QStringList{u"Excel 文件 (*.xlsx *.xls)"_s, u"Excel 文件 (*.xlsx)"_s,
                                    u"Excel 文件 (*.xls)"_s}));
    EXPECT_EQ(directory, sheets);

    // A save suggests its name in the folder kept for the kind.
    QString selected;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        directory = dialog->directory().absolutePath();
        // The first selected file is the name the save suggests, already moved from home into the
        // remembered folder.
        selected = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    // Rejecting the dialog makes saveFileName return an empty string.
    EXPECT_EQ(files.saveFileName(u"导出Excel表格"_s, QDir::home().filePath(u"报表.xlsx"_s),
                                 u"Excel表格 (*.xlsx)"_s),
              QString());
    EXPECT_EQ(directory, sheets);
    EXPECT_EQ(selected, sheets + u"/报表.xlsx"_s);
}

} // namespace
