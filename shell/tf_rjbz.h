#pragma once

#include "basedialog.h"

class QPushButton;
class QTabWidget;
class QTextBrowser;
class QUrl;

// "软件帮助": the help page readme.htm of the program folder, with buttons
// for technical support (the maker's web address), the daily tip and the
// about box.
class TF_Rjbz : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Rjbz(QWidget *parent = nullptr);

    void formActivate() override;

    QPushButton *btn_Jszc = nullptr;
    QPushButton *btn_Mryt = nullptr;
    QPushButton *btn_About = nullptr;
    QPushButton *btn_Exit1 = nullptr;
    QTabWidget *cxPage = nullptr;
    QWidget *cxTab1 = nullptr;
    QTextBrowser *Web1 = nullptr;

private:
    void btn_JszcClick();
    void btn_MrytClick();
    void btn_AboutClick();
    void linkClicked(const QUrl &url);
};
