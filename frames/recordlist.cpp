/*
 * Builds the record-list window from its descriptor and runs its commands. The constructor lays
 * out the button bar, the optional search bar, the grid and the popup menu, and connects every
 * button, menu entry and double click to runAction or run. run wraps each command in
 * Errors::guard, so a thrown error is reported and the window stays open. Rows come from the
 * descriptor's read routine or from a named shared query bound to the grid, and reload keeps the
 * current record by its key column. Editors are made on first use and kept, and a delete runs its
 * guards again inside a Tx before it writes.
 */
#include "recordlist.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sharedquery.h"
#include "db/tx.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "griddisplay.h"
#include "services/text.h"
#include "skins.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Any target other than Catalogue, AccountSet included, goes to the account-set connection.
Db::Connection &connectionOf(Db::Target target)
{
    return target == Db::Target::Catalogue ? Db::catalogue() : Db::accountSet();
}

} // namespace

RecordList::Action RecordList::addAction(const QString &caption)
{
    // doubleClickAction and popup items name these objectNames; "btn_Modi" is the double click's
    // default.
    return {.objectName = u"btn_Add"_s, .caption = caption, .kind = Action::Kind::Add};
}

RecordList::Action RecordList::modifyAction(const QString &caption)
{
    return {.objectName = u"btn_Modi"_s, .caption = caption, .kind = Action::Kind::Modify};
}

RecordList::Action RecordList::deleteAction(const QString &caption)
{
    return {.objectName = u"btn_Dele"_s, .caption = caption, .kind = Action::Kind::Delete};
}

RecordList::Action RecordList::exitAction(const QString &caption)
{
    return {.objectName = u"btn_Exit"_s, .caption = caption, .kind = Action::Kind::Exit};
}

RecordList::RecordList(Descriptor descriptor, QWidget *parent)
    : FormDialog(parent)
    , m_descriptor(std::move(descriptor))
{
    // The descriptor is moved in before build runs, so every builder reads the copy the window
    // keeps.
    setObjectName(m_descriptor.formName);
    setWindowTitle(m_descriptor.caption);
    resize(m_descriptor.size);
    build();
}

RecordList::~RecordList() = default;

void RecordList::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    // The bar goes first, then the search bar, then the grid with stretch 1, so only the grid
    // grows when the window is resized.
    layout->addLayout(buildButtonBar());
    if (m_descriptor.hasSearch)
        layout->addWidget(buildSearchBar());

    m_grid = new DataGrid;
    m_grid->setObjectName(m_descriptor.gridName);
    m_grid->setColumns(m_descriptor.columns);
    // m_body holds the grid so that a subclass can add its own controls under it through
    // bodyLayout().
    m_body = new QVBoxLayout;
    m_body->setSpacing(6);
    m_body->addWidget(m_grid, 1);
    layout->addLayout(m_body, 1);

    buildPopup();
    // The row index is ignored: the named action works on the grid's current row, as its button
    // does.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) {
        if (!m_descriptor.doubleClickAction.isEmpty())
            runAction(m_descriptor.doubleClickAction);
    });
}

QHBoxLayout *RecordList::buildButtonBar()
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    for (const Action &action : std::as_const(m_descriptor.actions)) {
        auto *button = new QPushButton(action.caption);
        button->setObjectName(action.objectName);
        button->setMinimumWidth(72);
        // Qt::TabFocus keeps a mouse click from taking focus, so focus stays where it was, e.g. on
        // the grid.
        button->setFocusPolicy(Qt::TabFocus);
        // A button with a drop-down runs no command itself. Each entry captures its item by value,
        // so the lambda does not point into the descriptor's list.
        if (!action.menu.isEmpty()) {
            auto *menu = new QMenu(button);
            for (const Action &item : action.menu) {
                QAction *entry = menu->addAction(item.caption);
                entry->setObjectName(item.objectName);
                const Action copy = item;
                connect(entry, &QAction::triggered, this, [this, copy] { run(copy); });
            }
            button->setMenu(menu);
        } else {
            const QString name = action.objectName;
            connect(button, &QPushButton::clicked, this, [this, name] { runAction(name); });
        }
        bar->addWidget(button);
        // m_buttons lets button() find the bar's buttons, and the search button added below, by
        // objectName.
        m_buttons << button;
    }
    bar->addStretch();
    return bar;
}

QWidget *RecordList::buildSearchBar()
{
    const Search &search = m_descriptor.search;
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_searchEdit = new FilteredLineEdit;
    m_searchEdit->setObjectName(search.editName);
    m_searchEdit->setMinimumWidth(180);
    auto *button = new QPushButton(search.buttonCaption);
    button->setObjectName(search.buttonName);
    button->setFocusPolicy(Qt::TabFocus);
    row->addWidget(new QLabel(search.label));
    row->addWidget(m_searchEdit);
    row->addWidget(button);
    if (!search.note.isEmpty()) {
        auto *note = new QLabel(search.note);
        Skins::setTone(note, Skins::Tone::Note);
        row->addWidget(note);
    }
    row->addStretch();
    m_buttons << button;
    // The guard reports an error from the search instead of letting it leave the click handler.
    connect(button, &QPushButton::clicked, this, [this] { Errors::guard([&] { searchKeys(); }); });
    return panel;
}

void RecordList::buildPopup()
{
    // With no popup items no menu is made, m_popup stays null and popupMenu() returns nullptr.
    if (m_descriptor.popup.isEmpty())
        return;
    m_popup = new QMenu(this);
    m_popup->setObjectName(m_descriptor.formName + u"_Popup"_s);
    for (const PopupItem &item : std::as_const(m_descriptor.popup)) {
        if (item.separator) {
            m_popup->addSeparator();
            continue;
        }
        QAction *entry = m_popup->addAction(item.caption);
        entry->setObjectName(item.objectName);
        entry->setCheckable(item.checkable);
        const PopupItem copy = item;
        connect(entry, &QAction::triggered, this, [this, copy] {
            // A run hook takes precedence over an action name; an item with neither does nothing.
            if (copy.run)
                Errors::guard([&] { copy.run(*this); });
            else if (!copy.action.isEmpty())
                runAction(copy.action);
        });
    }
    m_grid->setPopupMenu(m_popup);
    // beforePopup runs on each request, so it can enable and check items for the current row
    // before the menu shows.
    connect(m_grid, &DataGrid::popupRequested, this, [this](const QPoint &) {
        if (m_descriptor.beforePopup)
            m_descriptor.beforePopup(*this, *m_popup);
    });
}

// ---- Rows ---------------------------------------------------------------------

Db::Rows RecordList::readRows() const
{
    // reload calls this only when no shared query is named; a descriptor with neither throws a
    // Usage DbError here.
    if (!m_descriptor.read)
        throw DbError(DbError::Kind::Usage, m_descriptor.formName,
                      u"the record list has neither a read routine nor a shared query"_s);
    return m_descriptor.read();
}

void RecordList::reload(const QVariant &key)
{
    const QString keyField = m_descriptor.keyField;
    // The key to return to is the given key (an editor's savedKey) or else the current row's key
    // text, read before the rows are replaced. Example: the current row has id "A7", so after the
    // new read locate looks for id "A7".
    QString wanted = key.isValid() ? Db::valueText(key) : QString();
    const int position = m_grid->currentRow();
    if (wanted.isEmpty() && position >= 0 && m_grid->hasColumn(keyField))
        wanted = m_grid->text(position, keyField);

    if (!m_descriptor.sharedQuery.isEmpty()) {
        Db::SharedQuery &query = Db::query(m_descriptor.sharedQuery);
        // The grid is rebound only when it is not already on this query; open then reads the rows
        // again.
        if (m_grid->query() != &query)
            m_grid->setQuery(&query);
        query.open();
    } else {
        m_grid->setRows(readRows());
    }
    if (!wanted.isEmpty() && m_grid->hasColumn(keyField) && m_grid->locate(keyField, wanted))
        return;
    // When the record is gone, the old position is kept but clamped to the rows shown: position 5
    // with 4 rows left selects the 4th shown row. shownRows respects the active filter.
    const int rows = m_grid->shownRowCount();
    if (position >= 0 && rows > 0)
        m_grid->setCurrentRow(m_grid->shownRows().value(std::min(position, rows - 1)));
}

bool RecordList::hasRows() const
{
    // An empty grid reports current row -1, so this is false.
    return m_grid->currentRow() >= 0;
}

Db::Rows RecordList::currentRecord() const
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return {};
    const Db::Rows &rows = m_grid->rows();
    // The result is a one-row Rows with the grid's columns, the shape RecordEditor::setRecord and
    // record() expect.
    return Db::Rows(rows.columns(), {rows.data().at(row)});
}

void RecordList::formActivate()
{
    // The display settings are taken again at each opening, because they follow the current login.
    m_grid->setDisplay(GridDisplay::ofLogin());
    reload();
    // The filter typed last time still holds for the new rows.
    if (m_searchEdit && !m_searchEdit->text().trimmed().isEmpty())
        searchKeys();
}

void RecordList::formClose()
{
    // A shared query is closed and a grid fed by read is cleared, so no rows are kept between
    // openings.
    if (!m_descriptor.sharedQuery.isEmpty())
        Db::query(m_descriptor.sharedQuery).close();
    else
        m_grid->clear();
}

// ---- Commands ---------------------------------------------------------------

const RecordList::Action *RecordList::findAction(const QString &objectName) const
{
    // Only the top level and one level of menu items are searched; the first match wins.
    for (const Action &action : m_descriptor.actions) {
        if (action.objectName == objectName)
            return &action;
        for (const Action &item : action.menu)
            if (item.objectName == objectName)
                return &item;
    }
    return nullptr;
}

void RecordList::runAction(const QString &objectName)
{
    if (const Action *action = findAction(objectName)) {
        const Action copy = *action;
        run(copy);
        return;
    }
    // Next come the popup items, then the search button's name; an unknown name does nothing.
    for (const PopupItem &item : std::as_const(m_descriptor.popup))
        if (item.objectName == objectName && !item.separator) {
            if (item.run)
                Errors::guard([&] { item.run(*this); });
            else if (!item.action.isEmpty())
                runAction(item.action);
            return;
        }
    if (m_descriptor.hasSearch && objectName == m_descriptor.search.buttonName)
        Errors::guard([&] { searchKeys(); });
}

void RecordList::run(const Action &action)
{
    Errors::guard([&] {
        switch (action.kind) {
        case Action::Kind::Add:
            addRecord();
            break;
        case Action::Kind::Modify:
            modifyRecord();
            break;
        case Action::Kind::Delete:
            deleteRecord();
            break;
        case Action::Kind::Exit:
            reject();
            break;
        case Action::Kind::Custom:
            // A Custom action marked needsRows returns silently when the list is empty.
            if (action.needsRows && !hasRows())
                return;
            if (action.run)
                action.run(*this);
            break;
        }
    });
}

RecordEditor *RecordList::editor(RecordEditor::Mode mode)
{
    // Without a modifyEditor factory, Modify uses the add editor's slot: one editor serves both
    // modes, and its mode is set at each opening.
    const bool modify = mode == RecordEditor::Mode::Modify && m_descriptor.modifyEditor;
    RecordEditor *&slot = modify ? m_modifyEditor : m_addEditor;
    if (!slot) {
        const auto &factory = modify ? m_descriptor.modifyEditor : m_descriptor.addEditor;
        if (!factory)
            return nullptr;
        // The editor gets this list as parent and is reused at every later opening.
        slot = factory(this);
    }
    return slot;
}

void RecordList::openEditor(RecordEditor::Mode mode)
{
    RecordEditor *e = editor(mode);
    if (!e)
        return;
    e->setMode(mode);
    // Add passes an empty Rows, so a record left from an earlier Modify is dropped.
    e->setRecord(mode == RecordEditor::Mode::Modify ? currentRecord() : Db::Rows());
    // Only an accepted editor causes a reload; its savedKey becomes the current row.
    if (e->openModal() == QDialog::Accepted)
        reload(e->savedKey());
}

QString RecordList::firstRefusal(const QList<Guard> &guards, const Db::Row &row)
{
    for (const Guard &guard : guards) {
        // Guards run in order; the first non-empty text is returned and later guards are not
        // called.
        const QString refusal = guard(row);
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

void RecordList::addRecord()
{
    openEditor(RecordEditor::Mode::Add);
}

void RecordList::modifyRecord()
{
    if (!hasRows())
        return;
    const Db::Rows record = currentRecord();
    const QString refusal = firstRefusal(m_descriptor.modifyGuards, record.at(0));
    if (!refusal.isEmpty()) {
        Dialogs::messages().information(refusal);
        return;
    }
    openEditor(RecordEditor::Mode::Modify);
}

void RecordList::deleteRecord()
{
    if (!hasRows() || !m_descriptor.deleteRecord)
        return;
    const Db::Rows record = currentRecord();
    const Db::Row row = record.at(0);
    QString refusal = firstRefusal(m_descriptor.deleteGuards, row);
    if (!refusal.isEmpty()) {
        Dialogs::messages().information(refusal);
        return;
    }
    // An empty deleteQuestion skips the question; any answer but Yes stops the delete.
    if (!m_descriptor.deleteQuestion.isEmpty()
        && Dialogs::messages().question(m_descriptor.deleteQuestion) != Dialogs::Answer::Yes)
        return;
    {
        // The guards run again inside the Tx so they check the books as the write finds them. On a
        // refusal, commit is never called. An exception from deleteRecord leaves the block
        // uncommitted and reaches the guard in run.
        Db::Tx tx(connectionOf(m_descriptor.target));
        refusal = firstRefusal(m_descriptor.deleteGuards, row);
        if (refusal.isEmpty()) {
            m_descriptor.deleteRecord(row);
            tx.commit();
        }
    }
    // The refusal is shown only after the Tx block has closed.
    if (!refusal.isEmpty()) {
        Dialogs::messages().information(refusal);
        return;
    }
    // reload gets no key; the deleted record's key is not found, so the current row stays at its
    // position, clamped.
    reload();
    // afterDelete gets the row read before the delete, since it is no longer in the grid.
    if (m_descriptor.afterDelete)
        m_descriptor.afterDelete(*this, row);
}

void RecordList::searchKeys()
{
    if (!m_searchEdit)
        return;
    const QString typed = m_searchEdit->text().trimmed();
    if (typed.isEmpty()) {
        m_grid->setFilter({});
        return;
    }
    // Stored text is escaped; a key matches its escaped or its typed form.
    QStringList keys{Text::sanitizeText(typed)};
    // The typed text is added only when escaping changed it, so there is no duplicate criterion.
    if (!keys.contains(typed))
        keys << typed;
    QList<Grid::Criterion> criteria;
    for (const QString &field : std::as_const(m_descriptor.search.fields))
        for (const QString &key : std::as_const(keys))
            criteria << Grid::Criterion{field, Grid::Criterion::Op::Contains, key};
    m_grid->setFilter(criteria, Grid::Combine::Or);
}

bool RecordList::formKeyDown(QKeyEvent *event)
{
    // A key with Ctrl, Alt or Shift is left to other handlers by returning false; the keypad
    // modifier alone still counts.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return false;
    const int key = event->key();
    // The search key is tested before the action keys, so an action bound to the same key never
    // runs from the keyboard.
    if (m_descriptor.hasSearch && key == m_descriptor.search.key) {
        Errors::guard([&] { searchKeys(); });
        return true;
    }
    // Only top-level actions' keys are checked; a key goes through runAction, just as a click
    // does.
    for (const Action &action : std::as_const(m_descriptor.actions))
        if (action.key != 0 && action.key == key) {
            runAction(action.objectName);
            return true;
        }
    return false;
}

QPushButton *RecordList::button(const QString &objectName) const
{
    for (QPushButton *b : m_buttons)
        if (b->objectName() == objectName)
            return b;
    return nullptr;
}
