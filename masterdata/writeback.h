#pragma once

#include <QList>
#include <QString>
#include <functional>

class QComboBox;

// How a picker hands its choice to the window that opened it. The opener
// names itself with a caller word, an opener parameter of the picker that the
// picker hands on to its add dialog; the word and the picker choose the
// target form and its combo, which is refilled from its table and then set to
// the item whose text is the picker's current name (none when absent). The
// target is the kept form of its key, and only when it has been made: a
// picker opened from anywhere else, with an empty or unknown word, or with
// the unit dialog's word "spxxgl_dw", writes nothing.
namespace WriteBack {

enum class Picker { Color, Unit, Shelf, Department, SupplierType, CustomerType };

struct Row
{
    Picker picker;
    QString callerWord;
    QString targetKey;   // the form registry's key of the target
    QString comboName;   // the target combo's objectName
    std::function<void(QComboBox *)> refill;
};

// Every (picker, caller word) that writes back.
const QList<Row> &rows();

// Refills and selects as above. True when a target was written.
bool writeBack(Picker picker, const QString &callerWord, const QString &currentName);

} // namespace WriteBack
