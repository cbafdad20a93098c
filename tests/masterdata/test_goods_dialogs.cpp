/*
 * Exercises the goods dialogs and GoodsPictures. The dialogs are the extra unit, barcode,
 * ingredient, picture capture and picture viewer. FakeEditor implements GoodsEditorContext with
 * settable fields, so each dialog reads the goods code, base unit, barcode and prices from it.
 * FakeCamera is installed through setCameraFactory, and its flags decide whether a camera is
 * present and whether a capture succeeds. SetUp seeds two goods, a unit and one staged unit row.
 * TearDown removes the camera factory, clears the registered forms and resets the session.
 */
#include "apppaths.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "fixture.h"
#include "formregistry.h"
#include "goodsdialogs.h"
#include "goodspictures.h"
#include "masterdata.h"
#include "modalscript.h"
#include "services/session.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;
using GoodsParts::Mode;

class FakeEditor : public GoodsEditorContext
{
public:
    // -1 matches the g_sn of the unit row staged in SetUp, so the add-mode unit dialog sees that
    // row.
    QString sn = u"-1"_s;
    QString baseUnit = u"个"_s;
    QString code;
    // Proposed unit prices scale these by the conversion factor: with factor 12, purchase 2.5
    // gives 30 and the first level price 3.5 gives 42.
    double purchase = 2.5;
    double sale = 4;
    std::array<double, 5> levels{3.5, 3.4, 3.3, 3.2, 3.1};

    QString goodsSN() const override { return sn; }
    QString unit() const override { return baseUnit; }
    QString barcode() const override { return code; }
    double purchasePrice() const override { return purchase; }
    double salePrice() const override { return sale; }
    std::array<double, 5> levelPrices() const override { return levels; }
};

class FakeCamera : public Camera
{
public:
    bool present = true;
    bool gives = true;
    bool isAvailable() const override { return present; }
    // Delivers one frame at once to onFrame when a handler is set.
    void start() override
    {
        if (onFrame)
            onFrame(frame());
    }
    void stop() override {}
    // With gives false the capture yields nothing, which the dialog reports with a message.
    std::optional<QImage> capture() override
    {
        if (!gives)
            return std::nullopt;
        return frame();
    }
    // A 160×120 image with a rectangle drawn in, so its JPEG is well over the 100 bytes the
    // capture test asserts.
    static QImage frame()
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QPainter p(&image);
        p.fillRect(40, 30, 80, 60, Qt::yellow);
        return image;
    }
};

class GoodsDialogsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::state() = {};
        Session::state().curOperatorName = u"张三"_s;
        Session::state().paramMoneyDecimals = 2;
        Session::state().paramQtyDecimals = 2;
        MasterData::registerForms();
        // G1 holds barcode 690001 and G2 holds 690004, which the barcode test uses as taken codes.
        // 箱 exists as a unit, and one row stages 箱 with factor 6 by another operator.
        run({u"insert into jxc_goods (g_sn,g_name,dw_name,g_sptm,g_kc) values ('G1','笔','个','690001',3)"_s,
             u"insert into jxc_goods (g_sn,g_name,dw_name,g_sptm) values ('G2','纸','张','690004')"_s,
             u"insert into jxc_dw (dw_sn,dw_name) values ('100003','箱')"_s,
             u"insert into jxc_goodsdwtmp (g_sn,dw_name,g_sptm,g_zhxs,a_name) values ('-1','箱','',6,'李四')"_s});
    }
    void TearDown() override
    {
        // The factory is cleared so no later test builds a camera from this test's lambda.
        setCameraFactory({});
        FormRegistry::instance().clear();
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    static void run(const QStringList &statements)
    {
        // All seed statements commit together in one transaction.
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql);
        tx.commit();
    }

    template<class T>
    static T *form(const QString &key)
    {
        return FormRegistry::instance().form<T>(key);
    }
};

TEST_F(GoodsDialogsTest, UnitDialogProposesPricesInTheAddEditorOnlyAndStoresTheRow)
{
    FakeEditor editor;
    auto *dw = form<TF_Spxxgl_Dw>(u"TF_Spxxgl_Dw"_s);
    dw->setContext(&editor, Mode::Add);
    dw->formActivate();
    auto *units = dw->findChild<QComboBox *>(u"ComDw"_s);
    // The first item opens the unit picker, and no unit is selected yet.
    EXPECT_EQ(units->itemText(0), u"增加新单位..."_s);
    EXPECT_EQ(units->currentIndex(), -1);
    auto *factor = dw->findChild<NumberEdit *>(u"g_zhxs"_s);
    EXPECT_EQ(factor->value(), 1);
    factor->setValue(12);
    // The changed signal is emitted explicitly so the price proposal runs for factor 12.
    emit factor->changed(12);
    // 12 × 2.5 = 30 for purchase and 12 × 3.5 = 42 for the first sale level.
    EXPECT_EQ(dw->findChild<NumberEdit *>(u"g_jj"_s)->value(), 30);
    EXPECT_EQ(dw->findChild<NumberEdit *>(u"g_sj1"_s)->value(), 42);
    saveScreenshot(*dw, u"goods_unit"_s);

    // Refusals keep the dialog's entry; the base unit comes first.
    EXPECT_FALSE(dw->saveValue());
    units->setCurrentIndex(units->findText(u"个"_s));
    // The base unit is added to the list if missing, so the save can reach the base-unit refusal.
    if (units->currentIndex() < 0) {
        units->addItem(u"个"_s);
        units->setCurrentIndex(units->count() - 1);
    }
    EXPECT_FALSE(dw->saveValue());
    units->setCurrentIndex(units->findText(u"箱"_s));
    factor->setValue(12);
    EXPECT_TRUE(dw->saveValue()); // another operator's staged 箱 does not block
    EXPECT_EQ(m_messages.texts(), (QStringList{u"商品单位必须填写！"_s, u"辅助单位不能与主单位重复！"_s}));
    // Purchase, cost and two further prices were all proposed as 30, and the factor as 12. The row
    // is found through savedId().
    EXPECT_EQ(Db::getSqlValue(u"select g_jj||'|'||g_cbj||'|'||g_scjj||'|'||g_pjjj||'|'||g_zhxs from jxc_goodsdwtmp where id=?"_s,
                              {dw->savedId()}),
              u"30.0|30.0|30.0|30.0|12.0"_s);

    // In the modify editor nothing is proposed.
    editor.sn = u"G1"_s;
    editor.code = u"690001"_s;
    // Add2 with a real goods code proposes nothing, so the purchase price stays 0 after the same
    // factor change.
    dw->setContext(&editor, Mode::Add2);
    dw->formActivate();
    emit factor->changed(12);
    EXPECT_EQ(dw->findChild<NumberEdit *>(u"g_jj"_s)->value(), 0);

    // Modify mode shows the row.
    dw->setContext(&editor, Mode::Modi, dw->savedId());
    dw->formActivate();
    EXPECT_EQ(units->currentText(), u"箱"_s);
    EXPECT_EQ(factor->value(), 12);
}

TEST_F(GoodsDialogsTest, NewUnitItemOpensTheUnitPickerWhichWritesNothingBack)
{
    FakeEditor editor;
    auto *dw = form<TF_Spxxgl_Dw>(u"TF_Spxxgl_Dw"_s);
    dw->setContext(&editor, Mode::Add);
    dw->formActivate();
    auto *units = dw->findChild<QComboBox *>(u"ComDw"_s);
    ModalScript script({{u"TF_Dwgl"_s, [](QWidget *w) {
        saveScreenshot(*w, u"lookup_units_from_unit_dialog"_s);
        static_cast<QDialog *>(w)->findChild<QPushButton *>(u"btnOK"_s)->click();
    }}});
    // Activating item 0 opens the TF_Dwgl picker modally. OK there still leaves no unit selected.
    emit units->activated(0);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(units->currentIndex(), -1);
}

TEST_F(GoodsDialogsTest, BarcodeDialogRefusesAndWrites)
{
    FakeEditor editor;
    editor.sn = u"G1"_s;
    editor.code = u"690001"_s;
    auto *tm = form<TF_Spxxgl_Tm>(u"TF_Spxxgl_Tm"_s);
    tm->setContext(&editor, Mode::Add2);
    tm->formActivate();
    saveScreenshot(*tm, u"goods_barcode"_s);
    auto *box = tm->findChild<QLineEdit *>(u"g_sptm"_s);
    EXPECT_EQ(box->maxLength(), 32);
    // A blank entry is refused as empty. 690004 belongs to G2 and 690001 to G1 itself, and both
    // are refused as already existing.
    for (const QString &typed : {u" "_s, u"690004"_s, u"690001"_s}) {
        box->setText(typed);
        EXPECT_FALSE(tm->saveValue());
    }
    EXPECT_EQ(m_messages.texts(), (QStringList{u"商品条码不能为空！"_s, u"您添加的商品条码已经存在，不能重复添加！"_s,
                                               u"您添加的商品条码已经存在，不能重复添加！"_s}));
    box->setText(u"777"_s);
    EXPECT_TRUE(tm->saveValue());
    // Modi2 with the saved id shows the barcode just stored.
    tm->setContext(&editor, Mode::Modi2, tm->savedId());
    tm->formActivate();
    EXPECT_EQ(box->text(), u"777"_s);
}

TEST_F(GoodsDialogsTest, IngredientDialogShowsTheGoodsAndItsQuantity)
{
    auto *sele = form<TF_Spxxgl_Sele>(u"TF_Spxxgl_Sele"_s);
    // A goods listed as its own ingredient is refused with a message.
    sele->setIngredient(u"G1"_s, u"G1"_s);
    sele->formActivate();
    EXPECT_EQ(sele->windowTitle(), u"添加配料"_s);
    EXPECT_EQ(sele->findChild<QLabel *>(u"gname"_s)->text(), u"笔"_s);
    EXPECT_EQ(sele->findChild<NumberEdit *>(u"tsl"_s)->value(), 1);
    saveScreenshot(*sele, u"goods_ingredient"_s);
    EXPECT_FALSE(sele->saveValue());
    EXPECT_EQ(m_messages.texts(), QStringList{u"该配料信息不能加入！"_s});

    sele->setIngredient(u"G1"_s, u"G2"_s);
    sele->formActivate();
    sele->findChild<NumberEdit *>(u"tsl"_s)->setValue(0.5);
    EXPECT_TRUE(sele->saveValue());
    // The id of the ingredient line just stored, used to open it for modification.
    const qint64 line = Db::getSqlValue(u"select id from jxc_plxx where g_sn='G1'"_s).toLongLong();

    sele->setIngredient(u"G1"_s, u"G2"_s, line);
    sele->formActivate();
    EXPECT_EQ(sele->windowTitle(), u"修改配料"_s);
    EXPECT_EQ(sele->findChild<NumberEdit *>(u"tsl"_s)->value(), 0.5);
    // The value is shown with the session's 2 quantity decimals.
    EXPECT_EQ(sele->findChild<NumberEdit *>(u"tsl"_s)->text(), u"0.50"_s);
}

TEST_F(GoodsDialogsTest, SavePicConvertsToJpegAndCopiesJpegAsItIs)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString dir = QDir(home()).filePath(u"src"_s);
    QDir().mkpath(dir);
    // Qt reads GIF but does not write it: a one-pixel GIF by hand.
    writeFile(u"src/a.GIF"_s, QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b"));
    // Each source is named with an upper-case extension. Whatever the input format, the stored
    // file starts with the JPEG start-of-image marker.
    for (const char *format : {"png", "gif", "bmp"}) {
        const QString source = dir + u"/a."_s + QString::fromLatin1(format).toUpper();
        if (QByteArray(format) != "gif") {
            ASSERT_TRUE(image.save(source, format)) << format;
        }
        const QString stored = GoodsPictures::savePic(source, u"G1.jpg"_s);
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << format;
        EXPECT_TRUE(file.read(2).startsWith("\xFF\xD8")) << format;
    }
    // No jxc.bmp is left in the picture folder after the conversions.
    EXPECT_FALSE(QFileInfo::exists(GoodsPictures::path(u"jxc.bmp"_s)));

    // Bytes starting with the JPEG marker but not a decodable image: the stored copy equals them
    // byte for byte, so a .jpg source is copied, not decoded.
    const QByteArray jpeg = "\xFF\xD8\xFF\xE0 not really decoded";
    writeFile(u"src/b.jpg"_s, jpeg);
    QFile stored(GoodsPictures::savePic(QDir(home()).filePath(u"src/b.jpg"_s), u"G2.jpg"_s));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), jpeg);

    writeFile(u"src/c.txt"_s, "text");
    // A file that is not an image gives an empty path, and nothing is stored under the target
    // name.
    EXPECT_EQ(GoodsPictures::savePic(QDir(home()).filePath(u"src/c.txt"_s), u"G3.jpg"_s), u""_s);
    EXPECT_FALSE(QFileInfo::exists(GoodsPictures::path(u"G3.jpg"_s)));
}

TEST_F(GoodsDialogsTest, CameraDialogStoresOnlyACapture)
{
    auto *camera = new FakeCamera;
    // The test keeps the raw pointer so it can change present and gives after the dialog has its
    // camera.
    setCameraFactory([camera] { return std::unique_ptr<Camera>(camera); });
    const QByteArray old = "\xFF\xD8 old";
    writeFile(u"picture/G1.jpg"_s, old);

    auto *pic = form<TF_Spxxgl_Pic>(u"TF_Spxxgl_Pic"_s);
    pic->setPictureFile(u"G1"_s);
    pic->formActivate();
    EXPECT_EQ(pic->storedPath(), GoodsPictures::path(u"G1.jpg"_s));
    EXPECT_TRUE(pic->findChild<QPushButton *>(u"btnGet"_s)->isEnabled());
    // Saving before any capture leaves the existing picture untouched.
    pic->save(); // nothing captured: the old picture stays
    QFile file(GoodsPictures::path(u"G1.jpg"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    file.close();

    camera->gives = false;
    // Activated again after gives is set to false, so the next capture fails and shows its
    // message.
    pic->formActivate();
    pic->capture();
    EXPECT_EQ(m_messages.texts(), QStringList{u"不能拍照，请检查摄像头！"_s});
    camera->gives = true;
    pic->capture();
    saveScreenshot(*pic, u"goods_picture_capture"_s);
    pic->save();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2).startsWith("\xFF\xD8"));
    EXPECT_GT(file.size(), 100);

    camera->present = false;
    pic->formActivate();
    // With no camera present, the next activation disables the capture button.
    EXPECT_FALSE(pic->findChild<QPushButton *>(u"btnGet"_s)->isEnabled());
}

// Every file under `folder` but the books, by path, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    // Maps each path to its bytes. A file that cannot be opened maps to empty bytes, so before and
    // after snapshots can be compared.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths under /data/ are the books, which change independently of the picture code.
        if (path.contains(u"/data/"_s))
            continue;
        QFile f(path);
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

// A goods code is a file name of the picture folder; one that cannot be has
// no picture: nothing is stored, found or shown for it, whatever file lies
// where it points.
TEST_F(GoodsDialogsTest, ACodeThatCannotBeAFileNameHasNoPictureToStoreFindOrShow)
{
    // The program folder two levels down, so that a code climbing out of
    // picture/ still points inside the test's home.
    qputenv("PALVEX_HOME", (home() + u"/程序/目录"_s).toUtf8());
    // Makes AppPaths pick up the program folder just set in the environment.
    AppPaths::reset();
    QDir().mkpath(AppPaths::path(u"picture/sub"_s));
    const QString source = home() + u"/src/photo.jpg"_s;
    QDir().mkpath(home() + u"/src"_s);
    ASSERT_TRUE(FakeCamera::frame().save(source, "JPG"));

    auto *camera = new FakeCamera;
    setCameraFactory([camera] { return std::unique_ptr<Camera>(camera); });
    auto *pic = form<TF_Spxxgl_Pic>(u"TF_Spxxgl_Pic"_s);
    auto *viewer = form<TF_Spxxgl_Pic2>(u"TF_Spxxgl_Pic2"_s);

    // Codes that climb one or two levels, enter a subfolder, are only "..", or are empty.
    for (const QString &code : {u"../../x"_s, u"../x"_s, u"sub/x"_s, u".."_s, QString()}) {
        SCOPED_TRACE(code.toStdString());
        // A picture where the code points, to be found, replaced or shown.
        const QString pointed = QDir::cleanPath(AppPaths::path(u"picture/"_s + code + u".jpg"_s));
        ASSERT_TRUE(pointed.startsWith(home()));
        QDir().mkpath(QFileInfo(pointed).absolutePath());
        ASSERT_TRUE(FakeCamera::frame().save(pointed, "JPG"));
        // Snapshot taken after the picture at the pointed path is written, so the final comparison
        // shows that nothing else was created or changed.
        const QMap<QString, QByteArray> before = filesUnder(home());
        // Cleared so only this code's two messages are compared below.
        m_messages.clear();

        // Both path lookup and storing refuse the code, returning an empty path.
        EXPECT_EQ(GoodsPictures::path(code + u".jpg"_s), QString());
        EXPECT_EQ(GoodsPictures::savePic(source, code + u".jpg"_s), QString());

        pic->setPictureFile(code);
        pic->formActivate();
        EXPECT_EQ(pic->storedPath(), QString());
        EXPECT_TRUE(pic->findChild<QLabel *>(u"Image_Pic"_s)->pixmap().isNull());
        // Capture and save run even though the code has no picture file, and the stored path must
        // stay empty.
        pic->capture();
        pic->save();
        EXPECT_EQ(pic->storedPath(), QString());

        viewer->setPictureFile(code + u".jpg"_s);
        viewer->formActivate();
        EXPECT_FALSE(viewer->hasPicture());
        // The capture says that it cannot be saved; the viewer that there
        // is nothing to show.
        EXPECT_EQ(m_messages.texts(), (QStringList{GoodsPictures::codeNotAFileName, u"图片不存在！"_s}));

        // Every file under home, the picture at the pointed path included, must be unchanged.
        EXPECT_EQ(filesUnder(home()), before);
    }
}

TEST_F(GoodsDialogsTest, ViewerShowsAPictureOrSaysItIsMissing)
{
    auto *viewer = form<TF_Spxxgl_Pic2>(u"TF_Spxxgl_Pic2"_s);
    // No picture was stored for G9, so the viewer reports it missing.
    viewer->setPictureFile(u"G9.jpg"_s);
    viewer->formActivate();
    EXPECT_EQ(m_messages.texts(), QStringList{u"图片不存在！"_s});
    EXPECT_FALSE(viewer->hasPicture());

    // The frame is written where the G1 picture is looked up, so the viewer finds it.
    ASSERT_TRUE(FakeCamera::frame().save(GoodsPictures::path(u"G1.jpg"_s), "JPG"));
    viewer->setPictureFile(u"G1.jpg"_s);
    viewer->formActivate();
    EXPECT_TRUE(viewer->hasPicture());
    saveScreenshot(*viewer, u"goods_picture_view"_s);
}

} // namespace
