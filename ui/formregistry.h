#pragma once

#include "basedialog.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The forms of the program, each under a key (its class name, "TF_Cgjh").
// A form is made on first use and kept for the rest of the run, so that it
// keeps what the user left in it (search texts, the tab shown) from one
// opening to the next; forms registered PerUse (the review dialogs) are made
// for each opening and freed when they close.
//
// open() runs the form's opening routine (FormDialog::formActivate) and then
// shows it modally. The routine runs at every opening and at no other time:
// closing one of the form's own dialogs, a message box or a print job
// returns to the form as it was.
class FormRegistry
{
public:
    enum class Lifetime { KeptForRun, PerUse };
    // Makes the form, owned by `owner` (the main window, or none).
    using Factory = std::function<FormDialog *(QWidget *owner)>;

    FormRegistry() = default;
    ~FormRegistry();
    FormRegistry(const FormRegistry &) = delete;
    FormRegistry &operator=(const FormRegistry &) = delete;

    // The program's registry.
    static FormRegistry &instance();

    // The window that owns the forms made from now on.
    void setOwner(QWidget *owner) { m_owner = owner; }

    // Registers (or replaces) the factory of a key.
    void add(const QString &key, Factory factory, Lifetime lifetime = Lifetime::KeptForRun);
    template<class T>
    void add(const QString &key, Lifetime lifetime = Lifetime::KeptForRun)
    {
        add(key, [](QWidget *owner) -> FormDialog * { return new T(owner); }, lifetime);
    }
    // Forgets the key and frees its kept form.
    void remove(const QString &key);
    bool contains(const QString &key) const { return m_entries.contains(key); }
    // Every registered key, sorted.
    QStringList keys() const;
    // True when the kept form of the key has been made.
    bool isCreated(const QString &key) const;

    // The kept form of the key, made on first use. Throws std::logic_error
    // for an unknown key or a PerUse key (those exist only while open).
    FormDialog *form(const QString &key);
    template<class T>
    T *form(const QString &key)
    {
        return qobject_cast<T *>(form(key));
    }

    // Opens the form modally: `prepare` (when given) sets it up as the
    // opener wants, then the opening routine runs, then the form shows.
    // Returns the form's result. A PerUse form is freed before returning.
    // Throws std::logic_error for an unknown key; an opening routine that
    // throws leaves the form closed and the error to the caller.
    int open(const QString &key, const std::function<void(FormDialog &)> &prepare = {});

    // Opens the form like open() when the key is registered; for a window
    // that is not part of the program yet, shows notYetText() instead and
    // returns nullopt.
    std::optional<int> openIfBuilt(const QString &key,
                                   const std::function<void(FormDialog &)> &prepare = {});

    // "该功能尚未提供！": what a command whose window is not part of the program
    // yet shows ("系统提示").
    static const QString &notYetText();
    static void showNotYet();

    // Frees every kept form (the end of the run).
    void clear();

private:
    struct Entry
    {
        Factory factory;
        Lifetime lifetime = Lifetime::KeptForRun;
        QPointer<FormDialog> form;
    };
    Entry &entry(const QString &key);
    FormDialog *make(Entry &entry);

    QHash<QString, Entry> m_entries;
    QPointer<QWidget> m_owner;
};
