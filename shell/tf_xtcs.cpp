/*
 * Provides the system settings dialog, with a company page and a parameter page. The parameter
 * page is built from one table. Each entry's name becomes a widget's object name, and loadValues
 * and saveValue find the widgets again with findChild, converting each one to or from its column
 * according to its Kind. formActivate hides the payment group, returns to the first page and loads
 * the stored values. OK saves through Settings::saveValue and, only on success, settingsApplied
 * reloads the session and refreshes the main window's caption. Restore-defaults writes the
 * defaults, then reloads the dialog and the session the same way.
 */
#include "tf_xtcs.h"

#include "db/numbers.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "services/session.h"
#include "services/settings.h"
#include "skins.h"
#include "startup.h"
#include "tf_main.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window's own texts.
namespace Texts {
const QString caption = u"系统设置"_s;
const QString companyPage = u"公司信息"_s;
const QString parameterPage = u"系统参数"_s;
const QString ok = u"确定(F5)"_s;
const QString cancel = u"取消(Esc)"_s;
const QString restore = u"恢复默认系统设置"_s;
const QString companyRequired = u"公司信息必须填写！"_s;
const QString restoreQuestion = u"您的操作要恢复系统默认设置，确认吗？"_s;
const QString restored = u"默认系统设置已恢复！"_s;
const QString paymentGroup = u"微信支付宝参数"_s;
const QString scanPay = u"启用微信支付宝支付功能"_s;
const QString merchantId = u"商户ID："_s;
const QString merchantKey = u"商户KEY："_s;
// The doubled backslash in the literal shows as a single path separator.
const QString merchantForm = u"模板文件\\微信支付商户资料表.xls"_s;
} // namespace Texts

// The company page: label, edit, column.
struct CompanyControl
{
    QString label;
    QString name;
    QString column;
    // A pointer to member: buildCompanyPage stores each new edit through it, so this table alone
    // fills tname, tjc, ttele and taddress.
    QLineEdit *TF_Xtcs::*edit;
};

// The order of entries is the order of the rows on the company page.
const CompanyControl companyControls[] = {
    {u"公司全名："_s, u"tname"_s, u"c_name"_s, &TF_Xtcs::tname},
    {u"公司简名："_s, u"tjc"_s, u"c_jc"_s, &TF_Xtcs::tjc},
    {u"联系电话："_s, u"ttele"_s, u"c_tele"_s, &TF_Xtcs::ttele},
    {u"联系地址："_s, u"taddress"_s, u"c_address"_s, &TF_Xtcs::taddress},
};

// How a parameter is shown and stored.
enum class Kind {
    Check,    // check box: a yes/no column
    Radio,    // radio button of the goods-code pair: a yes/no column
    Choice,   // fixed list: the item index, from 0
    Digit,    // one digit
    Discount, // the lowest sale discount, two decimals
};

// Every parameter control of the page "系统参数": its name, column, kind,
// the text before it (the box's own text for check boxes and radio
// buttons), the list items and the text after it.
struct ParameterControl
{
    QString name;
    QString column;
    Kind kind;
    QString caption;
    // Defaulted, so most entries give only name, column, kind and caption.
    QStringList items = {};
    QString after = {};
};

const QList<ParameterControl> &parameterControls()
{
    // Order here sets the on-screen order of switches and lists, and names must be unique because
    // widgets are found by name. tzjews has no caption, which keeps it out of the lists grid; it
    // is placed beside chkZjews instead.
    static const QList<ParameterControl> controls = {
        {u"chkXgdj"_s, u"cs_xgdj"_s, Kind::Check, u"销售时允许修改销售单价"_s},
        {u"chkKc"_s, u"cs_kc"_s, Kind::Check, u"库存为零时允许采购退货、销售"_s},
        {u"chkCt"_s, u"cs_ct"_s, Kind::Check, u"采购退货时只能退该供货商供应的商品"_s},
        {u"chkXt"_s, u"cs_xt"_s, Kind::Check, u"销售退货时只能退向该客户销售过的商品"_s},
        {u"chkSpbh"_s, u"cs_spbh"_s, Kind::Radio, u"增加商品基本信息时按流水自动编号"_s},
        {u"chkPyjm"_s, u"cs_pyjm"_s, Kind::Radio, u"增加商品基本信息时按拼音简码编号"_s},
        {u"chkEmploy"_s, u"cs_employ"_s, Kind::Check, u"采购时显示当前供货商历史信息"_s},
        {u"chkShdj"_s, u"cs_shdj"_s, Kind::Check, u"单据保存后直接审核(选中后审核权限将被忽略)"_s},
        {u"chkDjzddy"_s, u"cs_djzddy"_s, Kind::Check, u"采购、销售单据保存时自动打印"_s},
        {u"chkKhyfk"_s, u"cs_cs001"_s, Kind::Check, u"客户预付款不足时给出提醒"_s},
        {u"chkXshbfh"_s, u"cs_cs003"_s, Kind::Check, u"金额前面不显示货币符号"_s},
        {u"chkJhzk"_s, u"cs_jhzk"_s, Kind::Check, u"启用商品折扣功能"_s},
        {u"tzdzk"_s, u"cs_zdzk"_s, Kind::Discount, u"最低销售折扣："_s, {}, u"1为不打折,0.8为打8折"_s},
        {u"chkYs"_s, u"cs_ys"_s, Kind::Check, u"在商品信息中加入颜色信息"_s},
        {u"chkHuojia"_s, u"cs_huojia"_s, Kind::Check, u"在商品信息中加入货架信息"_s},
        {u"chkChandi"_s, u"cs_chandi"_s, Kind::Check, u"在商品信息中加入产地信息"_s},
        {u"chkPossk"_s, u"cs_possk"_s, Kind::Check, u"出入库时显示商品备注信息"_s},
        {u"chkTx"_s, u"cs_tx"_s, Kind::Check, u"程序启动时弹出提醒窗口"_s},
        {u"chkMryt"_s, u"cs_mryt"_s, Kind::Check, u"程序启动时显示每日一贴"_s},
        {u"chkActivate"_s, u"cs_activate"_s, Kind::Check, u"销售时显示当前客户历史信息"_s},
        {u"chkTmzdsc"_s, u"cs_tmzdsc"_s, Kind::Check, u"选择商品时，双击商品可以自动选择"_s},
        {u"chkBcqdy"_s, u"cs_bcqdy"_s, Kind::Check, u"单据保存之前不能打印"_s},
        {u"chkFzdw"_s, u"cs_fzdw"_s, Kind::Check, u"启用商品辅助单位、一品多码功能"_s},
        {u"chkHcj"_s, u"cs_hcj"_s, Kind::Check, u"选择商品时，按回车键开始查询"_s},
        {u"chkDjpfj"_s, u"cs_cs013"_s, Kind::Check, u"启用商品等级批发价(1--5级)"_s},
        {u"chkXstime"_s, u"cs_cs014"_s, Kind::Check, u"销售单日期记录到分秒"_s},
        {u"comCgdj"_s, u"cs_cgdj"_s, Kind::Choice, u"采购进货、采购退货的单价显示为："_s,
         {u"平均进价"_s, u"最近进价"_s, u"预设进价"_s}},
        {u"comXsdj"_s, u"cs_xsdj"_s, Kind::Choice, u"销售时默认销售价格显示为："_s,
         {u"预设售价"_s, u"该客户上次售价"_s}},
        {u"tXsws"_s, u"cs_xsws"_s, Kind::Digit, u"系统金额小数位数："_s},
        {u"tCbjs"_s, u"cs_cbjs"_s, Kind::Digit, u"系统数量小数位数："_s},
        {u"chkZjews"_s, u"cs_zjews"_s, Kind::Check, u"合计金额保留"_s},
        {u"tzjews"_s, u"cs_jews"_s, Kind::Digit, {}, {}, u"位小数，单价位数不变"_s},
        {u"comDjrq"_s, u"cs_djrq"_s, Kind::Choice, u"采购、销售单据日期默认为"_s,
         {u"系统日期"_s, u"上单日期"_s}},
        {u"comDysx"_s, u"cs_dysx"_s, Kind::Choice, u"采购单、销售单商品打印顺序"_s,
         {u"默认顺序"_s, u"商品编号顺序"_s, u"商品名称顺序"_s}},
        {u"comXsjgts"_s, u"cs_xsjgts"_s, Kind::Choice, u"应收应付与实收实付之间的差额用"_s,
         {u"平摊法"_s, u"优惠商品"_s}, u"平衡"_s},
        {u"comActivatets"_s, u"cs_activatets"_s, Kind::Choice, u"支付方式默认为"_s,
         {u"实付结算"_s, u"余额记帐"_s}},
        {u"comCgje"_s, u"cs_cgje"_s, Kind::Choice, u"采购进货实付金额默认为"_s,
         {u"应付金额"_s, u"零"_s}},
        {u"comXsje"_s, u"cs_xsje"_s, Kind::Choice, u"商品销售实收金额默认为"_s,
         {u"应收金额"_s, u"零"_s}},
    };
    return controls;
}

const ParameterControl &control(const QString &name)
{
    // Returns the first entry with the given name; it is called only with names that the table
    // holds.
    const QList<ParameterControl> &controls = parameterControls();
    return *std::find_if(controls.begin(), controls.end(),
                         [&name](const ParameterControl &c) { return c.name == name; });
}

// The discount edit: at most 9 characters, two decimals.
constexpr int discountLength = 9;
// Shared by the edit's validator and by discountText, so what can be typed and what is shown have
// the same two decimals.
constexpr int discountDecimals = 2;
// The hidden merchant id and key.
constexpr int merchantLength = 50;

QString discountText(double value)
{
    // For example, 0.8 is shown as "0.80" and 1 as "1.00".
    return QString::number(value, 'f', discountDecimals);
}

// As wide as its digit and arrows need under the skin worn, which gives
// the box its padding and buttons: a width fixed in pixels cuts the digit
// under some skins.
QSpinBox *digitBox()
{
    // QSpinBox clamps setValue to this range, so a stored 12 is shown as 9, and a negative value
    // is shown as 0.
    auto *box = new QSpinBox;
    box->setRange(0, 9);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    Skins::setTone(label, Skins::Tone::Hint);
    return label;
}

} // namespace

TF_Xtcs::TF_Xtcs(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Xtcs"_s);
    setWindowTitle(Texts::caption);

    cxPage = new QTabWidget;
    cxPage->setObjectName(u"cxPage"_s);
    // Building the pages also sets the member pointers that every later method uses.
    cxTab1 = buildCompanyPage();
    cxTab1->setObjectName(u"cxTab1"_s);
    cxTab2 = buildParameterPage();
    cxTab2->setObjectName(u"cxTab2"_s);
    cxPage->addTab(cxTab1, Texts::companyPage);
    cxPage->addTab(cxTab2, Texts::parameterPage);

    btnDefault = new QPushButton(Texts::restore);
    btnDefault->setObjectName(u"btnDefault"_s);
    btnOK = new QPushButton(Texts::ok);
    btnOK->setObjectName(u"btnOK"_s);
    btnCancel = new QPushButton(Texts::cancel);
    btnCancel->setObjectName(u"btnCancel"_s);
    for (QPushButton *b : {btnDefault, btnOK, btnCancel})
        b->setMinimumWidth(110);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    // The pages scroll, so the window fits a small screen (1366×768 with a
    // taskbar) while opening at full size wherever the screen has room.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"cxScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(cxPage);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addLayout(buttons);

    const QMargins m = layout->contentsMargins();
    // Width 896 and the height the content asks for, then bounded by the screen less 16×48. On an
    // available area of 1366×728, for example, the height is capped at 680 while the width stays
    // 896.
    QSize full(896, cxPage->sizeHint().height() + layout->spacing() + buttons->sizeHint().height()
                        + m.top() + m.bottom());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        full = full.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    resize(full);

    // Cancel only closes; edits are dropped, because each opening reloads the stored values.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
}

QWidget *TF_Xtcs::buildCompanyPage()
{
    auto *page = new QWidget;
    auto *group = new QGroupBox(Texts::companyPage);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(40, 24, 40, 24);
    grid->setVerticalSpacing(16);
    // Column 1 stretches, so the edits take the spare width and the labels keep theirs.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const CompanyControl &c : companyControls) {
        auto *edit = new QLineEdit;
        edit->setObjectName(c.name);
        // As long as the column keeps: a longer text could not be stored.
        edit->setMaxLength(Settings::companyMaxLength(c.column));
        this->*c.edit = edit;
        grid->addWidget(new QLabel(c.label), row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        ++row;
    }

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *TF_Xtcs::buildParameterPage()
{
    auto *page = new QWidget;
    // Maps names to the new widgets for the layout below; it lasts only for this build.
    QHash<QString, QWidget *> made;
    // The two Radio entries join this group so that at most one goods-code rule can be chosen;
    // loadValues finds it again by this object name.
    auto *goodsCode = new QButtonGroup(page);
    goodsCode->setObjectName(u"goodsCodeGroup"_s);

    for (const ParameterControl &c : parameterControls()) {
        QWidget *w = nullptr;
        switch (c.kind) {
        case Kind::Check:
            w = new QCheckBox(c.caption);
            break;
        case Kind::Radio: {
            auto *radio = new QRadioButton(c.caption);
            goodsCode->addButton(radio);
            w = radio;
            break;
        }
        case Kind::Choice: {
            auto *combo = new FixedListCombo;
            combo->setItems(c.items);
            w = combo;
            break;
        }
        case Kind::Digit:
            w = digitBox();
            break;
        case Kind::Discount: {
            auto *edit = new QLineEdit;
            auto *validator = new NumberValidator(edit);
            validator->setDecimals(discountDecimals);
            validator->setMaxLength(discountLength);
            edit->setValidator(validator);
            edit->setMaxLength(discountLength);
            edit->setFixedWidth(80);
            edit->setAlignment(Qt::AlignRight);
            w = edit;
            break;
        }
        }
        // loadValues and saveValue reach every parameter widget by this name, and their
        // static_casts rely on the widget having the kind its entry gives it.
        w->setObjectName(c.name);
        made.insert(c.name, w);
    }
    // qobject_cast gives null if a name's widget is of another kind, so these names must keep the
    // kinds the table gives them.
    chkJhzk = qobject_cast<QCheckBox *>(made.value(u"chkJhzk"_s));
    tzdzk = qobject_cast<QLineEdit *>(made.value(u"tzdzk"_s));
    chkZjews = qobject_cast<QCheckBox *>(made.value(u"chkZjews"_s));
    tzjews = qobject_cast<QSpinBox *>(made.value(u"tzjews"_s));
    tXsws = qobject_cast<QSpinBox *>(made.value(u"tXsws"_s));
    tCbjs = qobject_cast<QSpinBox *>(made.value(u"tCbjs"_s));
    comXsjgts = qobject_cast<FixedListCombo *>(made.value(u"comXsjgts"_s));

    // Switches in two columns, in the order of the table.
    auto *switches = new QGroupBox;
    auto *switchGrid = new QGridLayout(switches);
    switchGrid->setHorizontalSpacing(24);
    switchGrid->setVerticalSpacing(6);
    int index = 0;
    for (const ParameterControl &c : parameterControls()) {
        // chkJhzk and chkZjews are left out here and placed in the rows beside their values.
        if ((c.kind != Kind::Check && c.kind != Kind::Radio) || c.name == u"chkJhzk"_s
            || c.name == u"chkZjews"_s)
            continue;
        // Two per row. For example, index 5 goes to row 2, column 1.
        switchGrid->addWidget(made.value(c.name), index / 2, index % 2);
        ++index;
    }

    // The two switches with a value beside them.
    auto *discountRow = new QHBoxLayout;
    discountRow->addWidget(chkJhzk);
    discountRow->addSpacing(24);
    discountRow->addWidget(new QLabel(control(u"tzdzk"_s).caption));
    discountRow->addWidget(tzdzk);
    discountRow->addWidget(note(control(u"tzdzk"_s).after));
    discountRow->addStretch();
    auto *totalsRow = new QHBoxLayout;
    totalsRow->addWidget(chkZjews);
    totalsRow->addWidget(tzjews);
    totalsRow->addWidget(new QLabel(control(u"tzjews"_s).after));
    totalsRow->addStretch();
    // The first free row after the switches. With 24 switches, rows 0–11 are used and nextRow is
    // 12; with 23 switches, row 11 is half full and (23+1)/2 still gives 12.
    const int nextRow = (index + 1) / 2;
    switchGrid->addLayout(discountRow, nextRow, 0, 1, 2);
    switchGrid->addLayout(totalsRow, nextRow + 1, 0, 1, 2);

    // Lists and digits in two columns: text before, control, text after.
    auto *choices = new QGroupBox;
    auto *choiceGrid = new QGridLayout(choices);
    choiceGrid->setHorizontalSpacing(6);
    choiceGrid->setVerticalSpacing(8);
    index = 0;
    for (const ParameterControl &c : parameterControls()) {
        // Only lists and the captioned digits (tXsws, tCbjs) go here; the uncaptioned tzjews
        // already sits in the totals row.
        if (c.kind != Kind::Choice && !(c.kind == Kind::Digit && !c.caption.isEmpty()))
            continue;
        const int row = index / 2;
        // Each half uses four columns: caption, control, text after, and a stretch column. Index
        // 3, for example, goes to row 1 with its caption in column 4 and its control in column 5;
        // columns 3 and 7 take the slack, and column 3 keeps at least 24 px between the halves.
        const int column = (index % 2) * 4;
        QWidget *w = made.value(c.name);
        if (c.kind == Kind::Choice)
            w->setMinimumWidth(130);
        choiceGrid->addWidget(new QLabel(c.caption), row, column, Qt::AlignRight);
        choiceGrid->addWidget(w, row, column + 1, Qt::AlignLeft);
        if (!c.after.isEmpty())
            choiceGrid->addWidget(new QLabel(c.after), row, column + 2, Qt::AlignLeft);
        ++index;
    }
    choiceGrid->setColumnStretch(3, 1);
    choiceGrid->setColumnMinimumWidth(3, 24);
    choiceGrid->setColumnStretch(7, 1);

    // Scan-code payment: hidden at every showing, so its values cannot be
    // changed here and are carried over by the save.
    grpWxzf = new QGroupBox(Texts::paymentGroup);
    grpWxzf->setObjectName(u"grpWxzf"_s);
    chkWxzf = new QCheckBox(Texts::scanPay);
    chkWxzf->setObjectName(u"chkWxzf"_s);
    tmchid = new QLineEdit;
    tmchid->setObjectName(u"tmchid"_s);
    tmchid->setMaxLength(merchantLength);
    tkey = new QLineEdit;
    tkey->setObjectName(u"tkey"_s);
    tkey->setMaxLength(merchantLength);
    auto *payment = new QGridLayout(grpWxzf);
    payment->addWidget(chkWxzf, 0, 0, 1, 2);
    payment->addWidget(new QLabel(Texts::merchantId), 1, 0, Qt::AlignRight);
    payment->addWidget(tmchid, 1, 1);
    payment->addWidget(new QLabel(Texts::merchantKey), 2, 0, Qt::AlignRight);
    payment->addWidget(tkey, 2, 1);
    payment->addWidget(note(Texts::merchantForm), 3, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(switches);
    layout->addWidget(choices);
    layout->addWidget(grpWxzf);
    layout->addStretch();
    return page;
}

void TF_Xtcs::formActivate()
{
    // Hidden again at every opening.
    grpWxzf->hide();
    cxPage->setCurrentWidget(cxTab1);
    comXsjgts->setEnabled(true);
    // Values are loaded before the scroll reset and the focus, so the first edit shown already
    // holds its stored text.
    loadValues();
    // Every opening starts at the top of the page, whatever was scrolled to
    // last time.
    if (auto *scroll = findChild<QScrollArea *>(u"cxScroll"_s)) {
        scroll->verticalScrollBar()->setValue(0);
        scroll->horizontalScrollBar()->setValue(0);
    }
    tname->setFocus();
}

void TF_Xtcs::loadValues()
{
    const Settings::Company company = Settings::readCompany();
    tname->setText(company.name);
    tjc->setText(company.shortName);
    ttele->setText(company.tele);
    taddress->setText(company.address);

    const Settings::Parameters stored = Settings::readParameters();
    // Every column is read as text through Db::valueText, so each Kind below parses that text in
    // its own way.
    const auto text = [&stored](const QString &column) { return Db::valueText(stored.value(column)); };

    // Neither goods-code radio is set unless its column says so; with both
    // set, the second one, set last, wins.
    auto *goodsCode = findChild<QButtonGroup *>(u"goodsCodeGroup"_s);
    // An exclusive group will not let its last checked button be unchecked, so exclusivity is
    // turned off while both buttons are cleared and turned back on afterwards.
    goodsCode->setExclusive(false);
    for (QAbstractButton *b : goodsCode->buttons())
        b->setChecked(false);
    goodsCode->setExclusive(true);

    for (const ParameterControl &c : parameterControls()) {
        QWidget *w = findChild<QWidget *>(c.name);
        switch (c.kind) {
        case Kind::Check:
            static_cast<QCheckBox *>(w)->setChecked(Session::isTrue(text(c.column)));
            break;
        case Kind::Radio:
            if (Session::isTrue(text(c.column)))
                static_cast<QRadioButton *>(w)->setChecked(true);
            break;
        case Kind::Choice: {
            auto *combo = static_cast<FixedListCombo *>(w);
            bool ok = false;
            const int index = text(c.column).toInt(&ok);
            // A stored value that is not a number, or that falls outside the list, leaves no
            // selection. For example, "2" for comXsdj, which has two items, gives -1, and
            // saveValue then writes nothing for that column.
            combo->setCurrentIndex(ok && index >= 0 && index < combo->count() ? index : -1);
            break;
        }
        case Kind::Digit:
            // Text that is not a number reads as 0, and the spin box then clamps the value to 0–9.
            static_cast<QSpinBox *>(w)->setValue(text(c.column).toInt());
            break;
        case Kind::Discount:
            // Read as a double and shown with two decimals; a stored value that is not a number
            // becomes "0.00".
            static_cast<QLineEdit *>(w)->setText(discountText(stored.value(c.column).toDouble()));
            break;
        }
    }

    chkWxzf->setChecked(Session::isTrue(text(u"cs_wxzf"_s)));
    tmchid->setText(text(u"cs_mchid"_s));
    tkey->setText(text(u"cs_key"_s));
}

bool TF_Xtcs::saveValue()
{
    // Validated before any parameter is gathered, so incomplete company info stops the save with
    // nothing written.
    const Settings::Company company{tname->text(), tjc->text(), ttele->text(), taddress->text()};
    if (!Settings::companyComplete(company)) {
        Dialogs::messages().information(Texts::companyRequired);
        return false;
    }

    Settings::Parameters values;
    for (const ParameterControl &c : parameterControls()) {
        QWidget *w = findChild<QWidget *>(c.name);
        switch (c.kind) {
        case Kind::Check:
        case Kind::Radio:
            // Stored as a bool, which covers both check boxes and the goods-code radios.
            values.insert(c.column, static_cast<QAbstractButton *>(w)->isChecked());
            break;
        case Kind::Choice: {
            // A stored value the list could not show stays as it is.
            const int index = static_cast<FixedListCombo *>(w)->currentIndex();
            if (index >= 0)
                values.insert(c.column, index);
            break;
        }
        case Kind::Digit:
            values.insert(c.column, static_cast<QSpinBox *>(w)->value());
            break;
        case Kind::Discount:
            // Empty or partial text such as "." reads as 0.
            values.insert(c.column, static_cast<QLineEdit *>(w)->text().toDouble());
            break;
        }
    }

    // accept runs only after the write returns, so if the write throws, the dialog stays open and
    // btnOKClick skips settingsApplied.
    Settings::saveValue(company, values);
    accept();
    return true;
}

void TF_Xtcs::settingsApplied()
{
    // The rest of the program reads parameters from the session, so new values take effect only
    // after this reload.
    Session::loadSettings();
    // The caption shows the company's short name.
    if (Startup::MainWindow *main = Startup::mainWindow())
        main->refreshCaption();
}

void TF_Xtcs::btnOKClick()
{
    Errors::guard([this] {
        if (saveValue())
            settingsApplied();
    });
}

void TF_Xtcs::btnCancelClick()
{
    close();
}

void TF_Xtcs::btnDefaultClick()
{
    Errors::guard([this] {
        // Any answer other than Yes leaves the settings untouched.
        if (Dialogs::messages().question(Texts::restoreQuestion) != Dialogs::Answer::Yes)
            return;
        Settings::restoreDefaults();
        // Reloads the defaults into the controls and resets to the company page; the next line
        // then shows the parameter page, so the restored values are in view.
        formActivate();
        cxPage->setCurrentWidget(cxTab2);
        // Keeps the session in step with the defaults just written, as a save does.
        settingsApplied();
        Dialogs::messages().information(Texts::restored);
    });
}

bool TF_Xtcs::formKeyDown(QKeyEvent *event)
{
    // F5 matches the OK button's caption and goes through the same guarded save; the key is
    // reported as handled, while every other key returns false.
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return true;
    }
    return false;
}
