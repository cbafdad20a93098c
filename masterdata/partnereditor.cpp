#include "partnereditor.h"

#include "formregistry.h"
#include "lookupeditors.h"
#include "lookuppanel.h"
#include "services/lookups.h"
#include "services/text.h"
#include "skins.h"
#include "tf_khgl_type.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

namespace Texts {
const QString zoneHint = u"不存在的地区保存后会自动加入"_s;
const QString supplierNote = u"(期初应付:新增此供应商时,我方目前欠此供应商的货款金额.\n"
                             u"可以在往来帐款的应付款功能中输入期初金额.)"_s;
const QString customerNote = u"(期初应收:新增此客户时,此客户目前欠我方的货款金额,可以在往来帐款\n"
                             u"中的应收款功能输入期初金额.)"_s;
} // namespace Texts

// The grid layout among `layout` and its nested layouts that holds `widget`.
QGridLayout *gridHolding(QLayout *layout, QWidget *widget)
{
    // Searches depth first: this layout if it is a grid holding the widget, then each nested
    // layout, then the layouts of child widgets.
    if (!layout)
        return nullptr;
    if (auto *grid = qobject_cast<QGridLayout *>(layout); grid && grid->indexOf(widget) >= 0)
        return grid;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QGridLayout *found = gridHolding(item->layout(), widget))
            return found;
        if (item->widget() && item->widget()->layout())
            if (QGridLayout *found = gridHolding(item->widget()->layout(), widget))
                return found;
    }
    return nullptr;
}

} // namespace

// Builds the supplier or customer editor on RecordEditor: "..." buttons beside the type and region
// fields open the type editor and a LookupPanel of regions, filtered as the region is typed.
// Opening another window passes a caller word built from kind and mode, then clears it once the
// window returns. Regions are read again on activation and after an add.
PartnerEditor::PartnerEditor(Partners::Kind kind, Mode mode, Descriptor descriptor, QWidget *parent)
    : RecordEditor(std::move(descriptor), parent), m_kind(kind)
{
    setMode(mode);
    const bool supplier = kind == Partners::Kind::Supplier;
    // setMode comes first, since the buttons and callerWord depend on the mode.
    m_typeButton = attachButton(u"comType"_s, u"btnType"_s);
    m_zoneButton = attachButton(u"tZone"_s, u"btnZone"_s);
    connect(m_typeButton, &QToolButton::clicked, this, [this] { editTypes(); });
    connect(m_zoneButton, &QToolButton::clicked, this, [this] { showZones(); });

    m_note = new QLabel(supplier ? Texts::supplierNote : Texts::customerNote, this);
    m_note->setObjectName(u"lNote"_s);
    Skins::setTone(m_note, Skins::Tone::Note);
    bodyLayout()->addWidget(m_note);

    auto *zone = fieldAs<QLineEdit>(u"tZone"_s);
    zone->setToolTip(Texts::zoneHint);
    m_zonePanel = new LookupPanel(zone, this);
    m_zonePanel->setObjectName(u"cxPanelZone"_s);
    m_zonePanel->setTitle(u"所属地区"_s);
    m_zonePanel->setColumns({{u"z_sn"_s, u"编号"_s, 80}, {u"z_name"_s, u"所属地区"_s, 160}, {u"z_jm"_s, u"简码"_s, 80}});
    m_zonePanel->setFilterFields({u"z_sn"_s, u"z_name"_s, u"z_jm"_s});
    m_zonePanel->setCodeField(u"z_sn"_s);
    m_zonePanel->setNameField(u"z_name"_s);
    m_zonePanel->setButtons(LookupButton::Add);
    m_zonePanel->setShowOnTyping(false);
    // The panel also filters on a sanitized form of the typed text.
    m_zonePanel->setFilterAlternative([](const QString &typed) { return Text::sanitizeText(typed); });
    m_zonePanel->resize(420, 220);
    m_zonePanel->button(LookupButton::Add)->setObjectName(u"btnZAdd"_s);
    m_zonePanel->button(LookupButton::Ok)->setObjectName(u"btnZOK"_s);
    m_zonePanel->button(LookupButton::Exit)->setObjectName(u"btnZExit"_s);
    connect(m_zonePanel, &LookupPanel::addRequested, this, [this] { addZone(); });
    // Every edit of the region refilters the panel by the trimmed text.
    connect(zone, &QLineEdit::textChanged, m_zonePanel,
            [this](const QString &text) { m_zonePanel->filter(text.trimmed()); });
}

QToolButton *PartnerEditor::attachButton(const QString &fieldName, const QString &buttonName)
{
    QWidget *widget = field(fieldName);
    auto *button = new QToolButton(this);
    button->setObjectName(buttonName);
    button->setText(u"..."_s);
    button->setFocusPolicy(Qt::NoFocus);
    // The field's grid cell is replaced by a row of field (stretch 1) and button with the same
    // position and spans; without a grid the button is returned unplaced.
    QGridLayout *grid = gridHolding(layout(), widget);
    if (!grid)
        return button; // defensive: a descriptor that lays the field out elsewhere
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(widget);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(2);
    pair->addWidget(widget, 1);
    pair->addWidget(button);
    grid->addLayout(pair, row, column, rowSpan, columnSpan);
    return button;
}

void PartnerEditor::setParty(qint64 id)
{
    setRecord(Partners::recordById(m_kind, id));
}

QString PartnerEditor::callerWord() const
{
    const QString kind = m_kind == Partners::Kind::Supplier ? u"ghsgl"_s : u"khgl"_s;
    // A supplier being added gives "ghsgl_add", a customer being modified "khgl_modi".
    return kind + (mode() == Mode::Add ? u"_add"_s : u"_modi"_s);
}

void PartnerEditor::loadFields()
{
    // The add editor keeps the region typed last time.
    const QString zone = text(u"tZone"_s);
    RecordEditor::loadFields();
    if (mode() == Mode::Add)
        setText(u"tZone"_s, zone);
}

void PartnerEditor::formActivate()
{
    m_zonePanel->hidePanel();
    // Regions are re-read before the base activation so the filter below works on current rows.
    readZones();
    RecordEditor::formActivate();
    m_zonePanel->filter(text(u"tZone"_s).trimmed());
}

void PartnerEditor::readZones()
{
    m_zonePanel->setRows(Lookups::rows(Lookups::Table::Zone));
}

void PartnerEditor::showZones()
{
    m_zonePanel->showPanel();
}

void PartnerEditor::addZone()
{
    const QString word = callerWord();
    FormRegistry &forms = FormRegistry::instance();
    // The word reaches the region editor only for this opening; clearing it after open returns
    // stops later openings from writing back here.
    forms.open(u"TF_Zone"_s, [&](FormDialog &form) { static_cast<LookupEditor &>(form).setCallerWord(word); });
    forms.form<LookupEditor>(u"TF_Zone"_s)->setCallerWord({});
    // Re-read so a region just added shows in the panel.
    readZones();
    m_zonePanel->filter(text(u"tZone"_s).trimmed());
}

void PartnerEditor::editTypes()
{
    const QString word = callerWord();
    FormRegistry &forms = FormRegistry::instance();
    // Suppliers open the LookupEditor of supplier types, customers TF_Khgl_Type; both get the word
    // and then have it cleared.
    if (m_kind == Partners::Kind::Supplier) {
        forms.open(u"TF_Ghsgl_Type"_s,
                   [&](FormDialog &form) { static_cast<LookupEditor &>(form).setCallerWord(word); });
        forms.form<LookupEditor>(u"TF_Ghsgl_Type"_s)->setCallerWord({});
    } else {
        forms.open(u"TF_Khgl_Type"_s,
                   [&](FormDialog &form) { static_cast<TF_Khgl_Type &>(form).setCallerWord(word); });
        forms.form<TF_Khgl_Type>(u"TF_Khgl_Type"_s)->setCallerWord({});
    }
}
