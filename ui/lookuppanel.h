#pragma once

#include "db/rows.h"

#include <QAbstractTableModel>
#include <QFlags>
#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace Db {
class SharedQuery;
}

// A column the lookup grid shows.
struct LookupColumn
{
    QString field;   // column of the rows
    QString caption;
    int width = 100;
};

// The rows of a lookup list with the columns it shows. A row can be marked
// as a department (a flag column of the rows): its code is then shown,
// filtered and written back as "d" + code, which tells a department from a
// partner with the same six digits.
class LookupModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QList<LookupColumn> &columns);
    const QList<LookupColumn> &columns() const { return m_columns; }
    void setCodeField(const QString &field);
    void setNameField(const QString &field);
    void setDepartmentField(const QString &field);
    void setRows(const Db::Rows &rows);
    const Db::Rows &rows() const { return m_rows; }

    // A field of a row as the panel shows, filters and writes it back.
    QString text(int row, const QString &field) const;
    QString code(int row) const { return text(row, m_codeField); }
    QString name(int row) const { return text(row, m_nameField); }
    bool isDepartment(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<LookupColumn> m_columns;
    Db::Rows m_rows;
    QString m_codeField;
    QString m_nameField;
    QString m_departmentField;
};

// Keeps the rows in which any of the filter fields contains the text,
// letter case ignored; every row when the text is empty. Filter fields need
// not be shown (a short code column, say). The text is matched as it
// stands: "%" and "_" are plain characters.
class LookupFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFilterFields(const QStringList &fields);
    const QStringList &filterFields() const { return m_fields; }
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    // A second form of the text a row may match instead (the text as the
    // books store typed text, escaped); none by default.
    void setAlternative(std::function<QString(const QString &)> alternative);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QStringList m_fields;
    QString m_text;
    QString m_alternativeText;
    std::function<QString(const QString &)> m_alternative;
};

enum class LookupButton {
    Add = 0x1,      // "添加(F8)"
    Modify = 0x2,   // "修改(F9)"
    All = 0x4,      // "查询全部"
    Current = 0x8,  // "查询当前"
    Ok = 0x10,      // "确定(F5)", always shown
    Exit = 0x20,    // "退出(Esc)", always shown
};
Q_DECLARE_FLAGS(LookupButtons, LookupButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(LookupButtons)

// The lookup panel of the document and report windows: a list of suppliers,
// customers or departments floating over the window under the line edit it
// serves. Releasing a key in that box (any key but Esc and F5) shows the
// panel and filters the list by the box's trimmed text over the filter
// fields. F5, "确定(F5)" or a double click takes the focused row: the box
// shows its name, its code is written to the code target and chosen() is
// sent; the panel hides. Enter in the box, the search box or the list while
// the panel shows does the same. Esc or "退出(Esc)" hides it. F8 and F9 send
// addRequested() and modifyRequested() when those buttons are shown (F9 only
// while the list has rows); "查询全部" and "查询当前" send their signals.
// The panel is moved by dragging its title.
//
// The panel takes its rows from the caller (a statement the caller ran, or
// a shared query it follows); it knows nothing of the tables behind them.
class LookupPanel : public QFrame
{
    Q_OBJECT
public:
    // The panel floats over `parent` (by default the box's window).
    explicit LookupPanel(QLineEdit *box, QWidget *parent = nullptr);

    QLineEdit *box() const { return m_box; }
    // Serves another box from now on (a panel shared by the boxes of two
    // tabs): keys released there show and filter the panel, and a choice
    // is written there.
    void setBox(QLineEdit *box);
    QTableView *grid() const { return m_grid; }
    LookupModel *lookupModel() const { return m_model; }
    LookupFilter *filterModel() const { return m_filter; }
    QPushButton *button(LookupButton which) const;

    void setTitle(const QString &title);
    QString title() const;
    void setColumns(const QList<LookupColumn> &columns);
    void setFilterFields(const QStringList &fields);
    void setCodeField(const QString &field);
    void setNameField(const QString &field);
    // Rows whose `field` is a true flag (Session::isTrue) are departments.
    void setDepartmentField(const QString &field);
    // Which optional buttons show (Ok and Exit always do).
    void setButtons(LookupButtons buttons);
    // A search box of the panel's own, with its label; typing in it filters
    // too. An empty label removes it.
    void setSearchBox(const QString &label);
    QLineEdit *searchBox() const { return m_search; }
    // A count line under the list: `label` under the first column and the
    // number of rows shown under the second ("商品合计:" 12). An empty label
    // removes it (the default).
    void setCountLine(const QString &label);
    QString countLineText() const;
    // Whether releasing a key in the box shows a hidden panel (the default);
    // off, typing only filters and the panel shows through showPanel().
    void setShowOnTyping(bool on) { m_showOnTyping = on; }
    // See LookupFilter::setAlternative.
    void setFilterAlternative(std::function<QString(const QString &)> alternative);
    // Texts of the box that filter as if it were empty (such as
    // "全部供货商" written there by the window).
    void setBlankTexts(const QStringList &texts);
    // Where the chosen code is written (a hand-over value); may be null.
    void setCodeTarget(QString *target);

    void setRows(const Db::Rows &rows);
    // Follows a shared query: its rows whenever it is opened, none when it
    // is closed; the focused row is kept as the query's current row (the
    // modify editor reads it).
    void setQuery(Db::SharedQuery *query);

    void filter(const QString &text);
    QString filterText() const { return m_filter->text(); }
    int shownRowCount() const;

    // Shows the panel; below its box when it was hidden.
    void showPanel();
    // Clears the filter and shows the panel (the chooser button beside the
    // box), with the focus in its search box (the box it serves when it has
    // none of its own).
    void showAll();
    void hidePanel();

    // The focused row as the rows give it; -1 when the list shows none.
    int currentRow() const;
    QString currentCode() const;
    QString currentName() const;
    // Takes the focused row (see above); false, with nothing written, when
    // the list shows no row.
    bool choose();

    // For windows that see keys before their controls: runs the panel's key
    // (F5, Esc, F8, F9) while the panel shows. True when the key was used.
    bool handleKey(int key);

signals:
    void chosen(const QString &code, const QString &name);
    void addRequested();
    void modifyRequested();
    void allRequested();
    void currentRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeUnderBox();
    void focusFirstRowWhenNone();
    void syncQueryRow();
    void updateCountLine();

    QLineEdit *m_box;
    QLabel *m_title;
    QLabel *m_searchLabel;
    QLineEdit *m_search;
    QTableView *m_grid;
    QWidget *m_countLine = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_countValue = nullptr;
    LookupModel *m_model;
    LookupFilter *m_filter;
    QPushButton *m_buttons[6];
    LookupButtons m_shownButtons;
    QStringList m_blankTexts;
    QString *m_codeTarget = nullptr;
    QPointer<Db::SharedQuery> m_query;
    bool m_showOnTyping = true;
    bool m_enterChose = false;
    bool m_dragging = false;
    QPoint m_dragStartGlobal;
    QPoint m_dragStartPos;
};
