/*
 * Holds one entry per key with a factory, a lifetime and a guarded pointer to the form it made.
 * form() builds a KeptForRun form on first request and hands back the same one afterwards. open()
 * makes a PerUse form for each call and frees it when the modal run returns. Forms take as parent
 * the owner set beforehand. entry() throws on an unknown key, and make() throws when a factory
 * returns null.
 */
#include "formregistry.h"

#include "dialogs.h"

#include <QApplication>
#include <stdexcept>

FormRegistry::~FormRegistry()
{
    // Widgets can only be freed while the application object exists; at
    // process exit without one, the forms go with the process.
    if (qApp)
        clear();
}

FormRegistry &FormRegistry::instance()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::add(const QString &key, Factory factory, Lifetime lifetime)
{
    Entry &e = m_entries[key];
    // Replacing a key frees the form made by the old factory, so the next form() builds from the
    // new one; on a fresh key the pointer is null and the delete does nothing.
    delete e.form.data();
    e = Entry{std::move(factory), lifetime, nullptr};
}

void FormRegistry::remove(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // The guarded pointer does not own the form, so it is freed here before its entry goes.
    delete it->form.data();
    m_entries.erase(it);
}

QStringList FormRegistry::keys() const
{
    QStringList out = m_entries.keys();
    out.sort();
    return out;
}

bool FormRegistry::isCreated(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    // A form that deleted itself leaves the guarded pointer null, so it counts as not made.
    return it != m_entries.cend() && !it->form.isNull();
}

FormRegistry::Entry &FormRegistry::entry(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        throw std::logic_error("no form registered under " + key.toStdString());
    return *it;
}

FormDialog *FormRegistry::make(Entry &e)
{
    FormDialog *form = e.factory(m_owner.data());
    if (!form)
        throw std::logic_error("a form factory made no form");
    return form;
}

FormDialog *FormRegistry::form(const QString &key)
{
    Entry &e = entry(key);
    if (e.lifetime == Lifetime::PerUse)
        throw std::logic_error(key.toStdString() + " is made for each use; open it");
    // This also rebuilds a kept form that was deleted elsewhere, because its guarded pointer then
    // reads null.
    if (!e.form)
        e.form = make(e);
    return e.form.data();
}

int FormRegistry::open(const QString &key, const std::function<void(FormDialog &)> &prepare)
{
    Entry &e = entry(key);
    if (e.lifetime == Lifetime::KeptForRun) {
        FormDialog *f = form(key);
        f->centreOnOwner();
        if (prepare)
            prepare(*f);
        return f->openModal();
    }
    // Freed however the opening ends, also when it throws. A form that
    // deletes itself on close is gone already, hence the guarded pointer.
    struct Free
    {
        QPointer<FormDialog> form;
        ~Free() { delete form.data(); }
    } made{make(e)};
    made.form->centreOnOwner();
    if (prepare)
        prepare(*made.form);
    return made.form->openModal();
}

std::optional<int> FormRegistry::openIfBuilt(const QString &key,
                                             const std::function<void(FormDialog &)> &prepare)
{
    // An unknown key shows the not-yet message instead of throwing as open() would.
    if (!contains(key)) {
        showNotYet();
        return std::nullopt;
    }
    return open(key, prepare);
}

const QString &FormRegistry::notYetText()
{
    static const QString text = QStringLiteral("该功能尚未提供！");
    return text;
}

void FormRegistry::showNotYet()
{
    Dialogs::messages().information(notYetText());
}

void FormRegistry::clear()
{
    // The keys stay registered and only the forms are freed, so a later form() or open() makes
    // them again.
    for (Entry &e : m_entries) {
        delete e.form.data();
        e.form = nullptr;
    }
}
