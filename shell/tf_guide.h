#pragma once

#include "basedialog.h"
#include "services/settings.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "使用向导": five steps for an operator new to the program. 1 the way of
// use (the shipped sample data, or a real start), 2 the company data
// (optional: an empty name leaves the stored data as it is), 3 clearing the
// set (a new set, the goods and operators kept, the partners and operators
// kept, or nothing), 4 the basic set-up windows in their recommended order,
// opened without right checks, 5 the first purchase. Opened by the data
// clearing window (TF_Sjql), which closes after it.
class TF_Guide : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Guide(QWidget *parent = nullptr);

    void formActivate() override;

    void rDataClick();
    void rUseClick();
    void btnOK1Click();
    // The company data of the set into the edits of page 2.
    void setCompanyVaue();
    void btnNext2Click();
    void btnNext3Click();
    void btnNext4Click();
    void btnNext5Click();
    void btnPrev2Click();
    void btnPrev3Click();
    void btnPrev4Click();
    void btnPrev5Click();
    void btnExit1Click();
    void btnSet1Click();
    void btnSet2Click();
    void btnSet3Click();
    void btnSet6Click();
    void btnSet7Click();
    void btnUrlClick();

    // 1..5.
    int currentPage() const;

    QStackedWidget *pages = nullptr;
    QList<QLabel *> headLabels;  // lHead1..lHead5
    QList<QLabel *> footLabels;  // lFoot1..lFoot5
    QRadioButton *rData = nullptr;
    QRadioButton *rUse = nullptr;
    QPushButton *btnOK1 = nullptr;
    QLineEdit *tname = nullptr;
    QLineEdit *tjc = nullptr;
    QLineEdit *ttele = nullptr;
    QLineEdit *taddress = nullptr;
    QRadioButton *rClear1 = nullptr;
    QRadioButton *rClear2 = nullptr;
    QRadioButton *rClear3 = nullptr;
    QRadioButton *rClear4 = nullptr;
    QPushButton *btnUrl = nullptr;
    QPushButton *btnSet1 = nullptr;
    QPushButton *btnSet2 = nullptr;
    QPushButton *btnSet3 = nullptr;
    QPushButton *btnSet6 = nullptr;
    QPushButton *btnSet7 = nullptr;
    QRadioButton *rPurchase = nullptr;
    QList<QPushButton *> nextButtons; // btnNext2..btnNext5
    QList<QPushButton *> prevButtons; // btnPrev2..btnPrev5
    QList<QPushButton *> exitButtons; // btnExit1..btnExit5

private:
    QWidget *makePage(int step, const QString &note, QWidget *body);
    void showPage(int step);
    void openForm(const QString &key);

    // The company data written on page 2, to be kept when step 3 makes the
    // set new.
    bool m_companyWritten = false;
    Settings::Company m_company;
};
