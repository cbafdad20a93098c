#pragma once

#include <QString>
#include <QStringList>

// Skins: style sheets (skinfiles/<name>.qss in the program folder) on Qt's
// Fusion style, applied to the whole application. The operators choose among
// the skin names of names(); a few of them have a sheet of their own, and
// every other name wears one of those as its shape in a colour scheme of its
// own (a table in skins.cpp), so that no two names look alike. A sheet file
// of a name's own, shipped or put there by the user, is worn as it stands. A
// name that resolves to no file falls back to the default skin without a
// word, since a missing skin must never stop the program. A sheet may carry
// palette colours in comments ("@palette Window #2d2f33"; see skins.cpp),
// for what the style draws itself.
namespace Skins {

inline const QString defaultSkin = QStringLiteral("iMaginary");

// The skin names offered to the operators, in the chooser's order.
const QStringList &names();

// The style sheet file for a skin name: its own file when there is one,
// else the file of the skin it shares, else the default skin's file; empty
// when not even that exists. Names are matched without regard to case; a
// name that is not a plain file name (a path) is treated as unknown.
QString resolve(const QString &name);

// The whole style sheet a name wears: its file's text, followed by the
// name's colours when the file is a shape the name shares. Empty when there
// is no file to read.
QString styleSheet(const QString &name);

// Puts the Fusion style and the skin's style sheet on the application.
// Returns the file applied (as resolve()); with none, the application is
// left on plain Fusion.
QString apply(const QString &name);

// The name last given to apply() ("" before the first).
QString current();

} // namespace Skins
