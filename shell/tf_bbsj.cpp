/*
 * Builds the report-design window from the template list: one button per template, in group boxes
 * placed on a grid inside a scroll area. Each button passes its template name to m_designer, which
 * by default opens Report::designTemplate with this window as parent; setDesigner replaces it.
 */
#include "tf_bbsj.h"

#include "designer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

const QList<TF_Bbsj::TemplateButton> &TF_Bbsj::templateButtons()
{
    return Report::TemplateNames::designerEntries();
}

TF_Bbsj::TF_Bbsj(QWidget *parent)
    : FormDialog(parent), m_designer([this](const QString &name) { Report::designTemplate(name, this); })
{
    setObjectName(u"TF_Bbsj"_s);
    setWindowTitle(u"报表设计"_s);
    resize(974, 632);
    // The groups scroll on a screen too low for all of them.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"groupsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *groups = new QWidget(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto *layout = new QGridLayout(groups);
    // Seven groups in two columns: the long lists of the stock-in and
    // stock-out reports on the left and right, the rest beside them.
    QGroupBox *box = nullptr;
    QGridLayout *grid = nullptr;
    int count = 0;
    int boxes = 0;
    for (const TemplateButton &row : templateButtons()) {
        // A new box starts whenever the group title changes, so one group's entries must be
        // consecutive; a group that comes back later in the list gets a second box.
        if (!box || box->title() != row.group) {
            box = new QGroupBox(row.group, groups);
            box->setObjectName(u"gb"_s + QString::number(boxes));
            grid = new QGridLayout(box);
            grid->setSpacing(4);
            // Each row is {row, column, rowSpan, columnSpan}; boxes 1 and 2 span two rows. Boxes
            // past the seventh reuse the last place through std::min and pile up in cell (2, 2).
            static const int places[7][4] = {{0, 0, 1, 1}, {0, 1, 2, 1}, {0, 2, 2, 1}, {1, 0, 1, 1},
                                             {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}};
            const int *p = places[std::min(boxes, 6)];
            layout->addWidget(box, p[0], p[1], p[2], p[3]);
            ++boxes;
            count = 0;
        }
        auto *button = new QPushButton(row.caption, box);
        button->setObjectName(u"btn"_s + row.templateName);
        button->setMinimumHeight(26);
        button->setAutoDefault(false);
        const QString name = row.templateName;
        // The name is captured by value, so each button keeps its own template.
        connect(button, &QPushButton::clicked, this, [this, name] { m_designer(name); });
        // For example, the 13th button of a stock-in group (count 12, ten per column) goes to row
        // 2, column 1. The stretch row at perColumn keeps the buttons at the top.
        const int perColumn = row.group == u"入库管理类"_s || row.group == u"出库管理类"_s ? 10 : 6;
        grid->addWidget(button, count % perColumn, count / perColumn);
        grid->setRowStretch(perColumn, 1);
        ++count;
    }
    for (int r = 0; r < 3; ++r)
        layout->setRowStretch(r, 1);
    scroll->setWidget(groups);
}
