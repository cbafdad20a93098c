/*
 * Routes a report to the preview, or to a stored hook when one is set.
 */
#include "reportseam.h"

#include "preview.h"

namespace ReportSeam {

namespace {

Hook &hook()
{
    static Hook h;
    return h;
}

} // namespace

void setHook(Hook h)
{
    hook() = std::move(h);
}

bool show(const QString &templateName, const std::function<Report::Inputs()> &inputs,
          QWidget *parent)
{
    if (!hook())
        return Report::showReport(templateName, inputs, Report::Mode::Preview, parent);
    try {
        // A template that fails to load returns false before inputs() runs, so nothing is
        // gathered.
        Report::loadTemplate(Report::templatePath(templateName));
    } catch (const Report::ReportError &) {
        return false;
    }
    hook()(templateName, inputs());
    return true;
}

} // namespace ReportSeam
