#pragma once

#include "report.h"

#include <QString>
#include <functional>

class QWidget;

// Where the report windows and the document preview send a report: to the
// preview (Report::showReport), or, in tests, to one function that receives
// the template name and the inputs in its place.
namespace ReportSeam {

using Hook = std::function<void(const QString &templateName, const Report::Inputs &inputs)>;

// Tests only; an empty function goes back to the preview.
void setHook(Hook hook);

// Previews `templateName`. The inputs are gathered only when the report is
// shown (with the hook: when the template loads), so a missing template
// writes no print log. True when the report was shown.
bool show(const QString &templateName, const std::function<Report::Inputs()> &inputs,
          QWidget *parent = nullptr);

} // namespace ReportSeam
