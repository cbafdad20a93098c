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
public:
    QString openFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
};
