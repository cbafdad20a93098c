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

// The file dialogs as every caller asks for them. The service shows the
// filter as Qt's dialogs read it (see qtFilter) and starts where the
// operator last took or put that kind of file (see startPath), then
// remembers the folder of what was chosen; its implementations only show
// the dialog.
class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // An empty text when the user cancels. `dir` may be empty, a folder, or
    // a suggested file name (with or without a folder); `filter` a filter
    // in either form qtFilter() reads.
    QString openFileName(const QString &caption, const QString &dir, const QString &filter);
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter);
    QString existingDirectory(const QString &caption, const QString &dir);

protected:
    // What the dialog shows: the start folder or file, and Qt filters.
    virtual QString showOpen(const QString &caption, const QString &start,
                             const QString &filter) = 0;
    virtual QString showSave(const QString &caption, const QString &start,
                             const QString &filter) = 0;
    virtual QString showDirectory(const QString &caption, const QString &start) = 0;
};

// A filter in the two-part form "(*.xlsx)|*.xlsx|(*.xls)|*.xls" (a name
// and its patterns, ';' between patterns) as Qt's file dialogs read it:
// one entry for every pattern at once, named by the kind of file ("Excel
// 文件 (*.xlsx *.xls)"), then one per part, named by its own words or else
// by the kind ("Excel 文件 (*.xlsx)"), ";;" between entries. A filter that is
// not in the two-part form is already Qt's and stays as it is.
QString qtFilter(const QString &filter);

// The kind of file a filter asks for, which keeps its own last folder:
// "excel" (.xls, .xlsx), "picture" (.bmp, .jpg, .jpeg, .png, .gif), else its
// extensions in order joined by ',' ("pdf"); "folder" for a folder chooser
// (an empty filter is "").
QString fileKind(const QString &filter);

// Where a dialog for `kind` starts when its caller gave `dir`: a folder
// given is kept; otherwise the folder the operator last used for the kind,
// else the user's documents folder (never the program's working folder),
// followed by the suggested file name, if any. A suggestion placed in the
// user's home folder or in no folder counts as a file name alone.
QString startPath(const QString &kind, const QString &dir);

// The last folder the logged-in operator used for `kind` ("" when none, or
// when it is gone), and remembering one. Kept per account set and operator
// in the program folder's folders.ini.
QString lastFolder(const QString &kind);
void rememberFolder(const QString &kind, const QString &folder);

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

// A dialog as it was shown.
struct FileRequest
{
    enum class Kind { Open, Save, Directory } kind;
    QString caption;
    QString start;  // the start folder or file the dialog was given
    QString filter; // as Qt's dialog reads it
};

class ScriptedFileDialogs : public FileDialogService
{
public:
    // The next path any dialog returns; "" is a cancel.
    void queue(const QString &path) { m_paths << path; }
    const QStringList &captions() const { return m_captions; }
    const QList<FileRequest> &requests() const { return m_requests; }
    bool allAnswered() const { return m_paths.isEmpty(); }

protected:
    QString showOpen(const QString &caption, const QString &start, const QString &filter) override;
    QString showSave(const QString &caption, const QString &start, const QString &filter) override;
    QString showDirectory(const QString &caption, const QString &start) override;

private:
    QString next(const FileRequest &request);
    QStringList m_paths;
    QStringList m_captions;
    QList<FileRequest> m_requests;
};

} // namespace Dialogs
