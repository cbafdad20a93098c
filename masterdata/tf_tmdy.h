#pragma once

#include "recordlist.h"

class FilteredLineEdit;
class LookupPanel;
class NumberEdit;
class QToolButton;

// The barcode label window "条码打印": a queue of goods, each with a number
// of labels, kept in the account set from one run to the next. Goods are
// chosen in the goods panel (enabled goods with a barcode) or by typing any
// goods code; "打印" previews the label sheet "txm" with one row per label,
// "条码设置" opens that sheet in the report designer. The queue stays as it
// is after printing and closing. No HandOver field is read or written.
//
// Keys: F4 adds, F3 sets the count to 1 and goes to it, F2 empties the code
// box and goes to it, Esc closes (the goods panel first, when it shows).
class TF_Tmdy : public RecordList
{
    Q_OBJECT
public:
    explicit TF_Tmdy(QWidget *parent = nullptr);

    FilteredLineEdit *codeBox() const { return m_code; }
    NumberEdit *countBox() const { return m_count; }
    LookupPanel *goodsPanel() const { return m_goodsPanel; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    // "增加(F4)": queues the goods of the code box with the count box's
    // number of labels. True when the queue changed.
    bool addToQueue();
    // "打印": refills the label rows and previews them.
    void printLabels();
    // "条码设置".
    void designLabels();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static Descriptor describe();
    static RecordEditor *makeCountEditor(QWidget *parent);
    void focusCode();

    FilteredLineEdit *m_code = nullptr;
    QToolButton *m_choose = nullptr;
    NumberEdit *m_count = nullptr;
    QPushButton *m_add = nullptr;
    LookupPanel *m_goodsPanel = nullptr;
};
