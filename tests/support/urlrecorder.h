#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the URLs a window hands to the desktop (QDesktopServices::setUrlHandler
// with the slot "open"), so a test sees what would have been opened.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
