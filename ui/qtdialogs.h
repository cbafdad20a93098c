#pragma once

#include "dialogs.h"

// The desktop message boxes and file dialogs, with Chinese buttons. The
// parent is the active window, so a box stays over the dialog that asked.
class QtMessages : public Dialogs::MessageService
{
public:
    void information(const QString &text, const QString &title) override;
    void plain(const QString &text, const QString &title) override;
    Dialogs::Answer question(const QString &text, const QString &title) override;
    Dialogs::Answer questionDefaultNo(const QString &text, const QString &title) override;
    Dialogs::Answer questionWithCancel(const QString &text, const QString &title) override;
};

class QtFileDialogs : public Dialogs::FileDialogService
{
protected:
    QString showOpen(const QString &caption, const QString &start, const QString &filter) override;
    QString showSave(const QString &caption, const QString &start, const QString &filter) override;
    QString showDirectory(const QString &caption, const QString &start) override;
};
