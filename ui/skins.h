#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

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
// name's colours when the file is a shape the name shares, and by the
// colours of the tones (see setTone) for its windows, unless the file gives
// them itself. Empty when there is no file to read.
QString styleSheet(const QString &name);

// Puts the Fusion style and the skin's style sheet on the application.
// Returns the file applied (as resolve()); with none, the application is
// left on plain Fusion.
QString apply(const QString &name);

// The name last given to apply() ("" before the first).
QString current();

// What a window's coloured text means. The skin gives the colour: each tone
// has a dark variant for light windows and a light one for dark windows, so
// that a note stays blue and a warning red and both read in every skin.
enum class Tone {
    Note,    // blue explanations and the party of the document under the cursor
    Warning, // red warnings, amounts and document numbers
    Link,    // a flat button that reads as a link
    HotLink, // a link that turns warning red under the mouse
    Hint,    // grey side remarks
};

// Gives a label or a button its tone. The skin's sheet colours it (a link
// also loses its button face); without any sheet it keeps the tone's colour
// for the palette it has.
void setTone(QWidget *widget, Tone tone);

// The tone's colour on a background: the dark variant on a light one, the
// light variant on a dark one. For texts a window paints itself.
QColor toneColour(Tone tone, const QColor &background);

// A colour a window chose for a text it paints (a red amount in a grid), as
// it reads on the background: kept where it reaches 3:1, else moved toward
// the background's own text colour until it does.
QColor readableOn(const QColor &colour, const QColor &background);

} // namespace Skins
