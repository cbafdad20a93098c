/*
 * A drop-down chooser for a line edit. LookupModel shows the rows of a Db::Rows through the
 * configured columns. LookupFilter keeps the rows whose filter fields contain the typed text or
 * its alternative form. LookupPanel is a framed widget over the box's window and holds the grid,
 * an optional search box, a count line and the buttons. Key releases in the box show and filter
 * the panel, and Enter, F5 or a double-click choose the current row. Rows come from setRows or
 * follow a Db::SharedQuery, whose current row tracks the grid's.
 */
#include "lookuppanel.h"

#include "db/numbers.h"
#include "db/sharedquery.h"
#include "services/session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// ---- Model --------------------------------------------------------------------------

void LookupModel::setColumns(const QList<LookupColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// Reset because code cells can change: department rows get their prefix from the code field.
void LookupModel::setCodeField(const QString &field)
{
    beginResetModel();
    m_codeField = field;
    endResetModel();
}

void LookupModel::setNameField(const QString &field)
{
    m_nameField = field;
}

void LookupModel::setDepartmentField(const QString &field)
{
    beginResetModel();
    m_departmentField = field;
    endResetModel();
}

void LookupModel::setRows(const Db::Rows &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// Looks the department field up on each call; an empty or missing field means no row is a
// department.
bool LookupModel::isDepartment(int row) const
{
    const int column = m_departmentField.isEmpty() ? -1 : m_rows.columnIndex(m_departmentField);
    return column >= 0 && Session::isTrue(Db::valueText(m_rows.cell(row, column)));
}

// Gives empty text for an out-of-range row or an unknown field. The code field of a department row
// gets a leading 'd', so department code "012" reads "d012" in the grid, in the filter and, by way
// of text, wherever the model reads the code.
QString LookupModel::text(int row, const QString &field) const
{
    const int column = field.isEmpty() ? -1 : m_rows.columnIndex(field);
    if (row < 0 || row >= m_rows.count() || column < 0)
        return {};
    const QString value = Db::valueText(m_rows.cell(row, column));
    if (field.compare(m_codeField, Qt::CaseInsensitive) == 0 && isDepartment(row))
        return u'd' + value;
    return value;
}

int LookupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int LookupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    Q_ASSERT(checkIndex(index, CheckIndexOption::ParentIsInvalid));
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text(index.row(), m_columns[index.column()].field);
    return {};
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns[section].caption : QVariant();
    return section + 1;
}

// ---- Filter -------------------------------------------------------------------------

void LookupFilter::setFilterFields(const QStringList &fields)
{
    m_fields = fields;
    invalidateFilter();
}

// Setting the same text again does no work. The alternative form is worked out once here, not for
// each row.
void LookupFilter::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_alternativeText = m_alternative ? m_alternative(text) : QString();
    invalidateFilter();
}

void LookupFilter::setAlternative(std::function<QString(const QString &)> alternative)
{
    m_alternative = std::move(alternative);
    m_alternativeText = m_alternative ? m_alternative(m_text) : QString();
    invalidateFilter();
}

// Empty text accepts every row. Otherwise a row passes when any filter field contains the text or
// its alternative, and with no filter fields every row is refused. The alternative is skipped when
// it is empty or equals the text.
bool LookupFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_text.isEmpty())
        return true;
    const auto *model = qobject_cast<const LookupModel *>(sourceModel());
    if (!model)
        return true;
    const bool alternative = !m_alternativeText.isEmpty() && m_alternativeText != m_text;
    for (const QString &field : m_fields) {
        const QString value = model->text(sourceRow, field);
        if (value.contains(m_text, Qt::CaseInsensitive)
            || (alternative && value.contains(m_alternativeText, Qt::CaseInsensitive)))
            return true;
    }
    return false;
}

// ---- Panel --------------------------------------------------------------------------

namespace {

struct ButtonText
{
    LookupButton which;
    const char16_t *caption;
    const char16_t *objectName;
};

// In the order they stand on the panel.
constexpr ButtonText buttonTexts[] = {
    {LookupButton::Add, u"添加(F8)", u"btnAdd"},
    {LookupButton::Modify, u"修改(F9)", u"btnModi"},
    {LookupButton::All, u"查询全部", u"btnAll"},
    {LookupButton::Current, u"查询当前", u"btnCurrent"},
    {LookupButton::Ok, u"确定(F5)", u"btnOK"},
    {LookupButton::Exit, u"退出(Esc)", u"btnExit"},
};

// The position in buttonTexts is also the index into m_buttons.
int slotOf(LookupButton which)
{
    for (int i = 0; i < 6; ++i)
        if (buttonTexts[i].which == which)
            return i;
    return 0;
}

} // namespace

// With no parent the panel lives in the box's top-level window, so it can cover other widgets
// below the box. It stays hidden until showPanel.
LookupPanel::LookupPanel(QLineEdit *box, QWidget *parent)
    : QFrame(parent ? parent : box->window())
    , m_box(box)
    , m_title(new QLabel(this))
    , m_searchLabel(new QLabel(this))
    , m_search(new QLineEdit(this))
    , m_grid(new QTableView(this))
    , m_model(new LookupModel(this))
    , m_filter(new LookupFilter(this))
{
    setObjectName(u"lookupPanel"_s);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    hide();

    m_title->setObjectName(u"title"_s);
    m_title->setCursor(Qt::SizeAllCursor);
    m_title->setAutoFillBackground(true);
    m_title->setBackgroundRole(QPalette::Highlight);
    m_title->setForegroundRole(QPalette::HighlightedText);
    m_title->setContentsMargins(6, 3, 6, 3);
    // The title's mouse events drive dragging in eventFilter.
    m_title->installEventFilter(this);

    m_searchLabel->setObjectName(u"searchLabel"_s);
    m_search->setObjectName(u"tkey"_s);
    m_searchLabel->hide();
    m_search->hide();

    m_filter->setSourceModel(m_model);
    m_grid->setObjectName(u"grid"_s);
    m_grid->setModel(m_filter);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setAlternatingRowColors(true);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchLabel);
    searchRow->addWidget(m_search, 1);
    auto *buttonRow = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        auto *button = new QPushButton(QString::fromUtf16(buttonTexts[i].caption), this);
        button->setObjectName(QString::fromUtf16(buttonTexts[i].objectName));
        // Buttons take no focus and are never auto-default. A click leaves focus in the box or
        // grid, and Enter reaches eventFilter instead of a button.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons[i] = button;
        // The stretch before Ok pushes Ok and Exit to the right end.
        if (buttonTexts[i].which == LookupButton::Ok)
            buttonRow->addStretch(1);
        buttonRow->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 4);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    m_countLine = new QWidget(this);
    m_countLine->setObjectName(u"countLine"_s);
    m_countLabel = new QLabel(m_countLine);
    m_countLabel->setObjectName(u"countLabel"_s);
    m_countValue = new QLabel(m_countLine);
    m_countValue->setObjectName(u"countValue"_s);
    auto *countRow = new QHBoxLayout(m_countLine);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(0);
    countRow->addWidget(m_countLabel);
    countRow->addWidget(m_countValue, 1);
    m_countLine->hide();
    layout->addWidget(m_countLine);
    layout->addLayout(buttonRow);
    // Starts with only Ok and Exit visible.
    setButtons({});
    resize(560, 260);

    connect(button(LookupButton::Ok), &QPushButton::clicked, this, &LookupPanel::choose);
    connect(button(LookupButton::Exit), &QPushButton::clicked, this, &LookupPanel::hidePanel);
    connect(button(LookupButton::Add), &QPushButton::clicked, this, &LookupPanel::addRequested);
    // Modify needs at least one shown row, as F9 does in handleKey.
    connect(button(LookupButton::Modify), &QPushButton::clicked, this, [this] {
        if (shownRowCount() > 0)
            emit modifyRequested();
    });
    connect(button(LookupButton::All), &QPushButton::clicked, this, &LookupPanel::allRequested);
    connect(button(LookupButton::Current), &QPushButton::clicked, this,
            &LookupPanel::currentRequested);
    connect(m_grid, &QTableView::doubleClicked, this, &LookupPanel::choose);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &LookupPanel::syncQueryRow);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { filter(text.trimmed()); });
    // The count tracks the filtered row count, so it changes with every filter and reset.
    connect(m_filter, &QAbstractItemModel::modelReset, this, &LookupPanel::updateCountLine);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &LookupPanel::updateCountLine);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &LookupPanel::updateCountLine);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &LookupPanel::updateCountLine);
    // Keeps the count label as wide as the first column, so the number lines up under the second.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section == 0)
                    m_countLabel->setFixedWidth(size);
            });

    // The box, grid, search box and panel all send their keys through eventFilter, so Enter, F5,
    // Esc, F8 and F9 work wherever focus is.
    for (QObject *watched : {static_cast<QObject *>(m_box), static_cast<QObject *>(m_grid),
                             static_cast<QObject *>(m_search), static_cast<QObject *>(this)})
        watched->installEventFilter(this);
}

// Ignores null or the same box and moves the event filter to the new box.
void LookupPanel::setBox(QLineEdit *box)
{
    if (!box || box == m_box)
        return;
    m_box->removeEventFilter(this);
    m_box = box;
    m_box->installEventFilter(this);
}

QPushButton *LookupPanel::button(LookupButton which) const
{
    return m_buttons[slotOf(which)];
}

void LookupPanel::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString LookupPanel::title() const
{
    return m_title->text();
}

void LookupPanel::setColumns(const QList<LookupColumn> &columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        m_grid->setColumnWidth(i, columns[i].width);
}

void LookupPanel::setFilterFields(const QStringList &fields)
{
    m_filter->setFilterFields(fields);
    focusFirstRowWhenNone();
}

void LookupPanel::setCodeField(const QString &field)
{
    m_model->setCodeField(field);
}

void LookupPanel::setNameField(const QString &field)
{
    m_model->setNameField(field);
}

void LookupPanel::setDepartmentField(const QString &field)
{
    m_model->setDepartmentField(field);
}

// Ok and Exit are always added, whatever is asked.
void LookupPanel::setButtons(LookupButtons buttons)
{
    m_shownButtons = buttons | LookupButton::Ok | LookupButton::Exit;
    for (const ButtonText &text : buttonTexts)
        button(text.which)->setVisible(m_shownButtons.testFlag(text.which));
}

void LookupPanel::setSearchBox(const QString &label)
{
    m_searchLabel->setText(label);
    m_searchLabel->setVisible(!label.isEmpty());
    m_search->setVisible(!label.isEmpty());
}

void LookupPanel::setFilterAlternative(std::function<QString(const QString &)> alternative)
{
    m_filter->setAlternative(std::move(alternative));
    focusFirstRowWhenNone();
}

// An empty label hides the count line.
void LookupPanel::setCountLine(const QString &label)
{
    m_countLabel->setText(label);
    m_countLine->setVisible(!label.isEmpty());
    m_countLabel->setFixedWidth(m_grid->columnWidth(0));
    updateCountLine();
}

QString LookupPanel::countLineText() const
{
    if (m_countLine->isHidden())
        return {};
    return m_countLabel->text() + u' ' + m_countValue->text();
}

void LookupPanel::updateCountLine()
{
    m_countValue->setText(QString::number(m_filter->rowCount()));
}

void LookupPanel::setBlankTexts(const QStringList &texts)
{
    m_blankTexts = texts;
}

void LookupPanel::setCodeTarget(QString *target)
{
    m_codeTarget = target;
}

void LookupPanel::setRows(const Db::Rows &rows)
{
    m_model->setRows(rows);
    focusFirstRowWhenNone();
}

// Drops the old query's connections first. The panel then reloads on opened and clears on closed,
// and a null query clears the rows.
void LookupPanel::setQuery(Db::SharedQuery *query)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (!query) {
        setRows({});
        return;
    }
    connect(query, &Db::SharedQuery::opened, this, [this] { setRows(m_query->rows()); });
    connect(query, &Db::SharedQuery::closed, this, [this] { setRows({}); });
    setRows(query->isOpen() ? query->rows() : Db::Rows());
}

// Texts listed by setBlankTexts count as empty and show every row.
void LookupPanel::filter(const QString &text)
{
    m_filter->setText(m_blankTexts.contains(text) ? QString() : text);
    focusFirstRowWhenNone();
}

int LookupPanel::shownRowCount() const
{
    return m_filter->rowCount();
}

// The panel is placed under the box only when it becomes visible, so a panel dragged elsewhere
// stays where it is while shown.
void LookupPanel::showPanel()
{
    if (!isVisible())
        placeUnderBox();
    show();
    raise();
}

void LookupPanel::showAll()
{
    filter({});
    showPanel();
    // The chooser button opens the panel to search in it: its own search
    // box, else the box it serves.
    QLineEdit *search = m_search->isHidden() ? m_box : m_search;
    search->setFocus(Qt::OtherFocusReason);
}

void LookupPanel::hidePanel()
{
    hide();
}

// Maps the grid's current row through the filter to the model row; -1 when there is none.
int LookupPanel::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_filter->mapToSource(current).row() : -1;
}

QString LookupPanel::currentCode() const
{
    return m_model->code(currentRow());
}

QString LookupPanel::currentName() const
{
    return m_model->name(currentRow());
}

// Returns false and changes nothing without a current row. The box, the code target and hiding all
// happen before chosen is emitted.
bool LookupPanel::choose()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    const QString code = m_model->code(row);
    const QString name = m_model->name(row);
    m_box->setText(name);
    if (m_codeTarget)
        *m_codeTarget = code;
    hidePanel();
    emit chosen(code, name);
    return true;
}

// Works only while the panel is visible. F8 and F9 pass on unhandled when their button is hidden.
// F9 with no shown rows is used up without emitting.
bool LookupPanel::handleKey(int key)
{
    if (!isVisible())
        return false;
    switch (key) {
    case Qt::Key_F5:
        choose();
        return true;
    case Qt::Key_Escape:
        hidePanel();
        return true;
    case Qt::Key_F8:
        if (!m_shownButtons.testFlag(LookupButton::Add))
            return false;
        emit addRequested();
        return true;
    case Qt::Key_F9:
        if (!m_shownButtons.testFlag(LookupButton::Modify))
            return false;
        if (shownRowCount() > 0)
            emit modifyRequested();
        return true;
    default:
        return false;
    }
}

bool LookupPanel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Keys from the title are left alone.
    case QEvent::KeyPress: {
        if (watched == m_title)
            break;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the box, the search box or the list takes the focused
        // row, as F5 does.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isVisible()) {
            // Set so the matching key release in the box does not show and refilter the panel
            // again.
            m_enterChose = choose();
            return true;
        }
        if (handleKey(key))
            return true;
        break;
    }
    // Filtering on release means the box text already holds the typed character. Esc and F5 never
    // reopen the panel. The panel is shown only when showing on typing is on or it is already
    // visible.
    case QEvent::KeyRelease:
        if (watched == m_box) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // The release of the Enter that chose must not open the list again.
            const bool chosen = m_enterChose && (key == Qt::Key_Return || key == Qt::Key_Enter);
            m_enterChose = false;
            if (key != Qt::Key_Escape && key != Qt::Key_F5 && !chosen) {
                if (m_showOnTyping || isVisible())
                    showPanel();
                filter(m_box->text().trimmed());
            }
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == m_title) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragStartGlobal = mouse->globalPosition().toPoint();
                m_dragStartPos = pos();
                return true;
            }
        }
        break;
    case QEvent::MouseMove:
        if (watched == m_title && m_dragging) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // For example, start (100, 50) and a mouse move of (+30, -70) give (130, -20), which
            // is then bounded to y 0.
            QPoint to = m_dragStartPos + (mouse->globalPosition().toPoint() - m_dragStartGlobal);
            // Keep the title within the window, so the panel can always be
            // caught again.
            if (const QWidget *host = parentWidget()) {
                to.setX(qBound(0, to.x(), qMax(0, host->width() - width())));
                to.setY(qBound(0, to.y(), qMax(0, host->height() - m_title->height())));
            }
            move(to);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_title && m_dragging) {
            m_dragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// The box's lower-left corner is mapped into host coordinates, then bounded so the whole panel
// stays inside. With a host 800 wide and a panel 560 wide, x is at most 240.
void LookupPanel::placeUnderBox()
{
    const QWidget *host = parentWidget();
    if (!host)
        return;
    QPoint at = host->mapFromGlobal(m_box->mapToGlobal(QPoint(0, m_box->height())));
    at.setX(qBound(0, at.x(), qMax(0, host->width() - width())));
    at.setY(qBound(0, at.y(), qMax(0, host->height() - height())));
    move(at);
}

// Keeps an existing current row. It only gives the first shown row focus when none is current, so
// Enter and F5 have a row to take.
void LookupPanel::focusFirstRowWhenNone()
{
    if (!m_grid->currentIndex().isValid() && m_filter->rowCount() > 0)
        m_grid->setCurrentIndex(m_filter->index(0, 0));
}

// The grid's model row is used as the query's row index, bounded by the query's count.
void LookupPanel::syncQueryRow()
{
    const int row = currentRow();
    if (m_query && m_query->isOpen() && row >= 0 && row < m_query->count())
        m_query->setCurrentIndex(row);
}
