/*
 * Implements the message and file-dialog services on Qt widgets. All five message methods go
 * through show, which builds a modal box over the active window, relabels its standard buttons in
 * Chinese, widens it so the title fits, and returns the button pressed. The three file methods
 * share runFileDialog, which uses Qt's own dialog so its labels can be set in Chinese, applies the
 * filters and the start folder or file, and returns one path, or an empty string when nothing was
 * chosen.
 */
#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Pairs a standard button with the Chinese text show puts on it; a button not listed keeps Qt's
// own text.
struct ButtonText
{
    QMessageBox::StandardButton button;
    const char16_t *text;
};

constexpr ButtonText buttonTexts[] = {
    {QMessageBox::Ok, u"确定"},
    {QMessageBox::Yes, u"是"},
    {QMessageBox::No, u"否"},
    {QMessageBox::Cancel, u"取消"},
};

QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    // box.button gives null for a button the box does not have, so only the shown buttons are
    // relabelled.
    for (const ButtonText &b : buttonTexts)
        if (QAbstractButton *button = box.button(b.button))
            button->setText(QString::fromUtf16(b.text));
    box.setDefaultButton(defaultButton);
    // A box is as wide as its text, and the window system cuts a longer
    // title ("系…"): room for the whole title, beside the window's buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(box.fontMetrics().horizontalAdvance(title) + 160, 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Only questionWithCancel asks for Cancel, so only its box makes Esc answer Cancel.
    if (buttons & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    // exec returns the StandardButton that closed the box.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Maps a pressed button to an answer; any button other than Yes or No, Cancel included, becomes
// Cancel.
Dialogs::Answer answerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Dialogs::Answer::Yes;
    case QMessageBox::No:
        return Dialogs::Answer::No;
    default:
        return Dialogs::Answer::Cancel;
    }
}

void setChineseLabels(QFileDialog &dialog, const QString &accept)
{
    // Label texts only take effect on Qt's own dialog, so the native one is turned off.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
}

// `start` is a folder, or a folder and the file name to suggest.
QString runFileDialog(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
                      const QString &caption, const QString &start, const QString &filter,
                      const QString &accept)
{
    QFileDialog dialog(QApplication::activeWindow(), caption.isEmpty() ? accept : caption);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    if (fileMode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    setChineseLabels(dialog, accept);
    if (!filter.isEmpty())
        dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    // A start that is an existing folder opens there; otherwise it is read as folder plus file, so
    // "C:/out/report.xls" opens C:/out and suggests report.xls. An empty start keeps the dialog's
    // default folder.
    const QFileInfo info(start);
    if (info.isDir()) {
        dialog.setDirectory(start);
    } else if (!start.isEmpty()) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    // Cancel, or acceptance with no selection, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtMessages::information(const QString &text, const QString &title)
{
    show(QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessages::plain(const QString &text, const QString &title)
{
    show(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

Dialogs::Answer QtMessages::question(const QString &text, const QString &title)
{
    const auto b = show(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::Yes);
    // Only Yes counts as Yes; closing the box some other way gives No.
    return b == QMessageBox::Yes ? Dialogs::Answer::Yes : Dialogs::Answer::No;
}

Dialogs::Answer QtMessages::questionDefaultNo(const QString &text, const QString &title)
{
    // Esc answers No as well: the box has no Cancel.
    const auto b = show(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No);
    return b == QMessageBox::Yes ? Dialogs::Answer::Yes : Dialogs::Answer::No;
}

Dialogs::Answer QtMessages::questionWithCancel(const QString &text, const QString &title)
{
    // Three buttons, so answerOf maps the result and Esc comes back as Cancel.
    return answerOf(show(QMessageBox::Question, title, text,
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                         QMessageBox::Yes));
}

QString QtFileDialogs::showOpen(const QString &caption, const QString &start, const QString &filter)
{
    // Opening requires an existing file; the accept button reads "打开".
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, caption, start, filter,
                         QStringLiteral("打开"));
}

QString QtFileDialogs::showSave(const QString &caption, const QString &start, const QString &filter)
{
    return runFileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, caption, start, filter,
                         QStringLiteral("保存"));
}

QString QtFileDialogs::showDirectory(const QString &caption, const QString &start)
{
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::Directory, caption, start, QString(),
                         QStringLiteral("选择"));
}
