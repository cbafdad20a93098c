#include "dialogs.h"

#include <stdexcept>

namespace Dialogs {

namespace {

MessageService *installedMessages = nullptr;
FileDialogService *installedFiles = nullptr;

ScriptedMessages &defaultMessages()
{
    static ScriptedMessages service;
    return service;
}

ScriptedFileDialogs &defaultFiles()
{
    static ScriptedFileDialogs service;
    return service;
}

} // namespace

MessageService &messages()
{
    return installedMessages ? *installedMessages : defaultMessages();
}

FileDialogService &fileDialogs()
{
    return installedFiles ? *installedFiles : defaultFiles();
}

void setMessages(MessageService *service)
{
    installedMessages = service;
}

void setFileDialogs(FileDialogService *service)
{
    installedFiles = service;
}

QStringList ScriptedMessages::texts() const
{
    QStringList all;
    for (const Shown &s : m_shown)
        all << s.text;
    return all;
}

void ScriptedMessages::clear()
{
    m_answers.clear();
    m_shown.clear();
}

void ScriptedMessages::information(const QString &text, const QString &title)
{
    m_shown << Shown{Shown::Kind::Information, title, text};
}

void ScriptedMessages::plain(const QString &text, const QString &title)
{
    m_shown << Shown{Shown::Kind::Plain, title, text};
}

Answer ScriptedMessages::question(const QString &text, const QString &title)
{
    return next(Shown::Kind::Question, text, title);
}

Answer ScriptedMessages::questionDefaultNo(const QString &text, const QString &title)
{
    return next(Shown::Kind::Question, text, title, Answer::No);
}

Answer ScriptedMessages::questionWithCancel(const QString &text, const QString &title)
{
    return next(Shown::Kind::QuestionWithCancel, text, title);
}

Answer ScriptedMessages::next(Shown::Kind kind, const QString &text, const QString &title,
                              Answer defaultAnswer)
{
    m_shown << Shown{kind, title, text, defaultAnswer};
    if (m_answers.isEmpty())
        throw std::logic_error("no answer queued for the question: " + text.toStdString());
    return m_answers.takeFirst();
}

QString ScriptedFileDialogs::openFileName(const QString &caption, const QString &, const QString &)
{
    return next(caption);
}

QString ScriptedFileDialogs::saveFileName(const QString &caption, const QString &, const QString &)
{
    return next(caption);
}

QString ScriptedFileDialogs::existingDirectory(const QString &caption, const QString &)
{
    return next(caption);
}

QString ScriptedFileDialogs::next(const QString &caption)
{
    m_captions << caption;
    if (m_paths.isEmpty())
        throw std::logic_error("no path queued for the dialog: " + caption.toStdString());
    return m_paths.takeFirst();
}

} // namespace Dialogs
