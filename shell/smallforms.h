#pragma once

#include <QUrl>
#include <functional>

// The small windows of the shell: the skin chooser TF_Skin, the daily tip
// TF_Mryt, the help centre TF_Rjbz, the about box TF_About, the screen
// lock TF_Xtsd and the report template window TF_Bbsj.
namespace Shell {

// Registers the small windows in the FormRegistry under their class names,
// each kept for the run.
void registerSmallForms();

// Opens a web address or a file with the desktop's default program; when
// the desktop has none, or its launcher fails (xdg-open exits with an
// error: no browser), a message gives the address to open by hand. The
// launcher's failure is told when it ends, after this has returned. Tests
// replace the opener so that nothing is launched.
void openUrl(const QUrl &url);
// Pass an empty function to go back to the desktop.
void setUrlOpener(std::function<void(const QUrl &)> opener);
// The launcher openUrl runs, looked up on PATH ("xdg-open" on the free
// desktops); "" leaves the opening to the desktop services (with the URL
// handlers a test installs there).
void setUrlLauncher(const QString &program);

} // namespace Shell
