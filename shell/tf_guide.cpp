/*
 * Runs a five-page set-up guide in a QStackedWidget, with each page built by makePage around a
 * step body. Page 1 either closes the guide (sample data) or loads the stored company into page 2.
 * Page 2 writes the company in a transaction and remembers it in m_company. Page 3 clears the set
 * on a worker connection and, when it recreates all tables, writes the remembered company back.
 * Page 4 opens set-up windows through FormRegistry. The Previous buttons only switch pages.
 * formActivate resets page 1, and it sets the heading and footnote texts that carry the product's
 * brand.
 */
#include "tf_guide.h"

#include "backupwork.h"

#include "commands.h"
#include "db/tx.h"
#include "dialogs.h"
#include "errors.h"
#include "formregistry.h"
#include "schema/schema.h"
#include "services/session.h"
#include "skins.h"
#include "tf_sjql.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

namespace Texts {
const QString caption = u"使用向导"_s;
// The order here is the page order; makePage marks the entry at index step - 1.
const QStringList steps = {u"第一步：使用方式"_s, u"第二步：单位信息"_s, u"第三步：清理数据"_s,
                           u"第四步：基本信息"_s, u"第五步：建立库存"_s};
const QString headPrefix = u"欢迎使用"_s;
const QString headSuffix = u"进销存管理系统"_s;
const QString footPrefix = u"注：本向导适用于刚接触"_s;
const QString footSuffix = u"软件的用户。目的在于为用户展现软件的设置及使用顺序。"_s;
const QString cancel = u"取消(Esc)"_s;
const QString previous = u"上一步"_s;
const QString next = u"下一步"_s;
const QString confirm = u"确定"_s;
const QString finish = u"完成"_s;

const QString note1 = u"注：第一步，选择使用方式"_s;
const QString sampleData = u"我要使用软件自带的数据来熟悉它的功能"_s;
const QString realUse = u"我要正式使用本系统，并进行系统初始化"_s;

const QString note2 = u"注：第二步，填写用户信息(用户可以不填写)！"_s;
const QString companyName = u"公司全名："_s;
const QString companyShortName = u"公司简称："_s;
const QString companyTele = u"联系电话："_s;
const QString companyAddress = u"联系地址："_s;
const QString companyNameRequired = u"公司全名必须填写！"_s;

const QString note3 = u"注：第三步，清除当前数据库中的数据！"_s;
const QString warningTitle = u"提醒："_s;
const QString warningLine1 = u"此操作是危险操作，将会删除数据库中您所选中项对应的数据信息。"_s;
const QString warningLine2 = u"建议您在清理数据库之前，先"_s;
const QString warningLink = u"对数据库进行备份"_s;
const QString warningLine3 = u"操作。"_s;
const QString clearAll = u"我要清除所有数据，然后重新录入。仅保留admin用户，且密码设置为空。"_s;
const QString keepGoods = u"我准备保留商品基本信息(不包括库存信息)和操作员信息，其它的都清除。"_s;
const QString keepPartners = u"我需要保留供货商、客户、操作员信息，其它的都清除。"_s;
const QString clearNothing = u"跳出该步骤，不清除任何数据。"_s;
const QString clearQuestion = u"您确定要进行数据清理操做吗？"_s;
const QString skipQuestion = u"您确定不清除任何数据，准备进行下一步吗？"_s;

const QString note4 = u"注：第四步，设置基础数据(请根据按钮上面的数字序号进行设置)！"_s;
const QString setOperators = u"（1）设置操作员"_s;
const QString setSuppliers = u"（2）设置供货商信息"_s;
const QString setCustomers = u"（3）设置客户信息"_s;
const QString setGoods = u"（4）设置商品信息"_s;
const QString setParameters = u"（5）系统参数设置"_s;

const QString firstPurchase = u"我有新的采购业务，进行商品采购开单操作。"_s;
} // namespace Texts

// The windows the guide opens, by the key the FormRegistry knows them by.
namespace Forms {
const QString operators = u"TF_Admin"_s;
const QString suppliers = u"TF_Ghsgl"_s;
const QString customers = u"TF_Khgl"_s;
const QString goods = u"TF_Spxxgl"_s;
const QString parameters = u"TF_Xtcs"_s;
const QString backup = u"TF_Backup2"_s;
} // namespace Forms

// The minimum width keeps the footer buttons even; btnUrl sets it back to 0 so it reads as part of
// a sentence.
QPushButton *button(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setMinimumWidth(88);
    return b;
}

QRadioButton *radio(const QString &name, const QString &text)
{
    auto *r = new QRadioButton(text);
    r->setObjectName(name);
    return r;
}

QLineEdit *edit(const QString &name, const QString &column)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    // The limit comes from Settings for the named company column, so an edit cannot take more text
    // than that column is given.
    e->setMaxLength(Settings::companyMaxLength(column));
    return e;
}

} // namespace

TF_Guide::TF_Guide(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Guide"_s);
    setWindowTitle(Texts::caption);
    resize(640, 430);

    // exitButtons gets five entries, indexed by step - 1. prevButtons and nextButtons get four,
    // indexed by step - 2, since page 1 uses btnOK1 instead. makePage reads these lists, so they
    // must be filled before any page is built.
    for (int step = 1; step <= 5; ++step) {
        exitButtons << button(u"btnExit"_s + QString::number(step), Texts::cancel);
        if (step > 1) {
            prevButtons << button(u"btnPrev"_s + QString::number(step), Texts::previous);
            nextButtons << button(u"btnNext"_s + QString::number(step),
                                  step == 5 ? Texts::finish : Texts::next);
        }
    }

    // Step 1: the way of use.
    rData = radio(u"rData"_s, Texts::sampleData);
    rUse = radio(u"rUse"_s, Texts::realUse);
    btnOK1 = button(u"btnOK1"_s, Texts::confirm);
    auto *body1 = new QWidget;
    auto *layout1 = new QVBoxLayout(body1);
    layout1->addWidget(rData);
    layout1->addWidget(rUse);
    layout1->addStretch();

    // Step 2: the company.
    tname = edit(u"tname"_s, u"c_name"_s);
    tjc = edit(u"tjc"_s, u"c_jc"_s);
    ttele = edit(u"ttele"_s, u"c_tele"_s);
    taddress = edit(u"taddress"_s, u"c_address"_s);
    auto *body2 = new QWidget;
    auto *layout2 = new QGridLayout(body2);
    const QList<QPair<QString, QLineEdit *>> fields = {{Texts::companyName, tname},
                                                      {Texts::companyShortName, tjc},
                                                      {Texts::companyTele, ttele},
                                                      {Texts::companyAddress, taddress}};
    for (int row = 0; row < fields.size(); ++row) {
        layout2->addWidget(new QLabel(fields[row].first), row, 0);
        layout2->addWidget(fields[row].second, row, 1);
    }
    // The stretch row below the last field keeps the four fields at the top.
    layout2->setRowStretch(int(fields.size()), 1);

    // Step 3: clearing.
    auto *warningTitle = new QLabel(Texts::warningTitle);
    warningTitle->setStyleSheet(u"font-weight: bold;"_s);
    Skins::setTone(warningTitle, Skins::Tone::Warning);
    auto *warning1 = new QLabel(Texts::warningLine1);
    Skins::setTone(warning1, Skins::Tone::Warning);
    // A flat, underlined button drawn as a link; btnUrlClick opens the backup window, so a backup
    // can be made before clearing.
    btnUrl = button(u"btnUrl"_s, Texts::warningLink);
    btnUrl->setFlat(true);
    btnUrl->setMinimumWidth(0);
    btnUrl->setCursor(Qt::PointingHandCursor);
    btnUrl->setStyleSheet(u"text-decoration: underline; border: none; padding: 0;"_s);
    Skins::setTone(btnUrl, Skins::Tone::Link);
    auto *warning2 = new QHBoxLayout;
    warning2->setSpacing(0);
    auto *before = new QLabel(Texts::warningLine2);
    auto *after = new QLabel(Texts::warningLine3);
    for (QLabel *l : {before, after})
        Skins::setTone(l, Skins::Tone::Warning);
    warning2->addWidget(before);
    warning2->addWidget(btnUrl);
    warning2->addWidget(after);
    warning2->addStretch();
    rClear1 = radio(u"rClear1"_s, Texts::clearAll);
    rClear2 = radio(u"rClear2"_s, Texts::keepGoods);
    rClear3 = radio(u"rClear3"_s, Texts::keepPartners);
    rClear4 = radio(u"rClear4"_s, Texts::clearNothing);
    // Clearing everything is the choice page 3 starts with.
    rClear1->setChecked(true);
    auto *body3 = new QWidget;
    auto *layout3 = new QVBoxLayout(body3);
    layout3->addWidget(warningTitle);
    layout3->addWidget(warning1);
    layout3->addLayout(warning2);
    layout3->addSpacing(8);
    for (QRadioButton *r : {rClear1, rClear2, rClear3, rClear4})
        layout3->addWidget(r);
    layout3->addStretch();

    // Step 4: the basic set-up windows.
    btnSet1 = button(u"btnSet1"_s, Texts::setOperators);
    btnSet2 = button(u"btnSet2"_s, Texts::setSuppliers);
    btnSet3 = button(u"btnSet3"_s, Texts::setCustomers);
    btnSet6 = button(u"btnSet6"_s, Texts::setGoods);
    btnSet7 = button(u"btnSet7"_s, Texts::setParameters);
    auto *body4 = new QWidget;
    auto *layout4 = new QGridLayout(body4);
    const QList<QPushButton *> setButtons = {btnSet1, btnSet2, btnSet3, btnSet6, btnSet7};
    for (int i = 0; i < setButtons.size(); ++i) {
        setButtons[i]->setMinimumHeight(34);
        // i / 2 and i % 2 give two columns; the fifth button, btnSet7, sits alone at (2, 0), and
        // the stretch on row 3 pushes the grid up.
        layout4->addWidget(setButtons[i], i / 2, i % 2);
    }
    layout4->setRowStretch(3, 1);

    // Step 5: the first purchase.
    rPurchase = radio(u"rPurchase"_s, Texts::firstPurchase);
    rPurchase->setChecked(true);
    auto *body5 = new QWidget;
    auto *layout5 = new QVBoxLayout(body5);
    layout5->addWidget(rPurchase);
    layout5->addStretch();

    // Page index = step - 1; showPage and currentPage do the conversion.
    pages = new QStackedWidget;
    pages->setObjectName(u"pages"_s);
    pages->addWidget(makePage(1, Texts::note1, body1));
    pages->addWidget(makePage(2, Texts::note2, body2));
    pages->addWidget(makePage(3, Texts::note3, body3));
    pages->addWidget(makePage(4, Texts::note4, body4));
    pages->addWidget(makePage(5, Texts::note4, body5));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    // Every handler runs inside Errors::guard and is called through its member pointer on this
    // guide.
    const auto on = [this](QAbstractButton *b, void (TF_Guide::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { Errors::guard([&] { (this->*handler)(); }); });
    };
    on(rData, &TF_Guide::rDataClick);
    on(rUse, &TF_Guide::rUseClick);
    on(btnOK1, &TF_Guide::btnOK1Click);
    const QList<void (TF_Guide::*)()> nexts = {&TF_Guide::btnNext2Click, &TF_Guide::btnNext3Click,
                                               &TF_Guide::btnNext4Click, &TF_Guide::btnNext5Click};
    const QList<void (TF_Guide::*)()> prevs = {&TF_Guide::btnPrev2Click, &TF_Guide::btnPrev3Click,
                                               &TF_Guide::btnPrev4Click, &TF_Guide::btnPrev5Click};
    // nextButtons[i] and prevButtons[i] are btnNext(i+2) and btnPrev(i+2); for example, index 0
    // pairs btnNext2 with btnNext2Click.
    for (int i = 0; i < 4; ++i) {
        on(nextButtons[i], nexts[i]);
        on(prevButtons[i], prevs[i]);
    }
    // All five Cancel buttons share one handler, which closes the guide.
    for (QPushButton *b : exitButtons)
        on(b, &TF_Guide::btnExit1Click);
    on(btnSet1, &TF_Guide::btnSet1Click);
    on(btnSet2, &TF_Guide::btnSet2Click);
    on(btnSet3, &TF_Guide::btnSet3Click);
    on(btnSet6, &TF_Guide::btnSet6Click);
    on(btnSet7, &TF_Guide::btnSet7Click);
    on(btnUrl, &TF_Guide::btnUrlClick);
}

// One step: the heading, the list of steps with this one marked, the note,
// the step's own controls, the footnote and the buttons.
QWidget *TF_Guide::makePage(int step, const QString &note, QWidget *body)
{
    auto *page = new QWidget;
    page->setObjectName(u"page"_s + QString::number(step));

    auto *head = new QLabel;
    head->setObjectName(u"lHead"_s + QString::number(step));
    head->setAlignment(Qt::AlignCenter);
    head->setMinimumHeight(48);
    head->setStyleSheet(u"background: #1d4f91; color: white; font-size: 16px; font-weight: bold;"_s);
    // Heading and footnote labels are collected in page order; their texts are set in formActivate
    // because they depend on the session's brand.
    headLabels << head;

    auto *stepList = new QFrame;
    stepList->setFrameShape(QFrame::StyledPanel);
    stepList->setStyleSheet(u"QFrame { background: #eef3fa; }"_s);
    auto *stepLayout = new QVBoxLayout(stepList);
    for (int i = 0; i < Texts::steps.size(); ++i) {
        auto *item = new QLabel(Texts::steps[i]);
        // For step 3 the third entry (index 2) is drawn red and bold; the others are grey.
        item->setStyleSheet(i + 1 == step ? u"color: #c00000; font-weight: bold;"_s
                                          : u"color: #404040;"_s);
        stepLayout->addWidget(item);
    }
    stepLayout->addStretch();

    auto *noteLabel = new QLabel(note);
    noteLabel->setStyleSheet(u"font-weight: bold;"_s);
    Skins::setTone(noteLabel, Skins::Tone::Note);
    auto *right = new QVBoxLayout;
    right->addWidget(noteLabel);
    right->addWidget(body, 1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(stepList);
    middle->addLayout(right, 1);

    auto *foot = new QLabel;
    foot->setObjectName(u"lFoot"_s + QString::number(step));
    foot->setWordWrap(true);
    Skins::setTone(foot, Skins::Tone::Hint);
    footLabels << foot;

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(foot, 1);
    // For page 2, index 0 gives btnPrev2 and btnNext2; Cancel of page n is exitButtons[n - 1].
    if (step == 1) {
        buttons->addWidget(btnOK1);
    } else {
        buttons->addWidget(prevButtons[step - 2]);
        buttons->addWidget(nextButtons[step - 2]);
    }
    buttons->addWidget(exitButtons[step - 1]);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(12, 8, 12, 12);
    content->addLayout(middle, 1);
    content->addLayout(buttons);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(head);
    layout->addLayout(content, 1);
    return page;
}

void TF_Guide::formActivate()
{
    // Each activation starts on page 1 with sample data chosen and the confirm caption, so the
    // caption matches the radio.
    rData->setChecked(true);
    btnOK1->setText(Texts::confirm);
    showPage(1);
    // Cleared, so a company typed in an earlier run of the guide is not written back by step 3.
    m_companyWritten = false;
    const QString brand = Session::productTexts().makerBrand;
    for (QLabel *head : headLabels)
        head->setText(Texts::headPrefix + brand + Texts::headSuffix);
    for (QLabel *foot : footLabels)
        foot->setText(Texts::footPrefix + brand + Texts::footSuffix);
}

int TF_Guide::currentPage() const
{
    return pages->currentIndex() + 1;
}

void TF_Guide::showPage(int step)
{
    pages->setCurrentIndex(step - 1);
}

void TF_Guide::rDataClick()
{
    // The caption follows the radio: confirm closes the guide, next leads on to page 2.
    btnOK1->setText(Texts::confirm);
}

void TF_Guide::rUseClick()
{
    btnOK1->setText(Texts::next);
}

void TF_Guide::btnOK1Click()
{
    // Choosing the sample data closes the guide with nothing changed.
    if (rData->isChecked()) {
        close();
        return;
    }
    // Filled before the page is shown, so untouched edits write the stored values back unchanged
    // in step 2.
    setCompanyVaue();
    showPage(2);
}

void TF_Guide::setCompanyVaue()
{
    const Settings::Company company = Settings::readCompany();
    tname->setText(company.name);
    tjc->setText(company.shortName);
    ttele->setText(company.tele);
    taddress->setText(company.address);
}

void TF_Guide::btnNext2Click()
{
    // The company's name heads every print and the main window, so the
    // guide does not go on without one.
    if (tname->text().trimmed().isEmpty()) {
        Dialogs::messages().information(Texts::companyNameRequired);
        tname->setFocus();
        return;
    }
    // The texts are stored as typed, untrimmed; only the name's emptiness is checked on a trimmed
    // copy.
    const Settings::Company company{tname->text(), tjc->text(), ttele->text(), taddress->text()};
    Db::Tx tx;
    Settings::updateCompany(company);
    tx.commit();
    // Kept only after the commit returns, so m_companyWritten means the write went through.
    m_company = company;
    m_companyWritten = true;
    showPage(3);
}

void TF_Guide::btnNext3Click()
{
    Dialogs::MessageService &messages = Dialogs::messages();
    // Skipping asks first: Yes moves to page 4, No stays on page 3, and nothing is cleared either
    // way.
    if (rClear4->isChecked()) {
        if (messages.question(Texts::skipQuestion) == Dialogs::Answer::Yes)
            showPage(4);
        return;
    }
    if (messages.question(Texts::clearQuestion) != Dialogs::Answer::Yes)
        return;
    // One transaction, on a worker's own connection to the set.
    const int choice = rClear1->isChecked() ? 1 : rClear2->isChecked() ? 2 : 3;
    // The company goes along only when page 2 wrote it in this run; otherwise a new set keeps
    // whatever createAllTables left.
    const std::optional<Settings::Company> company =
        m_companyWritten ? std::optional(m_company) : std::nullopt;
    LongWork::runOnAccountSet(this, BackupWork::Texts::clearing,
                             [choice, &company](Db::Connection &connection) {
                                 Db::Tx tx(connection);
                                 // rClear1 recreates every table, rClear2 clears through
                                 // clearBusinessAndPartners, and rClear3 through
                                 // clearBusinessData.
                                 if (choice == 1) {
                                     Schema::createAllTables(connection);
                                     // A new set starts with the maker's company
                                     // data; what the operator typed in step 2
                                     // is his, and stays.
                                     if (company)
                                         Settings::updateCompany(*company, connection);
                                 } else if (choice == 2) {
                                     Schema::clearBusinessAndPartners(connection);
                                 } else {
                                     Schema::clearBusinessData(connection);
                                 }
                                 // The commit is reached only when every step above has returned.
                                 tx.commit();
                             });
    // Runs after the work has returned, then the guide moves on to the set-up windows.
    Clearing::afterClearing();
    showPage(4);
}

void TF_Guide::btnNext4Click()
{
    showPage(5);
}

void TF_Guide::btnNext5Click()
{
    // Finish on page 5 only closes the guide.
    close();
}

void TF_Guide::btnPrev2Click()
{
    showPage(1);
}

void TF_Guide::btnPrev3Click()
{
    showPage(2);
}

void TF_Guide::btnPrev4Click()
{
    showPage(3);
}

void TF_Guide::btnPrev5Click()
{
    showPage(4);
}

void TF_Guide::btnExit1Click()
{
    close();
}

void TF_Guide::openForm(const QString &key)
{
    // The guide leads through the set-up whatever the operator's rights.
    FormRegistry &forms = FormRegistry::instance();
    // A key that the registry does not know shows the not-yet message and opens nothing.
    if (!forms.contains(key)) {
        Dialogs::messages().information(Commands::Texts::notYet);
        return;
    }
    forms.open(key);
}

void TF_Guide::btnSet1Click()
{
    openForm(Forms::operators);
}

void TF_Guide::btnSet2Click()
{
    openForm(Forms::suppliers);
}

void TF_Guide::btnSet3Click()
{
    openForm(Forms::customers);
}

void TF_Guide::btnSet6Click()
{
    openForm(Forms::goods);
}

void TF_Guide::btnSet7Click()
{
    openForm(Forms::parameters);
}

void TF_Guide::btnUrlClick()
{
    // Opens TF_Backup2 from page 3's warning line.
    openForm(Forms::backup);
}
