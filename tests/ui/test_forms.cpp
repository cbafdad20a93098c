/*
 * Drives a sample form built on FormDialog through keys, every way of closing, Enter handling,
 * message box width, Qt translations and the form registry. TF_Sample counts each hook FormDialog
 * calls on it (activation, key-down, close check, close), so tests simulate input and then read
 * those counters. FormsTest::shown replaces the previous form with a fresh, exposed one, so every
 * loop pass starts from zeroed counters. Modal dialogs are answered from a zero-delay QTimer
 * callback, which fires only once the dialog's own event loop runs, so it must be queued before
 * the blocking call.
 */
#include "apppaths.h"
#include "application.h"
#include "basedialog.h"
#include "dialogs.h"
#include "fixture.h"
#include "qtdialogs.h"
#include "formregistry.h"
#include "skins.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QMenu>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The question canClose asks; the closing test compares the recorded message texts against this
// exact string.
const QString unsavedQuestion = u"当前单据还未保存，是否保存？"_s;

// A document-like form: a search box, entry fields, a note, two buttons.
// It takes Del (deletes the current line) and F5 (saves) at form level and
// asks the unsaved question when it has lines.
class TF_Sample : public FormDialog
{
    Q_OBJECT
public:
    // Every widget gets an object name that the tests look up through child() or findChild, so
    // renaming one breaks those lookups.
    explicit TF_Sample(QWidget *parent = nullptr)
        : FormDialog(parent)
    {
        setObjectName(u"TF_Sample"_s);
        setWindowTitle(u"采购入库"_s);
        auto *form = new QFormLayout;
        tkey = add<QLineEdit>(form, u"tkey"_s, u"查找商品(F2)："_s);
        tname = add<QLineEdit>(form, u"tname"_s, u"供货商名称："_s);
        comType = add<QComboBox>(form, u"comType"_s, u"供货商类型："_s);
        comType->addItems({u"默认类型"_s, u"批发商"_s});
        chkDefault = add<QCheckBox>(form, u"chkDefault"_s, u"默认选择："_s);
        tnote = add<QPlainTextEdit>(form, u"tnote"_s, u"备注："_s);
        btnOK = new QPushButton(u"保存(F5)"_s);
        btnOK->setObjectName(u"btnOK"_s);
        btnCancel = new QPushButton(u"退出(Esc)"_s);
        btnCancel->setObjectName(u"btnCancel"_s);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(btnOK);
        buttons->addWidget(btnCancel);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);
        // Either button only bumps clicks, which lets tests prove that Enter or Esc pressed no
        // button.
        connect(btnOK, &QPushButton::clicked, this, [this] { ++clicks; });
        connect(btnCancel, &QPushButton::clicked, this, [this] { ++clicks; });
    }

    // Records whether the form was already visible, so the registry test can check this runs
    // before showing. It also moves focus to tname, the focus that test reads at show time.
    void formActivate() override
    {
        ++activations;
        visibleAtActivation = isVisible();
        tkey->clear();
        tname->setFocus();
    }
    // Logs every key it is given, so tests can count deliveries. Returning true consumes Del and
    // F5; false lets any other key go on to the focused control. Del floors lines at 0, so Del on
    // an empty form leaves 0.
    bool formKeyDown(QKeyEvent *event) override
    {
        keys << event->key();
        if (event->key() == Qt::Key_Delete) {
            lines = qMax(0, lines - 1);
            return true;
        }
        if (event->key() == Qt::Key_F5) {
            ++saves;
            return true;
        }
        return false;
    }
    // Asks only when lines is non-zero. Yes counts a save and clears lines, No clears them without
    // saving, and Cancel keeps them (2 stays 2) and refuses the close. The final return covers a
    // value outside the three enumerators.
    bool canClose() override
    {
        if (lines == 0)
            return true;
        switch (Dialogs::messages().questionWithCancel(unsavedQuestion)) {
        case Dialogs::Answer::Yes:
            ++saves;
            lines = 0;
            return true;
        case Dialogs::Answer::No:
            lines = 0;
            return true;
        case Dialogs::Answer::Cancel:
            return false;
        }
        return false;
    }
    void formClose() override { ++closes; }

    QLineEdit *tkey, *tname;
    QComboBox *comType;
    QCheckBox *chkDefault;
    QPlainTextEdit *tnote;
    QPushButton *btnOK, *btnCancel;

    // Counters the tests read after each action; every instance that shown() makes starts them at
    // zero.
    int activations = 0;
    bool visibleAtActivation = false;
    QList<int> keys;
    // Tests set this directly; any non-zero value makes canClose ask the unsaved question.
    int lines = 0;
    int saves = 0;
    int closes = 0;
    int clicks = 0;

private:
    // Creates a W, names it for findChild lookups and adds it as a labelled row of the given form
    // layout.
    template<class W>
    W *add(QFormLayout *form, const QString &name, const QString &label)
    {
        auto *w = new W;
        w->setObjectName(name);
        form->addRow(label, w);
        return w;
    }
};

class FormsTest : public HomeTest
{
protected:
    // The form is freed first, before the base teardown runs.
    void TearDown() override
    {
        m_form.reset();
        HomeTest::TearDown();
    }

    // Assigning m_form destroys any earlier form, so counters restart. Waiting for exposure lets
    // focus and key delivery act as on a real window.
    TF_Sample &shown()
    {
        m_form = std::make_unique<TF_Sample>();
        m_form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        return *m_form;
    }

    std::unique_ptr<TF_Sample> m_form;
};

// The widget of the form named `name`.
QWidget *child(QWidget &form, const QString &name)
{
    // On a miss it records a failure naming the widget and still returns null.
    QWidget *w = form.findChild<QWidget *>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

} // namespace

// Each case focuses one control, clicks one key, and checks whether the form saw the key, what
// tkey's text became and what lines became. With preview on, the form sees every key once before
// the control. For example, X is not consumed, so tkey still types it at cursor 0 and reads xabc.
// With preview off, Del is taken by the line edit (abc becomes bc) and the form never sees it. F5,
// which the edit leaves, still reaches the form.
TEST_F(FormsTest, FormSeesKeysBeforeItsControls)
{
    struct Case
    {
        const char *what;
        bool preview;
        const char16_t *control;
        Qt::Key key;
        bool formSees;       // formKeyDown was called, exactly once
        QString textAfter;   // of tkey, which starts as "abc" with the cursor at 0
        int linesAfter;      // starts at 3; Del deletes one
    };
    const Case cases[] = {
        {"Del in a focused line edit reaches the form", true, u"tkey", Qt::Key_Delete, true,
         u"abc"_s, 2},
        {"Del in a combo", true, u"comType", Qt::Key_Delete, true, u"abc"_s, 2},
        {"Del in a check box", true, u"chkDefault", Qt::Key_Delete, true, u"abc"_s, 2},
        {"F5 in a line edit saves, once", true, u"tkey", Qt::Key_F5, true, u"abc"_s, 3},
        {"a key the form leaves goes on to the control", true, u"tkey", Qt::Key_X, true,
         u"xabc"_s, 3},
        {"a key nobody takes is seen once", true, u"tkey", Qt::Key_F6, true, u"abc"_s, 3},
        {"a key sent to the form itself", true, u"TF_Sample", Qt::Key_Delete, true, u"abc"_s, 2},
        {"without preview the line edit deletes", false, u"tkey", Qt::Key_Delete, false,
         u"bc"_s, 3},
        {"without preview keys no control takes still reach the form", false, u"tkey",
         Qt::Key_F5, true, u"abc"_s, 3},
    };
    for (const Case &c : cases) {
        TF_Sample &form = shown();
        form.setKeyPreview(c.preview);
        form.lines = 3;
        form.tkey->setText(u"abc"_s);
        form.tkey->setCursorPosition(0);
        const QString name = QString::fromUtf16(c.control);
        // The form has no child with its own name, so that case sends the key straight to the
        // form.
        QWidget *target = name == form.objectName() ? &form : child(form, name);
        target->setFocus();

        QTest::keyClick(target, c.key);

        EXPECT_EQ(form.keys.count(c.key), c.formSees ? 1 : 0) << c.what;
        EXPECT_EQ(form.tkey->text(), c.textAfter) << c.what;
        EXPECT_EQ(form.lines, c.linesAfter) << c.what;
        EXPECT_TRUE(form.isVisible()) << c.what;
        // No key in these cases may press a button.
        EXPECT_EQ(form.clicks, 0) << c.what;
    }

    // Presses sent by code one after another, without releases, each reach
    // the form once, whoever receives them.
    TF_Sample &form = shown();
    form.tkey->setFocus();
    const std::pair<QWidget *, Qt::Key> presses[] = {
        {form.tkey, Qt::Key_F5}, {form.tkey, Qt::Key_F5}, {&form, Qt::Key_F5},
        {form.tkey, Qt::Key_A},  {&form, Qt::Key_F6},     {&form, Qt::Key_F5},
    };
    // Six raw presses: the four F5s give saves of 4, each press is logged once so keys holds 6
    // entries, and only A types into tkey.
    for (const auto &[to, key] : presses) {
        // Only the A press carries text, so it is the only one that can insert a character.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        key == Qt::Key_A ? u"a"_s : QString());
        QApplication::sendEvent(to, &press);
    }
    EXPECT_EQ(form.saves, 4);
    EXPECT_EQ(form.keys.size(), 6);
    EXPECT_EQ(form.tkey->text(), u"a"_s);
}

// Crosses six ways of closing with three queued answers. Each must ask the unsaved question
// exactly once. Cancel leaves the form open with its 2 lines, Yes closes it with one save, and No
// closes it without one. closes counts formClose calls.
TEST_F(FormsTest, EveryWayOfClosingAsksTheOneCloseQuestion)
{
    using Answer = Dialogs::Answer;
    const std::pair<const char *, std::function<void(TF_Sample &)>> ways[] = {
        {"Esc in a line edit", [](TF_Sample &f) { QTest::keyClick(f.tkey, Qt::Key_Escape); }},
        {"Esc in the note", [](TF_Sample &f) { QTest::keyClick(f.tnote, Qt::Key_Escape); }},
        {"Esc without key preview",
         [](TF_Sample &f) {
             f.setKeyPreview(false);
             QTest::keyClick(f.tkey, Qt::Key_Escape);
         }},
        {"the title-bar close", [](TF_Sample &f) { f.close(); }},
        {"a close event",
         [](TF_Sample &f) {
             QCloseEvent event;
             QApplication::sendEvent(&f, &event);
         }},
        {"reject()", [](TF_Sample &f) { f.reject(); }},
    };
    struct Answered
    {
        Answer answer;
        bool closed;
        int saves;
    };
    const Answered answers[] = {
        {Answer::Cancel, false, 0},
        {Answer::Yes, true, 1},
        {Answer::No, true, 0},
    };
    for (const auto &[way, closeIt] : ways) {
        for (const Answered &a : answers) {
            TF_Sample &form = shown();
            form.lines = 2;
            form.tkey->setFocus();
            // Clearing before queueing makes texts() hold only the question from this close.
            m_messages.clear();
            m_messages.queue(a.answer);

            closeIt(form);

            EXPECT_EQ(m_messages.texts(), QStringList{unsavedQuestion}) << way;
            EXPECT_EQ(form.isVisible(), !a.closed) << way;
            EXPECT_EQ(form.saves, a.saves) << way;
            EXPECT_EQ(form.closes, a.closed ? 1 : 0) << way;
            EXPECT_EQ(form.lines, a.closed ? 0 : 2) << way << ": Cancel keeps the lines";
        }
        // Nothing to save: the form closes without a question.
        TF_Sample &form = shown();
        m_messages.clear();
        closeIt(form);
        EXPECT_TRUE(m_messages.texts().isEmpty()) << way;
        EXPECT_FALSE(form.isVisible()) << way;
    }

    // accept() is the form's own "done": no question.
    TF_Sample &form = shown();
    form.lines = 2;
    m_messages.clear();
    // Even with 2 lines, accept closes without the question, yet formClose still runs once.
    form.accept();
    EXPECT_TRUE(m_messages.texts().isEmpty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.closes, 1);
}

// For each case and each preview setting, Return is clicked on one control. The test checks button
// clicks, where focus lands, how often tkey emitted returnPressed, and whether the note got a line
// break. returns lists the preview count first. For the search box it is {0, 1}: with preview the
// form moves focus before tkey sees Return; without it tkey emits once and focus still moves to
// tname.
TEST_F(FormsTest, EnterPressesOnlyAFocusedButtonAndMovesOnInEditors)
{
    struct Case
    {
        const char *what;
        bool entersMove;
        const char16_t *from;
        const char16_t *focusAfter;
        // tkey's returnPressed was emitted, with and without key preview
        // (without it the control sees the key before the form).
        std::pair<int, int> returns;
        bool newLine;  // the note got a line break
        // Defaults to 0; only the cases on a focused button expect one click.
        int clicks = 0;
    };
    const Case cases[] = {
        {"search box moves on", true, u"tkey", u"tname", {0, 1}, false},
        {"last field before the note moves on", true, u"chkDefault", u"tnote", {0, 0}, false},
        {"combo moves on", true, u"comType", u"chkDefault", {0, 0}, false},
        {"the note keeps Enter for new lines", true, u"tnote", u"tnote", {0, 0}, true},
        {"a focused button is pressed", true, u"btnOK", u"btnOK", {0, 0}, false, 1},
        {"without the option Enter goes to the search box", false, u"tkey", u"tkey", {1, 1},
         false},
        {"without the option a focused button is pressed", false, u"btnOK", u"btnOK", {0, 0},
         false, 1},
    };
    for (const Case &c : cases) {
        for (bool preview : {true, false}) {
            TF_Sample &form = shown();
            form.setKeyPreview(preview);
            form.setEnterMovesFocus(c.entersMove);
            QSignalSpy returns(form.tkey, &QLineEdit::returnPressed);
            QWidget *from = child(form, QString::fromUtf16(c.from));
            from->setFocus();
            // Tags each failure with whether preview was on.
            const std::string what = c.what + std::string(preview ? "" : " (no preview)");

            QTest::keyClick(from, Qt::Key_Return);

            EXPECT_EQ(form.clicks, c.clicks) << what;
            EXPECT_TRUE(form.isVisible()) << what;
            ASSERT_NE(form.focusWidget(), nullptr) << what;
            EXPECT_EQ(form.focusWidget()->objectName(), QString::fromUtf16(c.focusAfter)) << what;
            EXPECT_EQ(returns.count(), preview ? c.returns.first : c.returns.second) << what;
            EXPECT_EQ(form.tnote->toPlainText().contains(u'\n'), c.newLine) << what;
        }
    }

    // No button is default, also one added after the form showed.
    TF_Sample &form = shown();
    // Parented directly to the form, outside its layouts, and focused; Return sent to tkey must
    // still not click it.
    auto *late = new QPushButton(u"新商品添加(F9)"_s, &form);
    late->show();
    late->setFocus();
    QTest::keyClick(form.tkey, Qt::Key_Return);
    // After that Return, no push button, the late one included, may be default or auto-default.
    for (QPushButton *b : form.findChildren<QPushButton *>()) {
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
    }
    EXPECT_EQ(form.clicks, 0);

    // Not even a button that the form makes default later: Enter in an edit
    // clicks nothing, on the default button itself it clicks it once.
    form.btnOK->setDefault(true);
    form.tkey->setFocus();
    QTest::keyClick(form.tkey, Qt::Key_Return);
    EXPECT_EQ(form.clicks, 0);
    form.btnOK->setFocus();
    QTest::keyClick(form.btnOK, Qt::Key_Return);
    EXPECT_EQ(form.clicks, 1);

}

TEST_F(FormsTest, AMessageBoxIsWideEnoughForItsTitle)
{
    const QString title = u"信息提醒：帐套数据备份到文件之前请先关闭其它窗口"_s;
    int width = 0;
    int needed = 0;
    // Runs inside the message box's modal loop. It reads the box width and the title's advance in
    // the box's own font, then accepts the box so information returns.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        needed = box->fontMetrics().horizontalAdvance(title);
        box->accept();
    });
    // Blocks until the callback accepts the box, so width and needed are set when it returns.
    QtMessages().information(u"是"_s, title);
    // Beside the title the window system puts its buttons.
    EXPECT_GE(width, needed + 160);
}

// Fails outright when Qt's translations cannot be installed. Menu texts are cut at '(' and at a
// tab before comparing, which drops mnemonic and shortcut suffixes: 'X(&U)\tCtrl+Z' becomes 'X'.
TEST_F(FormsTest, QtsOwnTextsSpeakChinese)
{
    ASSERT_TRUE(Application::installQtTranslations())
        << "Qt's translations (qt6-translations-l10n) are not installed";
    QLineEdit edit;
    edit.setText(u"商品"_s);
    // createStandardContextMenu hands the menu to the caller, so unique_ptr frees it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList shown;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            shown << action->text().section(u'(', 0, 0).section(u'\t', 0, 0);
    // Qt's own wording, 撤消 for undo.
    for (const QString &text : {u"撤消"_s, u"剪切"_s, u"复制"_s, u"粘贴"_s, u"全选"_s})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in "
                                          << shown.join(u' ').toStdString();

    // A file dialog, with the command's caption; looked at, then cancelled.
    QtFileDialogs files;
    QString caption;
    // Runs inside the file dialog's loop: records its title, saves a screenshot, then rejects the
    // dialog, so saveFileName returns an empty name.
    QTimer::singleShot(0, [&caption] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        saveScreenshot(*dialog, u"file_dialog_chinese"_s);
        dialog->reject();
    });
    EXPECT_EQ(files.saveFileName(u"导出Excel表格"_s, home(), u"Excel表格 (*.xlsx)"_s), QString());
    EXPECT_EQ(caption, u"导出Excel表格"_s);
}

namespace {

// Closes the modal form once its loop runs, after `during` (when given).
void whenShown(std::function<void(FormDialog &)> during, int result = QDialog::Accepted)
{
    // Must be called before the blocking open, because the zero-delay timer fires only when the
    // next event loop runs, which is the modal form's. An empty during goes straight to
    // done(result), whose value the tests expect open to return.
    QTimer::singleShot(0, [during, result] {
        auto *form = qobject_cast<FormDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        if (during)
            during(*form);
        form->done(result);
    });
}

} // namespace

// Three openings of a form registered without a lifetime must build it once and call formActivate
// each time, before showing, with focus on tname when shown. The combo index set during an opening
// persists. A WindowActivate event or a nested modal child closing must not count as an opening,
// so the fourth open brings activations only to 4, and the child, opened once, has 1.
TEST_F(FormsTest, RegistryMakesAFormOnceAndRunsItsOpeningAtEachOpen)
{
    FormRegistry registry;
    int made = 0;
    // The factory counts its calls, so the test can prove the form is built once.
    registry.add(u"TF_Sample"_s, [&made](QWidget *owner) {
        ++made;
        return new TF_Sample(owner);
    });
    EXPECT_TRUE(registry.contains(u"TF_Sample"_s));
    EXPECT_FALSE(registry.isCreated(u"TF_Sample"_s));

    QStringList focusAtShow;
    for (int opening = 1; opening <= 3; ++opening) {
        whenShown([&](FormDialog &f) {
            focusAtShow << (f.focusWidget() ? f.focusWidget()->objectName() : QString());
            // What the user left in the form stays for the next opening.
            static_cast<TF_Sample &>(f).comType->setCurrentIndex(1);
        });
        EXPECT_EQ(registry.open(u"TF_Sample"_s), QDialog::Accepted);
    }
    auto *form = registry.form<TF_Sample>(u"TF_Sample"_s);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(form->activations, 3);
    EXPECT_FALSE(form->visibleAtActivation) << "the opening routine runs before the form shows";
    EXPECT_EQ(focusAtShow, QStringList(3, u"tname"_s)) << "focus set by the opening routine";
    EXPECT_EQ(form->comType->currentIndex(), 1);

    // Activation is not opening: a window switch or a modal child closing
    // returns to the form as it was.
    registry.add<TF_Sample>(u"TF_Child"_s);
    // Inside TF_Sample's loop, this fakes an activation and then opens the child modally on top.
    // When that returns, whenShown closes TF_Sample.
    whenShown([&](FormDialog &f) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&f, &activate);
        // Queued before the nested open, so it closes TF_Child, which is then the modal widget.
        whenShown({});
        registry.open(u"TF_Child"_s);
    });
    registry.open(u"TF_Sample"_s);
    EXPECT_EQ(form->activations, 4);
    EXPECT_EQ(registry.form<TF_Sample>(u"TF_Child"_s)->activations, 1);

    // clear drops the built form, so isCreated is false again.
    registry.clear();
    EXPECT_FALSE(registry.isCreated(u"TF_Sample"_s));
}

// A PerUse form is built anew for each open and freed afterwards, so both pointers read null. The
// prepare callback runs before formActivate ("prepared 0") and the shown callback after it ("shown
// 1"). Each opening gets a fresh instance, so the count restarts at 0. form() refuses a PerUse
// name and open() refuses an unknown one, both with logic_error.
TEST_F(FormsTest, RegistryMakesPerUseFormsForEachOpeningAndFreesThem)
{
    FormRegistry registry;
    // QPointer turns null when its form is deleted, so the test can check freeing without touching
    // freed memory.
    QList<QPointer<TF_Sample>> made;
    registry.add(
        u"TF_Cgjh_Check"_s,
        [&made](QWidget *owner) {
            made << new TF_Sample(owner);
            return made.constLast().data();
        },
        FormRegistry::Lifetime::PerUse);

    QStringList order;
    for (int opening = 0; opening < 2; ++opening) {
        whenShown([&](FormDialog &f) { order << u"shown %1"_s.arg(static_cast<TF_Sample &>(f).activations); },
                  QDialog::Rejected);
        const int result = registry.open(u"TF_Cgjh_Check"_s, [&](FormDialog &f) {
            order << u"prepared %1"_s.arg(static_cast<TF_Sample &>(f).activations);
        });
        EXPECT_EQ(result, QDialog::Rejected);
    }
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(made[0].isNull());
    EXPECT_TRUE(made[1].isNull());
    EXPECT_EQ(order, (QStringList{u"prepared 0"_s, u"shown 1"_s, u"prepared 0"_s, u"shown 1"_s}));
    EXPECT_THROW(registry.form(u"TF_Cgjh_Check"_s), std::logic_error);
    EXPECT_THROW(registry.open(u"TF_Nothing"_s), std::logic_error);
}

// With an owner set, forms become its children yet stay top-level windows. Deleting the owner
// deletes them; the registry then reports the form as not created and builds a new one on the next
// form() call.
TEST_F(FormsTest, OwnerOfTheRegistryOwnsItsForms)
{
    FormRegistry registry;
    auto owner = std::make_unique<QWidget>();
    registry.setOwner(owner.get());
    registry.add<TF_Sample>(u"TF_Sample"_s);
    FormDialog *form = registry.form(u"TF_Sample"_s);
    EXPECT_EQ(form->parentWidget(), owner.get());
    EXPECT_TRUE(form->isWindow());
    owner.reset();
    EXPECT_FALSE(registry.isCreated(u"TF_Sample"_s)) << "freed with its owner, made anew next time";
    EXPECT_NE(registry.form(u"TF_Sample"_s), nullptr);
}

// Applies the shipped default skin for the screenshot, then resets the application's style sheet
// and palette so later tests do not inherit the skin.
TEST_F(FormsTest, SampleFormScreenshot)
{
    AppPaths::installShipped(u":/shipped"_s);
    Skins::apply(Skins::defaultSkin);
    TF_Sample &form = shown();
    form.tname->setText(u"默认供货商"_s);
    form.tnote->setPlainText(u"回车移到下一项，Esc 退出前询问是否保存。"_s);
    saveScreenshot(form, u"forms_sample"_s);
    qApp->setStyleSheet(QString());
    qApp->setPalette(qApp->style()->standardPalette());
}

#include "test_forms.moc"
