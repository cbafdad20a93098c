/*
 * Builds the returns window's test fixture on SpxsTest's books. Each test gets a new TF_Xsth,
 * which TearDown destroys before the parent's teardown, and the handed-over return number is
 * cleared at the same time. Helpers find child widgets and grids by name and read the shown text
 * of a grid column. Returns are created and reviewed directly through Documents and Ledger, not
 * through the window. openX activates the window before showing it, and showTab opens it and then
 * switches to the given page.
 */
#pragma once

// The sales returns window's test fixture: the sales window's books (see
// SpxsTest) with the returns window over them.
#include "spxs_support.h"
#include "ledger/commands.h"
#include "tf_xsth.h"

#include <QRadioButton>

class XsthTest : public SpxsTest
{
protected:
    void SetUp() override
    {
        SpxsTest::SetUp();
        m_xsth = std::make_unique<TF_Xsth>();
    }

    void TearDown() override
    {
        // The window is destroyed before SpxsTest's teardown, and the handed-over return number is
        // cleared so it does not carry into the next test.
        m_xsth.reset();
        Session::handOver().returnDocNumber.clear();
        SpxsTest::TearDown();
    }

    TF_Xsth &x() { return *m_xsth; }
    void openX()
    {
        x().formActivate();
        x().show();
    }
    template<class T>
    T *part(const QString &name)
    {
        // A missing child records a failure that names it and returns null.
        T *found = x().findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    DataGrid *xgrid(const QString &name)
    {
        DataGrid *g = x().grid(name);
        EXPECT_NE(g, nullptr) << name.toStdString();
        return g;
    }
    QStringList xcolumn(const QString &gridName, const QString &field)
    {
        QStringList out;
        DataGrid *g = xgrid(gridName);
        // Only shown rows are read, in the order shown, so rows hidden by a filter are left out.
        for (int row : g->shownRows())
            out << g->text(row, field);
        return out;
    }
    QString entryNumber() { return part<QLabel>(u"gldjh"_s)->text(); }
    // Saves the entry, answering Yes to the save's question.
    void saveX()
    {
        m_messages.queue(Dialogs::Answer::Yes);
        x().runCommand(u"btnOK"_s);
    }
    // Lines entered as the goods picker enters them, then the entry shown again.
    void enter(const QList<Line> &lines)
    {
        // The lines go into the database under the window's current entry number and date.
        // Reloading the grid by the returned number and updating the bottom totals makes them
        // visible.
        const Documents::Added added =
            Documents::addEntryLines(u"XT"_s, x().entryNumber(), x().entryDate(),
                                     lineInputs(u"XT"_s, lines, x().entryDate()));
        x().openGridViewData(added.number);
        x().updateBottomJe();
    }
    // "<number>:<status>:<due>:<paid>:<settlement>" of every return header, by id.
    QStringList returnHeaders()
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select gl_djh, th_status, th_yfje, th_sfje, th_jsfs from jxc_xsthd order by id"_s))
            out << QStringList{r.text(u"gl_djh"_s), r.text(u"th_status"_s), r.text(u"th_yfje"_s),
                               r.text(u"th_sfje"_s), r.text(u"th_jsfs"_s)}
                       .join(u':');
        return out;
    }
    qint64 returnIdOf(const QString &number, int status = 0)
    {
        // With the default status of 0, only the pending header is found, which is what
        // reviewReturn looks up.
        return value(u"select id from jxc_xsthd where gl_djh=? and th_status=?"_s, {number, status})
            .toLongLong();
    }
    // A pending return for C1 dated `date`.
    QString makeReturn(const QString &date, const QList<Line> &lines, double paid = unset,
                       const QString &partner = u"C1"_s)
    {
        return makeDocument({.kind = u"XT"_s, .date = date, .partner = partner, .lines = lines, .paid = paid});
    }
    void reviewReturn(const QString &number)
    {
        // The ASSERT ends only this helper, and its message is the ledger's refusal.
        const Ledger::Outcome o = Ledger::review(u"XT"_s, returnIdOf(number));
        ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    }
    void showTab(int tab)
    {
        openX();
        x().page()->setCurrentIndex(tab);
    }

    std::unique_ptr<TF_Xsth> m_xsth;
};
