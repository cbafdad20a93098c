#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Message boxes and file dialogs go through these services, so that core
// code can ask and tell without widgets and tests can answer in advance.
// The desktop implementation lives in ui; ScriptedMessages and
// ScriptedFileDialogs answer from queues and record what was shown.
namespace Dialogs {

inline const QString noticeTitle = QStringLiteral("系统提示");
inline const QString questionTitle = QStringLiteral("信息提醒");

enum class Answer { Yes, No, Cancel };

class MessageService
{
public:
    virtual ~MessageService() = default;
    // Information icon, OK only.
    virtual void information(const QString &text, const QString &title = noticeTitle) = 0;
    // No icon, OK only (the application-wide error boxes).
    virtual void plain(const QString &text, const QString &title = noticeTitle) = 0;
    // Yes and No.
    virtual Answer question(const QString &text, const QString &title = questionTitle) = 0;
    // Yes and No with No focused and default, so that Enter answers No: for
    // a question whose Yes a stray key must not give (leaving the program).
    virtual Answer questionDefaultNo(const QString &text,
                                     const QString &title = questionTitle) = 0;
    // Yes, No and Cancel; closing the box answers Cancel.
    virtual Answer questionWithCancel(const QString &text,
                                      const QString &title = questionTitle) = 0;
};

class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // An empty text when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir) = 0;
};

// The installed services. Until one is installed a scripted service answers
// (and throws on any question, since nobody queued an answer).
MessageService &messages();
FileDialogService &fileDialogs();
// The caller keeps ownership; pass nullptr to go back to the default.
void setMessages(MessageService *service);
void setFileDialogs(FileDialogService *service);

// A box as it was shown.
struct Shown
{
    enum class Kind { Information, Plain, Question, QuestionWithCancel } kind;
    QString title;
    QString text;
    // The answer a question's box gives to Enter.
    Answer defaultAnswer = Answer::Yes;
};

class ScriptedMessages : public MessageService
{
public:
    void queue(Answer answer) { m_answers << answer; }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    bool allAnswered() const { return m_answers.isEmpty(); }
    void clear();

    void information(const QString &text, const QString &title) override;
    void plain(const QString &text, const QString &title) override;
    // Throw std::logic_error when no answer is queued: a test must say what
    // the user answers.
    Answer question(const QString &text, const QString &title) override;
    Answer questionDefaultNo(const QString &text, const QString &title) override;
    Answer questionWithCancel(const QString &text, const QString &title) override;

private:
    Answer next(Shown::Kind kind, const QString &text, const QString &title,
                Answer defaultAnswer = Answer::Yes);
    QList<Answer> m_answers;
    QList<Shown> m_shown;
};

class ScriptedFileDialogs : public FileDialogService
{
public:
    // The next path any dialog returns; "" is a cancel.
    void queue(const QString &path) { m_paths << path; }
    const QStringList &captions() const { return m_captions; }
    bool allAnswered() const { return m_paths.isEmpty(); }

    QString openFileName(const QString &caption, const QString &, const QString &) override;
    QString saveFileName(const QString &caption, const QString &, const QString &) override;
    QString existingDirectory(const QString &caption, const QString &) override;

private:
    QString next(const QString &caption);
    QStringList m_paths;
    QStringList m_captions;
};

} // namespace Dialogs
