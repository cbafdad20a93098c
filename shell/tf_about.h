#pragma once

#include "basedialog.h"

class QLabel;

// "关于软件": the product, its version and the maker's address. A click on
// the picture or Esc closes it.
class TF_About : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_About(QWidget *parent = nullptr);

    void formActivate() override;

    QLabel *Image1 = nullptr;
    QLabel *homeUrl = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAddress(bool hovered);
};
